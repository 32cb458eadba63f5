// The unresolved-log summaries and the tree walks at the planning's L size (20,000 nodes, 50,000 logs, about half
// open), each against one indexed SELECT of the same rows in the same database and run.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>

#include "bench/PropertyBenchData.h"
#include "features/property/data/PropertyLocalQueries.h"
#include "features/property/domain/HierarchyWalks.h"
#include "features/property/data/LocalVisibleProperties.h"

using namespace tenvora;
using namespace tenvora::bench;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  DataRepositoryConfig config;
  config.backendUrl = "http://127.0.0.1:9";
  config.anonKey = "anon";
  config.currentUserId = [] { return std::optional<std::string>(kOwner); };
  config.folder = dir.path();
  auto repo = DataRepository::create(config).value();
  // Without a working store there is nothing to measure, so the program ends with code 1 and
  // prints no ratios.
  if (!repo->initialize()) return 1;
  const Portfolio portfolio = writePortfolio(*repo, 10, 20, 10, 9);
  const auto rows = portfolio.all();
  writeLogs(*repo, rows, 50000);
  std::vector<PropertyModel> nodes;
  // Converted once, outside the measurements, so that the summaries and walks taking nodes are not
  // charged for it.
  for (const auto& r : rows) nodes.push_back(PropertyModel::fromStoredRecord(r));
  PropertyLocalQueries queries(repo, std::make_shared<LocalVisibleProperties>(repo, benchLandlordSession()));
  auto& db = repo->database();
  constexpr int kRuns = 5;

  // Runs a statement as often as the queries it is compared with, so both sides report the best of
  // five runs.
  auto bare = [&](const std::string& sql, std::vector<sqlite::Value> params = {}) {
    return bestOf(kRuns, [&] { (void)db.query(sql, params); });
  };
  const double bareOpen = bare(
      "SELECT * FROM local.PropertyLog WHERE resolved_at IS NULL AND log_type IN ('issue', 'expense')");
  // Expenses alone, the base for the totals and the summary. The statement above also takes issues
  // and is the base for the property ids, so the two are not interchangeable.
  const double bareExpenses = bare("SELECT * FROM local.PropertyLog WHERE resolved_at IS NULL AND log_type = 'expense'");
  const double ids = bestOf(kRuns, [&] { (void)finish(queries.unresolvedLogPropertyIds()); });
  const double totals = bestOf(kRuns, [&] { (void)finish(queries.unresolvedExpenseTotals()); });
  const double summary = bestOf(kRuns, [&] { (void)finish(queries.unresolvedExpenseProperties(nodes)); });

  // The largest site: the first (all sites are alike).
  const std::string site = *portfolio.sites.front().propertyId;
  const auto below = descendantIdSet(site, nodes);
  // The site's own id goes in front of its descendants, so that the bare SELECT also finds logs
  // attached to the site itself.
  std::vector<sqlite::Value> siteIds{site};
  siteIds.insert(siteIds.end(), below.begin(), below.end());
  const double bareSite = bestOf(kRuns, [&] {
    (void)db.query("SELECT * FROM local.PropertyLog WHERE resolved_at IS NULL AND log_type = 'expense' AND property_id "
                   "IN (SELECT value FROM json_each(?))",
                   {[&] {
                     nlohmann::json a = nlohmann::json::array();
                     // std::get throws if a value holds another type; siteIds is filled with
                     // strings alone.
                     for (const auto& v : siteIds) a.push_back(std::get<std::string>(v));
                     return a.dump();
                   }()});
  });
  const double siteAmount = bestOf(kRuns, [&] { (void)finish(queries.unresolvedExpenseAmount(site, nodes)); });

  const double bareNodes = bare("SELECT * FROM local.Property");
  const double walks = bestOf(kRuns, [&] {
    // Built inside the timed block, once per run, and then shared by all walks. The figure thus
    // includes the index, but not once for each site or room.
    const PropertyIndex index(nodes);
    std::size_t total = 0;
    for (const auto& s : portfolio.sites) total += descendantIdSet(*s.propertyId, index).size();
    // Walks down from the 10 sites and up from each of the 18,000 rooms, so both directions weigh
    // in the result.
    for (const auto& r : portfolio.rooms) total += ancestorChain(r.propertyId, index).size();
    // Using the sum keeps the walks from being optimised away as unused work; the message appears
    // if they found nothing at all.
    if (total == 0) std::puts("nothing walked");
  });

  std::printf("unresolvedLogPropertyIds %.0f us, bare %.0f us\n", ids, bareOpen);
  std::printf("unresolvedExpenseTotals %.0f us, unresolvedExpenseProperties %.0f us, bare %.0f us\n", totals, summary,
              bareExpenses);
  std::printf("unresolvedExpenseAmount(site) %.0f us, bare %.0f us\n", siteAmount, bareSite);
  std::printf("walks %.0f us, bare node SELECT %.0f us\n", walks, bareNodes);
  // The totals and the summary share one divisor, while the others each have their own. The walks
  // touch no database and are set against reading all nodes once.
  std::printf("ratio_unresolved_ids=%.2f ratio_expense_totals=%.2f ratio_expense_summary=%.2f ratio_site_amount=%.2f "
              "ratio_walks=%.2f\n",
              ids / bareOpen, totals / bareExpenses, summary / bareExpenses, siteAmount / bareSite, walks / bareNodes);
  return 0;
}

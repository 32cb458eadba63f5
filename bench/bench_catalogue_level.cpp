// One catalogue level of a 999-room floor in an L-size store (20,000 nodes, 50,000 logs), built in an offscreen
// window (level nodes, order, counts, the cards in view), against a bare SELECT of those 999 rows and against
// the floor of that select plus the cards in view alone; the SQLite statements of each build counted by a trace hook.
#include <QApplication>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cstdio>

#include "bench/PropertyBenchData.h"
#include "features/property/data/PropertyLocalQueries.h"
#include "features/property/presentation/catalogue/CatalogueLogFigures.h"
#include "features/property/presentation/catalogue/CatalogueTrail.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "core/ui/widgets/LazyGrid.h"
#include "features/property/presentation/catalogue/widgets/PropertyCard.h"
#include "features/property/data/LocalVisibleProperties.h"

using namespace tenvora;
using namespace tenvora::bench;

namespace {

int statements = 0;
int countStatement(unsigned, void*, void*, void*) {
  ++statements;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir dir;
  DataRepositoryConfig config;
  config.backendUrl = "http://127.0.0.1:9";
  config.anonKey = "anon";
  config.currentUserId = [] { return std::optional<std::string>(kOwner); };
  config.folder = dir.path();
  auto repo = DataRepository::create(config).value();
  if (!repo->initialize()) return 1;
  Portfolio portfolio = writePortfolio(*repo, 10, 20, 10, 9);  // 20,000 nodes
  // One floor of 999 rooms and one of 100, beside the rest.
  const std::string building = *portfolio.buildings.front().propertyId;
  Property big = node("Big Floor", PropertyType::floor, building), small = node("Small Floor", PropertyType::floor, building);
  std::vector<Property> extra{big, small};
  for (int r = 1; r <= 999; ++r) extra.push_back(node("B" + std::to_string(r), PropertyType::room, big.propertyId));
  for (int r = 1; r <= 100; ++r) extra.push_back(node("S" + std::to_string(r), PropertyType::room, small.propertyId));
  {
    auto tx = repo->database().transaction();
    for (const auto& n : extra) writeLocal(*repo, n);
    tx.commit();
  }
  auto rows = portfolio.all();
  rows.insert(rows.end(), extra.begin(), extra.end());
  writeLogs(*repo, rows, 50000);
  std::vector<PropertyModel> nodes;
  for (const auto& r : rows) nodes.push_back(PropertyModel::fromStoredRecord(r));
  PropertyLocalQueries queries(repo, std::make_shared<LocalVisibleProperties>(repo, benchLandlordSession()));
  auto& db = repo->database();
  sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, countStatement, nullptr);

  CatalogueNeighbours neighbours;
  neighbours.readOpenLogs = [&]() -> std::optional<std::vector<OpenLogRow>> {
    auto logs = queries.openIssuesAndExpenses();
    if (!logs) return std::nullopt;
    std::vector<OpenLogRow> out;
    for (const auto& l : logs.value())
      if (l.propertyId) out.push_back({*l.propertyId, l.logType == "expense", l.amount.value_or(0)});
    return out;
  };
  auto descendants = std::make_shared<const DescendantsMap>(buildDescendantsMap(nodes));
  std::shared_ptr<const CatalogueLogFigures> figures;
  const auto figuresFor = [&] {
    if (auto rowsRead = neighbours.readOpenLogs()) figures = std::make_shared<const CatalogueLogFigures>(*rowsRead, descendants);
  };
  QWidget window;
  window.resize(1000, 800);
  window.show();
  const auto build = [&](const std::string& floorId) {
    PropertyListInputs in;
    in.parentId = floorId;
    in.allProperties = &nodes;
    in.descendants = descendants;
    in.isLandlord = true;
    in.logFigures = figures;
    in.neighbours = &neighbours;
    auto* view = new PropertyListView(in, &window);
    view->resize(window.size());
    view->show();
    QCoreApplication::processEvents();
    delete view;
  };
  constexpr int kRuns = 5;
  const double bare = bestOf(kRuns, [&] {
    (void)db.query("SELECT * FROM local.Property WHERE parent_id = ?", {*big.propertyId});
  });
  statements = 0;
  figuresFor();
  build(*big.propertyId);
  const int queriesFirst = statements;
  statements = 0;
  build(*big.propertyId);  // the same list again: the figures are kept
  const int queriesSame = statements;
  statements = 0;
  figuresFor();  // a new list instance: one read again
  build(*big.propertyId);
  const int queriesNew = statements;
  const double ours999 = bestOf(kRuns, [&] { build(*big.propertyId); });
  const double ours100 = bestOf(kRuns, [&] { build(*small.propertyId); });
  // The floor beneath a level: the bare select, then only the cards in view, made as the list makes them
  // and placed where the list places them in a plain widget, shown and painted once. Ordering the level and
  // the grid itself are left out, so nothing above it can be done without.
  PropertyListInputs floorInputs;
  floorInputs.parentId = *big.propertyId;
  floorInputs.allProperties = &nodes;
  floorInputs.descendants = descendants;
  floorInputs.isLandlord = true;
  floorInputs.logFigures = figures;
  floorInputs.neighbours = &neighbours;
  const std::vector<PropertyModel> ordered = PropertyListView::levelNodes(floorInputs);
  std::vector<QRect> places;
  {
    auto* view = new PropertyListView(floorInputs, &window);
    view->resize(window.size());
    view->show();
    QCoreApplication::processEvents();
    if (auto* grid = view->findChild<LazyGrid*>())
      for (QWidget* tile : grid->builtTiles()) places.push_back(QRect(tile->mapTo(view, QPoint(0, 0)), tile->size()));
    delete view;
  }
  const double floor = bestOf(kRuns, [&] {
    (void)db.query("SELECT * FROM local.Property WHERE parent_id = ?", {*big.propertyId});
    auto* plain = new QWidget(&window);
    plain->resize(window.size());
    for (size_t i = 0; i < places.size() && i < ordered.size(); ++i) {
      QWidget* card = makePropertyCardHost(ordered[i], floorInputs, i == 0);
      card->setParent(plain);
      card->setGeometry(places[i]);
    }
    plain->show();
    QCoreApplication::processEvents();
    delete plain;
  });
  std::printf("level floor (the select and the %zu cards in view, made, shown and painted): %.0f us, %.2f the select, "
              "ours %.2f the floor\n", places.size(), floor, floor / bare, ours999 / floor);
  std::printf("level of 999 rooms: %.0f us, of 100 rooms: %.0f us, bare select of 999 rows: %.0f us\n", ours999, ours100, bare);
  std::printf("ratio_vs_select=%.2f ratio_999_vs_100=%.2f queries_first=%d queries_same_list=%d queries_new_list=%d\n",
              ours999 / bare, ours999 / ours100, queriesFirst, queriesSame, queriesNew);
  return 0;
}

// The store keeps an earlier account's rows after a sign-out; no read that feeds a screen, a figure or a
// document of the next account may answer them, and the first account finds them again when it comes back.
#include "features/auth/domain/UserSession.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/finance/data/summary/SummaryCountRepository.h"
#include "features/finance/data/tax/TaxLocalRecords.h"
#include "features/lease/domain/LeaseRepository.h"
#include "features/property/data/PropertyLocalQueries.h"
#include "features/property/domain/PropertyLogRepository.h"
#include "features/property/domain/PropertyRepository.h"
#include "features/property/domain/VisibleProperties.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "features/reports/presentation/PeriodExportSheet.h"
#include "tests/features/dashboard/DashboardAppFixture.h"
#include "tools/local_backend/LocalBackend.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {
namespace {

// Runs the whole application and reduces each read to one number, so that the reads of two
// accounts can be compared position by position. Above 0 means the read found something for the
// signed-in account, 0 means it found nothing.
class WhoseRowsApp : public DashboardApp {
 protected:
  // What each screen, figure and document reads, as a count of the rows or the figure it shows.
  struct Read {
    const char* name;
    std::function<double()> count;
  };
  // The entries do their reading when count is called, not when the list is built. Their order is
  // fixed, so index i of two results of counts() belongs to the same read, and the names of one
  // list can label the numbers of another.
  std::vector<Read> reads() {
    auto data = get<DataRepository>();
    auto visible = get<VisibleProperties>();
    return {
        {"dashboard expense logs",
         [=] {
           // Both halves are added, so a row of another account raises the number whether it is
           // resolved or not.
           const auto logs = DashboardCalculator(data, visible).readExpenseLogs().value();
           return double(logs.resolved.size() + logs.unresolved.size());
         }},
        {"dashboard figures",
         [this] {
           // A page without totals gives -1, which fails the check for above 0 as well as the
           // check for exactly 0. A dashboard that has not loaded can therefore not pass for an
           // empty one.
           const auto& t = page()->totals();
           return t ? double(t->unresolvedExpenseCount + t->overdueCount + t->leasedRooms + t->pendingRooms) +
                          t->collectedThisMonth + t->unresolvedExpenseTotal
                    : -1.0;
         }},
        {"catalogue tree",
         [this] {
           return double(await(get<PropertyRepository>()->getProperties(*get<UserSession>()->user(), false)).size());
         }},
        {"catalogue expense totals",
         [this] {
           const auto t = await(get<PropertyLocalQueries>()->unresolvedExpenseTotals());
           return t.count + t.total;
         }},
        {"catalogue open logs",
         [this] { return double(get<PropertyLocalQueries>()->openIssuesAndExpenses().value().size()); }},
        {"logs of the details page and the reminders' export",
         [this] { return double(await(get<PropertyLogRepository>()->getLogs(LogType::expense, std::nullopt)).size()); }},
        {"ledger and reminders",
         [this] {
           const auto l = await(get<LeaseRepository>()->getLedgerData(std::nullopt));
           return double(l.contracts.size() + l.agreements.size() + l.payments.size() + l.tenants.size());
         }},
        {"lease tab", [this] { return double(await(get<LeaseRepository>()->getLeases(false)).size()); }},
        {"unit counts",
         [this] {
           const auto t = await(get<TotalCountsSource>()->getTotalAssetCounts(CountType::assets));
           return double(t.totalSites + t.totalRooms + t.totalTenants);
         }},
        {"tax screen",
         [=] { return double(localExpenseLogs(*visible).value().size() + localPayments(*visible).value().size()); }},
        {"period report logs",
         [=] {
           // The request lists the nodes of both accounts, so nothing but request.visible can keep
           // the first account's logs out of the report.
           PeriodExportRequest request;
           request.records.properties = data->get<Property>().value();  // every node of the store listed
           request.visible = visible;
           return double(periodExpenseLogs(request).size());
         }},
    };
  }

  std::vector<double> counts() {
    drainEvents();
    std::vector<double> out;
    for (const auto& r : reads()) out.push_back(r.count());
    return out;
  }

  // Serves as the signal that the page has finished loading for the current account, so callers
  // poll it with waitFor before they take counts().
  bool shows(double collected, int overdue) {
    const auto& t = page()->totals();
    return t && t->collectedThisMonth == collected && t->overdueCount == overdue;
  }

  // The login page has to be reached before the next sign-in starts. A true answer means that a
  // dashboard page exists, not that its figures are loaded, which is why the test waits on shows()
  // afterwards.
  bool signInAs(const std::string& email, const std::string& password) {
    app_.authBloc()->add(LogoutRequested{});
    if (!app_.waitFor([&] { return app_.path() == "/login"; })) return false;
    return app_.signIn(email, password) && app_.waitFor([&] { return page() != nullptr; });
  }
};

TEST_F(WhoseRowsApp, AnotherAccountOnTheSameFolderSeesNoneOfTheFirstAccountsRows) {
  seed();
  auto data = get<DataRepository>();
  Payment paid;
  paid.paymentId = "payment-0";
  paid.agreementId = "agreement-0";
  paid.userId = app_.landlord().userId;
  paid.propertyId = "room-0";
  paid.actualPayedDate = DateTime::local(2026, 1, 10);
  paid.paidAmount = 1000;
  paid.paidForCycle = 1;
  // The payment is written straight into the local store, so the page is told to load again before
  // its figure of 1000 is awaited.
  ASSERT_TRUE(data->upsertLocalOnly(paid).ok());
  page()->loadDashboardData();
  ASSERT_TRUE(app_.waitFor([&] { return shows(1000, 5); }));
  const std::vector<double> first = counts();
  const auto rows = reads();
  // A read that is empty for the first account would prove nothing when it is empty for the
  // second, so each one must be above 0 here.
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_GT(first[i], 0) << rows[i].name;

  const auto second = app_.backend().landlord("second@example.com");
  ASSERT_TRUE(signInAs(second.email, second.password));
  ASSERT_TRUE(app_.waitFor([&] { return shows(0, 0); }));
  const std::vector<double> others = counts();
  for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(others[i], 0) << rows[i].name;
  // The first account's rows stay in the store.
  EXPECT_EQ(data->get<PropertyLog>({Condition::eq("logId", std::string("log-1"))}).value().size(), 1u);
  // These two lookups go to the repository by key, past the visibility rule, and so tell a hidden
  // row from a deleted one.
  EXPECT_EQ(data->get<Payment>({Condition::eq("paymentId", std::string("payment-0"))}).value().size(), 1u);

  ASSERT_TRUE(signInAs(app_.landlord().email, app_.landlord().password));
  ASSERT_TRUE(app_.waitFor([&] { return shows(1000, 5); }));
  // The whole list must match number for number, not merely be above 0 again.
  EXPECT_EQ(counts(), first);
}

}  // namespace
}  // namespace tenvora::test

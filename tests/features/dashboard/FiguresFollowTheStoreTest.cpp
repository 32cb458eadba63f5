// Each kind of change, in a fixed order, checked as it happens.
#include <functional>
#include <variant>

#include "core/data/models/BackendRowForms.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "tests/features/dashboard/FiguresOfTheStore.h"

namespace tenvora::test {
namespace {

// The backend is seeded from what seed() put in the local store, so it must come second. The
// catalogue has to be shown before the first check, which counts a catalogue without figures as a
// difference.
TEST_F(FiguresFollowTheStore, AfterEveryKindOfChange) {
  seed();
  seedBackend();
  showCatalogueOnce();
  expectFiguresOfTheStore();
  const auto& lease = get<LedgerBloc>();
  const struct Step {
    const char* name;
    std::function<void()> run;
  } steps[] = {
      {"an expense written here", [&] { get<PropertyLogBloc>()->add(AddPropertyLog{expense("log-2", "room-1", 120)}); }},
      {"a teammate's expense brought by the catalogue's Receive",
       [&] {
         // Written straight to the backend, so the local store has no such row until the fetch
         // below brings it.
         app_.backend().backend().adminInsert(
             "property_logs", toBackendRow(expense("log-3", "room-2", 250).toStoredRecord(app_.clock()), app_.clock().now()));
         get<PropertyBloc>()->add(FetchProperties{std::nullopt, std::string(kMainCatalogueSource), true});
       }},
      {"an expense resolved here",
       [&] {
         auto logs = get<PropertyLogBloc>();
         logs->add(LoadPropertyLogs{std::nullopt, LogType::expense});  // a log is resolved where it is listed
         ASSERT_TRUE(app_.waitFor([&] { return std::holds_alternative<PropertyLogLoaded>(logs->state()); }));
         logs->add(ResolvePropertyLog{"log-1", "room-0", LogType::expense});
       }},
      {"a payment",
       [&] {
         // The ledger state is read when the step runs, not when the table is built, so the
         // earlier steps are already in it. room-3 must be leased for the payment to have a
         // contract and agreement.
         const auto* loaded = std::get_if<LedgerLoaded>(&lease->state());
         ASSERT_NE(loaded, nullptr);
         const UnitLease* unit = loaded->occupancy.leaseOf("room-3");
         ASSERT_NE(unit, nullptr);
         PaymentModel p;
         p.actualPayedDate = DateTime::local(2026, 1, 12);
         p.paidAmount = 1000;
         p.paidForCycle = 1;
         get<LeaseBloc>()->add(RecordPaymentEvent{unit->contract, unit->agreement, p, *unit->contract.contractId});
       }},
      {"the dashboard's own refresh", [&] { page()->refreshDashboardData(); }},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.run();
    expectFiguresOfTheStore();
    // An assertion inside a step leaves just that lambda, so the loop itself must stop here,
    // before further steps build on a failed one.
    if (HasFailure()) return;
  }
  const auto& t = *page()->totals();
  // log-1 has been resolved, which leaves log-2 and the teammate's log-3 open.
  EXPECT_EQ(t.unresolvedExpenseCount, 2) << "the teammate's expense is counted";
}

}  // namespace
}  // namespace tenvora::test

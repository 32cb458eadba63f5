// Random schedules of the changes that reach the store (expenses written, edited, resolved and deleted here,
// payments, a teammate's or another device's rows arriving from the backend, refreshes, syncs that fail,
// a sign-out and sign-in again), the dashboard's and the catalogue's figures checked against the store after
// every step.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "core/data/models/BackendRowForms.h"
#include "core/data/models/Payment.h"
#include "core/data/models/PropertyLog.h"
#include "core/foundation/Uuid.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/sync/presentation/SyncBloc.h"
#include "tests/features/dashboard/FiguresOfTheStore.h"
#include "tests/support/StandInSync.h"

namespace tenvora::test {
namespace {

// The parameter is the random seed. The helpers start a change and then wait for its effect in a
// bloc's state or in the store, so that a step is not judged before it has happened.
class FiguresSchedule : public FiguresFollowTheStore, public ::testing::WithParamInterface<unsigned> {
 protected:
  // Waits for the holder's next settled state after `before` (its version then); a change that emits no state
  // is left to the figures' own wait.
  template <class Holder, class... Busy>
  void awaitNextState(const Holder& holder, std::uint64_t before) {
    (void)app_.waitFor([&] {
      // A settled state may be left over from an earlier step, so the version has to move before
      // the state's type counts. The Busy types are then waited out.
      if (holder->stateVersion() == before) return false;
      return !(std::holds_alternative<Busy>(holder->state()) || ...);
    });
  }
  // A change of the logs, waited for in the store: `done` reads the log's stored row (none once deleted).
  void onLogs(const std::function<void(PropertyLogBloc&)>& change, const std::string& id,
              const std::function<bool(const std::optional<PropertyLog>&)>& done) {
    auto logs = get<PropertyLogBloc>();
    // A log is edited, resolved or deleted where it is listed.
    logs->add(LoadPropertyLogs{std::nullopt, LogType::expense});
    ASSERT_TRUE(app_.waitFor([&] { return std::holds_alternative<PropertyLogLoaded>(logs->state()); }));
    // Runs once the list is loaded, and just once; the wait below repeats only the read of the
    // store.
    change(*logs);
    auto data = get<DataRepository>();
    EXPECT_TRUE(app_.waitFor([&] {
      // A failed read counts as not yet done. No row is passed on as nullopt, which a deletion
      // waits for and a creation waits to see end.
      const auto rows = data->get<PropertyLog>({Condition::eq("logId", id)});
      return rows.ok() && done(rows.value().empty() ? std::nullopt : std::optional(rows.value().front()));
    })) << "the change of " << id << " never reached the store";
  }
  void receive() {
    auto properties = get<PropertyBloc>();
    // Taken before the event is added; taken later, it could already include the state being
    // waited for, and the wait would run to its end.
    const auto before = properties->stateVersion();
    properties->add(FetchProperties{std::nullopt, std::string(kMainCatalogueSource), true});
    awaitNextState<decltype(properties), PropertyLoading>(properties, before);
  }
  void sync(bool fails) {
    auto& backend = app_.backend().backend();
    // Only the writing methods are refused, so the reads of the same sync are still answered.
    if (fails)
      for (const char* method : {"POST", "PATCH", "DELETE"})
        backend.addFault({"/rest/v1/", method, {}, local::FaultRule::Action::respond, 400,
                          R"({"code":"23502","message":"null value in column","details":null,"hint":null})", -1});
    auto bloc = app_.providers().get<SyncBloc>();
    const auto before = bloc->stateVersion();
    bloc->add(SyncRequested{});
    awaitNextState<decltype(bloc), SyncInitial, SyncInProgress>(bloc, before);
    // Also reached when the wait above timed out, so the refusals do not carry over into later
    // steps.
    backend.clearFaults();
  }
  void signOutAndIn() {
    app_.authBloc()->add(LogoutRequested{});
    ASSERT_TRUE(app_.waitFor([&] { return app_.path() == "/login"; }));
    ASSERT_TRUE(app_.signInAsLandlord());
    ASSERT_TRUE(app_.waitFor([&] { return page() != nullptr; }));
    // After signing in, the catalogue has to be shown again before its figures can be compared.
    showCatalogueOnce();
  }
  Payment payment(const std::string& room, double amount) {
    Payment p;
    p.paymentId = newUuid();
    // Takes the last character, so "room-3" gives "agreement-3"; this works for rooms with a
    // single digit.
    p.agreementId = "agreement-" + room.substr(room.size() - 1);
    p.userId = app_.landlord().userId;
    p.propertyId = room;
    p.actualPayedDate = app_.clock().now();
    p.paidAmount = amount;
    p.paidForCycle = 1;
    return p;
  }
  // Records the payment through the application's own bloc, whereas payment() builds a row to be
  // placed on the backend. The room must have a lease in the current ledger.
  void recordPayment(const std::string& room, double amount) {
    const auto* loaded = std::get_if<LedgerLoaded>(&get<LedgerBloc>()->state());
    ASSERT_NE(loaded, nullptr);
    const UnitLease* unit = loaded->occupancy.leaseOf(room);
    ASSERT_NE(unit, nullptr);
    PaymentModel p;
    p.actualPayedDate = app_.clock().now();
    p.paidAmount = amount;
    p.paidForCycle = 1;
    auto data = get<DataRepository>();
    // The payment built here carries no id to look for, so its arrival is seen by the number of
    // stored payments growing.
    const auto before = data->get<Payment>().value().size();
    get<LeaseBloc>()->add(RecordPaymentEvent{unit->contract, unit->agreement, p, *unit->contract.contractId});
    EXPECT_TRUE(app_.waitFor([&] { return data->get<Payment>().value().size() > before; }));
  }
};

TEST_P(FiguresSchedule, TheFiguresEqualTheStoreAfterEveryStep) {
  seed();
  seedBackend();
  showCatalogueOnce();
  expectFiguresOfTheStore();
  ASSERT_FALSE(HasFailure());

  // The generator's sequence is fixed by the C++ standard, and plain remainders are used instead
  // of library distributions, so a seed draws the same numbers on every platform.
  std::mt19937 random(GetParam());
  std::map<std::string, std::string> expenses{{"log-1", "room-0"}};  // the expenses held here, to their room
  int made = 0;
  auto room = [&] { return "room-" + std::to_string(random() % 5); };
  // Gives 10 to 500 in steps of ten. Whole amounts like these are exact as doubles, so the edit
  // step can compare them with ==.
  auto amount = [&] { return static_cast<double>(10 * (1 + random() % 50)); };
  auto anExpense = [&]() -> std::optional<std::pair<std::string, std::string>> {
    if (expenses.empty()) return std::nullopt;
    auto it = expenses.begin();
    // The remainder is below the size, so the iterator never reaches the end; the empty map was
    // turned away above, where a remainder by zero would be undefined.
    std::advance(it, random() % expenses.size());
    return *it;
  };
  for (int step = 1; step <= 12; ++step) {
    std::string what;
    // Ten outcomes: 0 to 8 have a case of their own, and 9 falls to the default, the sign-out.
    switch (random() % 10) {
      case 0: {
        const std::string id = "log-here-" + std::to_string(++made), at = room();
        what = "expense " + id + " created on " + at;
        onLogs([&](PropertyLogBloc& logs) { logs.add(AddPropertyLog{expense(id, at, amount())}); }, id,
               [](const auto& row) { return row.has_value(); });
        expenses[id] = at;
        break;
      }
      case 1: {
        const auto e = anExpense();
        // Continues the for loop, not the switch: with no expense to pick, the step is used up
        // without a check or a move of the clock.
        if (!e) continue;
        what = "expense " + e->first + " edited";
        const double to = amount();
        // Waits for the new amount itself, since the row exists before the edit as well as after
        // it.
        onLogs([&](PropertyLogBloc& logs) { logs.add(UpdatePropertyLog{expense(e->first, e->second, to)}); }, e->first,
               [&](const auto& row) { return row && row->amount == to; });
        break;
      }
      case 2: {
        const auto e = anExpense();
        if (!e) continue;
        what = "expense " + e->first + " resolved";
        // The expense stays in the map once resolved, so a later step may edit, resolve or delete
        // it again.
        onLogs([&](PropertyLogBloc& logs) { logs.add(ResolvePropertyLog{e->first, e->second, LogType::expense}); },
               e->first, [](const auto& row) { return row && row->resolvedAt.has_value(); });
        break;
      }
      case 3: {
        const auto e = anExpense();
        if (!e) continue;
        what = "expense " + e->first + " deleted";
        onLogs([&](PropertyLogBloc& logs) { logs.add(DeletePropertyLog{e->first, e->second, LogType::expense}); },
               e->first, [](const auto& row) { return !row.has_value(); });
        // Dropped here so that later steps do not pick a log that is gone.
        expenses.erase(e->first);
        break;
      }
      case 4: {
        const std::string at = room();
        what = "a payment recorded for " + at;
        recordPayment(at, amount());
        break;
      }
      case 5: {
        const std::string id = newUuid(), at = room();
        what = "a teammate's expense " + id + " on " + at + " brought by Receive";
        // The row must be on the backend before receive() asks for it.
        app_.backend().backend().adminInsert(
            "property_logs", toBackendRow(expense(id, at, amount()).toStoredRecord(app_.clock()), app_.clock().now()));
        receive();
        // The received expense is now held here too, so later steps can change it like one written
        // locally.
        expenses[id] = at;
        break;
      }
      case 6: {
        const std::string at = room();
        what = "another device's payment for " + at + ", then the dashboard's refresh";
        app_.backend().backend().adminInsert("payments", toBackendRow(payment(at, amount())));
        // Nothing is awaited here; the check after the switch keeps comparing until the refreshed
        // figures and the store agree.
        page()->refreshDashboardData();
        break;
      }
      case 7:
        what = "the dashboard's refresh";
        page()->refreshDashboardData();
        break;
      case 8: {
        const bool fails = random() % 2 == 0;
        what = fails ? "a failed sync" : "a sync";
        // Whether or not the backend refuses the writes, the figures shown must still match the
        // store.
        sync(fails);
        break;
      }
      default:
        what = "a sign-out and sign-in again";
        signOutAndIn();
        break;
    }
    // The trace can be set only after the switch, when what is known, so failures inside a step
    // are reported without it. The extra failure below is raised under the trace and thereby names
    // the seed and step.
    SCOPED_TRACE("seed " + std::to_string(GetParam()) + ", step " + std::to_string(step) + ": " + what);
    if (HasFailure()) {
      ADD_FAILURE() << "the step did not go through";
      return;
    }
    expectFiguresOfTheStore();
    if (HasFailure()) return;
    // Moves time on so that rows and payments stamped in the next step are later than those of
    // this one. Twelve steps add at most twelve minutes.
    app_.clock().advance(std::chrono::minutes(1));
  }
}

// Between them the fixed seeds take every kind of step (5: the failing syncs).
INSTANTIATE_TEST_SUITE_P(Seeds, FiguresSchedule, ::testing::ValuesIn(scheduleSeeds({1, 2, 5})));

}  // namespace
}  // namespace tenvora::test

// The figures a write changes follow it: the ledger holder patches the rows the write touched and the dashboard's
// figures and the reminders' due schedule redo only those contracts; at every step all of it equals a full build.
#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>

#include <chrono>
#include <random>

#include "core/calendar/CalendarMode.h"
#include "features/finance/presentation/dashboard/DashboardFigures.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/lease/domain/rent/RentMath.h"
#include "core/calendar/DateArithmetic.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/reminders/domain/DueSchedule.h"
#include "tests/features/lease/LeaseFixture.h"
#include "tests/support/CalendarScopes.h"
#include "tests/support/EveryPropertyVisible.h"

namespace tenvora::test {
namespace {

// Rooms 0 to 5 start with a tenant and a lease, and rooms 6 to 9 start free, so a random run can
// fill empty rooms as well as change let ones.
constexpr int kRooms = 10;

std::string roomId(int i) { return "room-" + std::to_string(i); }

// The ledger repository with each whole read held back until released: a full read still under way.
class HeldReads final : public LeaseRepository {
 public:
  explicit HeldReads(std::shared_ptr<LeaseRepository> inner) : inner_(std::move(inner)) {}
  // The inner read finishes before the hold is looked at, so a held read carries rows as old as
  // its start however late it answers. That lets a test make two whole reads answer in the reverse
  // of the order they began.
  QCoro::Task<Result<LedgerData>> getLedgerData(std::optional<std::string> propertyId) override {
    auto read = co_await inner_->getLedgerData(std::move(propertyId));  // what the store held when it began
    if (hold) {
      QTimer gate;
      gate.setSingleShot(true);
      gate.start(std::chrono::hours(24));  // armed, so the timer's own awaiter waits; the test restarts it at 0
      // The timer lives in this coroutine's frame, so the pointer is good only while the read is
      // suspended. Each gate is restarted once, and entries are not removed, so an index is the
      // order in which the reads arrived.
      gates.push_back(&gate);
      co_await gate;  // not qCoro(&gate, &QTimer::timeout): that signal's private argument is bound from null
    }
    co_return read;
  }
  // Reads of single rows pass straight through even while holding, so only whole reads can be
  // stalled.
  QCoro::Task<Result<LedgerData>> getLedgerRows(LedgerKeys keys) override {
    co_return co_await inner_->getLedgerRows(std::move(keys));
  }
  // Everything else as the store's own repository.
  QCoro::Task<Result<CreatedLease>> createLease(ContractModel c, AgreementModel a, FileBytes d) override {
    co_return co_await inner_->createLease(c, a, d);
  }
  QCoro::Task<Result<EditedLease>> editLease(ContractModel c, AgreementModel a, PaymentModel p, FileBytes d,
                                             bool r) override {
    co_return co_await inner_->editLease(c, a, p, d, r);
  }
  QCoro::Task<VoidResult> terminateContract(AgreementModel a, ContractModel c, PaymentModel p) override {
    co_return co_await inner_->terminateContract(a, c, p);
  }
  QCoro::Task<VoidResult> deleteLease(std::string id) override { co_return co_await inner_->deleteLease(id); }
  QCoro::Task<VoidResult> recordPayment(ContractModel c, AgreementModel a, PaymentModel p) override {
    co_return co_await inner_->recordPayment(c, a, p);
  }
  QCoro::Task<VoidResult> recordPastPayments(std::vector<PaymentModel> p) override {
    co_return co_await inner_->recordPastPayments(p);
  }
  QCoro::Task<VoidResult> deletePayment(std::string id) override { co_return co_await inner_->deletePayment(id); }
  QCoro::Task<VoidResult> updatePaymentDate(std::string id, DateTime d) override {
    co_return co_await inner_->updatePaymentDate(id, d);
  }
  QCoro::Task<VoidResult> updatePaymentTerms(std::string id, double a, std::int64_t m) override {
    co_return co_await inner_->updatePaymentTerms(id, a, m);
  }
  QCoro::Task<Result<TenantModel>> createTenant(UserModel u, FileBytes i, FileBytes p, TenantModel t) override {
    co_return co_await inner_->createTenant(u, i, p, t);
  }
  QCoro::Task<Result<TenantModel>> updateTenant(TenantModel t, FileBytes i, FileBytes p, bool ri, bool rp) override {
    co_return co_await inner_->updateTenant(t, i, p, ri, rp);
  }
  QCoro::Task<VoidResult> removeTenant(std::string id) override { co_return co_await inner_->removeTenant(id); }
  QCoro::Task<VoidResult> reassignTenant(std::string p, std::optional<std::string> n,
                                         std::optional<std::string> o) override {
    co_return co_await inner_->reassignTenant(p, n, o);
  }
  QCoro::Task<Result<std::vector<LeaseRecord>>> getLeases(bool sync) override {
    ++wholeLeaseReads;
    co_return co_await inner_->getLeases(sync);
  }
  // Counted apart from the whole reads, so that a test can tell a list that was patched from one
  // read again.
  QCoro::Task<Result<std::vector<LeaseRecord>>> withLatestPayments(std::vector<LeaseRecord> h,
                                                                   std::set<std::string> ids) override {
    ++patchedLeaseReads;
    co_return co_await inner_->withLatestPayments(std::move(h), std::move(ids));
  }
  QCoro::Task<Result<std::vector<TenantModel>>> getAvailableTenants() override {
    co_return co_await inner_->getAvailableTenants();
  }
  QCoro::Task<Result<bool>> validateLeaseAssignment(std::optional<std::string> p, std::optional<std::string> t) override {
    co_return co_await inner_->validateLeaseAssignment(p, t);
  }

  bool hold = false;
  std::vector<QTimer*> gates;
  int wholeLeaseReads = 0;
  int patchedLeaseReads = 0;

 private:
  std::shared_ptr<LeaseRepository> inner_;
};

class IncrementalFiguresTest : public LeaseFixture {
 public:
  // Rows go into the store before the blocs exist, and the ledger gets the property list before
  // its first fetch, so every test starts from one finished load of six leases. Both blocs read
  // through the same HeldReads and share the notifier, which is how a write by the lease bloc
  // reaches the ledger.
  void SetUp() override {
    LeaseFixture::SetUp();
    keep(property("block", std::nullopt, PropertyType::building));
    for (int i = 0; i < kRooms; ++i) {
      keep(property(roomId(i), std::string("block")));
      properties.push_back(PropertyModel::fromStoredRecord(property(roomId(i), std::string("block"))));
      keep(tenant("t" + std::to_string(i), i < 6 ? std::optional(roomId(i)) : std::nullopt));
    }
    for (int i = 0; i < 6; ++i) {
      const std::string n = std::to_string(i);
      Contract c = contract("c" + n, roomId(i), "t" + n);
      // Start, length, rent and payment cycle differ from lease to lease, so a figure credited to
      // the wrong contract shows. For i = 4 the start is 13 May 2025, the length 22 months, the
      // rent 1000.25 + 446 = 1446.25 and the cycle 1 + 4 % 3 = 2.
      c.contractStartDate = DateTime::local(2025, 1 + i, 1 + 3 * i);
      c.contractEndDate = addMonths(*c.contractStartDate, 18 + i);
      keep(c);
      Agreement a = agreement("a" + n, "c" + n, roomId(i));
      a.rentPrice = 1000.25 + 111.5 * i;
      a.paymentCycle = 1 + i % 3;
      keep(a);
    }
    held = std::make_shared<HeldReads>(repo);
    ledger = std::make_shared<LedgerBloc>(held, session, notifier);
    leases = std::make_shared<LeaseBloc>(session, LeaseUseCases::over(held), clock, notifier);
    // Answers are counted instead of looking at the state, because a LeaseSuccess left by the
    // previous write looks just like a new one. Loading states are passed over, since they come
    // before an answer.
    leaseStates = leases->listen([this](const LeaseState& s) {
      if (!std::holds_alternative<LeaseLoading>(s)) ++leaseAnswers;
    });
    ledger->add(UpdateLedgerProperties{properties});
    fetch();
  }
  // The subscription goes first because its callback writes to this fixture. The blocs follow
  // while the session, repository and notifier they were given still exist.
  void TearDown() override {
    leaseStates.reset();
    leases.reset();
    ledger.reset();
  }

  // Gives a reference into the ledger's current state, so anything needed after another load has
  // to be copied. In any other state the test is marked failed and an empty load is returned,
  // which keeps callers from following a null pointer.
  const LedgerLoaded& loaded() {
    const auto* l = std::get_if<LedgerLoaded>(&ledger->state());
    EXPECT_TRUE(l);
    static const LedgerLoaded kNone;
    return l ? *l : kNone;
  }
  // As the pages do after a write: the ledger again, the last notification heard first.
  void fetch() {
    drainEvents();
    ledger->add(FetchLedgerEvent{});
    // Any LedgerLoaded satisfies this wait, including one held before the fetch, so the queue is
    // drained once more before callers compare revisions.
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<LedgerLoaded>(ledger->state()); }));
    drainEvents();
  }
  void send(LeaseEvent event) {
    // The target is set before the event is added, so an answer cannot slip in uncounted. With 7
    // answers so far, the wait ends at the eighth.
    const int want = leaseAnswers + 1;
    leases->add(std::move(event));
    ASSERT_TRUE(waitUntil([&] { return leaseAnswers >= want; }));
    ASSERT_TRUE(std::holds_alternative<LeaseSuccess>(leases->state()));
  }
  ExpenseLogs expenseLogs() { return DashboardCalculator(data, test::everyPropertyVisible(data), clock).readExpenseLogs().value(); }
  // Goes to the repository underneath, past both the ledger and the HeldReads wrapper. The result
  // owes nothing to patching and is never held back, which makes it the yardstick for the patched
  // data.
  LedgerData fullRead() { return runTask(repo->getLedgerData(std::nullopt)).value(); }

  // Every figure of `figures` against the same built afresh and against the calculator's own functions.
  void expectFull(const DashboardFigures& figures, const DueSchedule& schedule) {
    const LedgerLoaded& l = loaded();
    DashboardFigures fresh;
    const ExpenseLogs logs = expenseLogs();
    fresh.build(l, logs);
    const auto due = DashboardCalculator::buildDueEntries(contractDurationMonths, l.occupancy, l.payments());
    EXPECT_EQ(figures.dueEntries(), due);
    EXPECT_EQ(schedule.entries(), due);
    DashboardCalculator calculator(data, test::everyPropertyVisible(data), clock);
    const DateTime today = clock->now();
    for (int y = 2024; y <= 2028; ++y) {
      // A date in the middle of the year is converted to the year of the calendar in force, so the
      // same loop serves both calendars. In the Ethiopian calendar, for example, 1 June 2024 falls
      // in 2016. The months must come from that same calendar, hence calendarMonthsOf takes the
      // converted year.
      const int year = calendarYearOf(DateTime::local(y, 6, 1));
      const auto months = calendarMonthsOf(year);
      EXPECT_EQ(figures.chart(months, year), fresh.chart(months, year)) << "year " << year;
      EXPECT_EQ(figures.chart(months, year), buildChartSeries(due, l, months, year, logs)) << "year " << year;
      for (const DateTime& month : months) {
        const auto totals = figures.totals(properties, l, month, std::nullopt, today);
        EXPECT_EQ(totals, fresh.totals(properties, l, month, std::nullopt, today)) << month.toIso8601();
        EXPECT_EQ(totals, calculator.computeDashboardTotals(properties, l, month, std::nullopt, due, logs))
            << month.toIso8601();
      }
    }
  }

  DataChangeNotifier notifier;
  std::vector<PropertyModel> properties;
  std::shared_ptr<HeldReads> held;
  std::shared_ptr<LedgerBloc> ledger;
  std::shared_ptr<LeaseBloc> leases;
  Subscription leaseStates;
  int leaseAnswers = 0;
};

class IncrementalFiguresInCalendars : public IncrementalFiguresTest, public ::testing::WithParamInterface<bool> {};

// Each step makes one random write, refreshes the ledger and the lease list, moves the figures and
// the schedule along, and compares everything with a full build. The figures and the schedule live
// across all the steps, so an error left by an early patch is still there to be found later.
TEST_P(IncrementalFiguresInCalendars, ARandomRunOfWritesEqualsAFullBuildAtEveryStep) {
  CalendarModeScope calendar(GetParam());
  // The seed is fixed, so a failing step can be reached again. A plain remainder is used because
  // the standard leaves the results of its distributions to each library, while the engine's own
  // numbers are laid down. pick(n) gives 0 to n - 1 and needs n above zero, so lists are checked
  // for being empty first.
  std::mt19937 random(66 + GetParam());
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  // Dates run from 1 January 2024 to 31 October 2027, day offsets 0 to 1399, and so stay within
  // the years that expectFull walks through.
  auto someDate = [&] {
    // Minutes apart, so that no two payments tie and the full read's order is one order.
    return DateTime::local(2024, 1, 1).addDays(pick(1400)).addMicroseconds(std::int64_t(pick(1440)) * 60'000'000);
  };
  DashboardFigures figures;
  figures.build(loaded(), expenseLogs());
  DueSchedule schedule = DueSchedule::build(loaded().occupancy, loaded().payments());
  // The schedule's update is not handed a revision, so the test itself remembers which load the
  // schedule matches.
  std::uint64_t scheduleRevision = loaded().revision;
  // The number of the next unused log id. Drawing from logs + 1 ids gives either a log used before
  // or the next new one: with logs at 2, the choice is log0, log1 or log2.
  int logs = 0;
  int patchedSteps = 0;
  for (int step = 0; step < 60; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    if (step == 30) {
      // A calendar switch between a write and its refresh: nothing patched across it.
      setEthiopianCalendarEnabled(!ethiopianCalendarEnabled());
    }
    const LedgerData before = *loaded().data;
    // These point into the load now held and are gathered anew at each step, because the next load
    // may replace the leases behind them.
    std::vector<const UnitLease*> running;
    for (const auto& lease : loaded().occupancy.leases()) running.push_back(&lease);
    // Payments take four draws in ten. When a branch lacks what it needs, such as a payment to
    // delete, control falls through to the expense branch at the end, so the step still writes
    // something.
    const int op = pick(10);
    SCOPED_TRACE("operation " + std::to_string(op));
    bool leaseWrite = true;
    if (op <= 3 && !running.empty()) {  // a payment, some for months far outside any shown period
      const UnitLease& lease = *running[std::size_t(pick(int(running.size())))];
      PaymentModel p;
      p.actualPayedDate = someDate();
      // Amounts run from 0 to 2936.63, and many have no exact binary form. A sum kept by adding
      // and taking away could then differ in its last bits from one added up afresh, which whole
      // numbers would hide.
      p.paidAmount = 100.0 * pick(30) + 0.37 * pick(100);
      p.paidForCycle = 1 + pick(3);
      send(RecordPaymentEvent{lease.contract, lease.agreement, p, lease.contract.contractId.value_or("")});
    } else if (op == 4 && !before.payments.empty()) {
      send(DeletePaymentEvent{*before.payments[std::size_t(pick(int(before.payments.size())))].paymentId, {}});
    } else if (op == 5 && !before.payments.empty()) {
      const auto& p = before.payments[std::size_t(pick(int(before.payments.size())))];
      if (pick(2)) send(UpdatePaymentDateEvent{*p.paymentId, someDate(), {}});
      else send(UpdatePaymentTermsEvent{*p.paymentId, 10.0 * pick(500) + 0.5, 1 + pick(2), {}});
    } else if (op == 6 && !running.empty()) {  // a lease change: its end and rent
      const UnitLease& lease = *running[std::size_t(pick(int(running.size())))];
      ContractModel c = lease.contract;
      // The new end lies 6 to 35 months after the start, so a lease may become shorter or longer
      // and its due entries have to be dropped or added to match.
      c.contractEndDate = addMonths(c.contractStartDate, 6 + pick(30));
      AgreementModel a = lease.agreement;
      a.rentPrice = 900.0 + pick(900) + 0.75;
      send(UpdateLeaseEvent{c, a, PaymentModel{}, {}, false});
    } else if (op == 7 && !running.empty()) {
      const UnitLease& lease = *running[std::size_t(pick(int(running.size())))];
      if (pick(2)) send(TerminateLeaseEvent{lease.contract, lease.agreement, PaymentModel{}});
      else send(DeleteContractEvent{*lease.contract.contractId});
    } else if (op == 8) {  // a new lease on a free room
      std::set<std::string> taken;
      for (const auto* lease : running) taken.insert(*lease->contract.propertyId);
      const int room = pick(kRooms);
      // Nothing was written, so there is nothing to refresh or compare in this step.
      if (taken.count(roomId(room))) continue;
      ContractModel c;
      c.tenantId = "t" + std::to_string(room);
      c.propertyId = roomId(room);
      c.propertyType = PropertyType::room;
      c.contractStartDate = someDate();
      c.contractEndDate = addMonths(c.contractStartDate, 12);
      c.isDurationPreferred = false;
      AgreementModel a;
      a.rentPrice = 1234.5;
      a.paymentCycle = 1;
      leases->add(CreateLeaseEvent{c, a, PaymentModel{}, {}});
      const int want = leaseAnswers + 1;
      ASSERT_TRUE(waitUntil([&] { return leaseAnswers >= want; }));
      if (!std::holds_alternative<LeaseSuccess>(leases->state())) continue;  // the tenant holds another lease
    } else {  // an expense written, resolved or removed, as the log holder publishes it
      // An expense log is no part of the ledger's rows, so the checks for a patched ledger further
      // down are passed over for this step.
      leaseWrite = false;
      PropertyLog log = sampleLog(owner.userId, "log" + std::to_string(pick(logs + 1)), roomId(pick(kRooms)));
      log.logType = "expense";
      log.amount = 10.0 * pick(50) + 0.1;
      log.createdAt = someDate();
      if (pick(2)) log.resolvedAt = log.createdAt->addDays(pick(40));
      // One draw in four removes the log, if it is there at all. The notification and the update
      // below happen either way, so the figures are also told of ids that have no row.
      if (pick(4) == 0) {
        if (auto row = data->get<PropertyLog>({Condition::eq("logId", *log.logId)}); row.ok() && !row.value().empty()) {
          ASSERT_TRUE(data->deleteLocalOnly(row.value().front()).ok());
        }
      } else {
        ASSERT_TRUE(data->upsertLocalOnly(log).ok());
        // Only a write of the next new id moves the counter on; rewriting an older log or removing
        // one leaves it alone.
        logs += log.logId == "log" + std::to_string(logs);
      }
      ChangedIds ids;
      ids.logs = {*log.logId};
      notifier.notify(DataType::log, ids);
      // The figures get the changed ids together with the rows now stored under them. For a
      // removed log the rows are empty, and the id alone says that its amount has to go. This must
      // come before expectFull, which reads the logs afresh.
      auto current = data->get<PropertyLog>({Condition::eq("logId", *log.logId)});
      figures.updateLogs(ids.logs, current.value());
    }
    fetch();
    // The open-lease list as the pages read it after a write: a payment's latest taken into the held list.
    leases->add(GetLeasesEvent{});
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<LeasesLoaded>(leases->state()); }));
    EXPECT_EQ(std::get<LeasesLoaded>(leases->state()).leases, runTask(repo->getLeases(false)).value())
        << "the lease list is the one a full read gives";
    const LedgerLoaded& l = loaded();
    // patchedFrom is the revision of the load that was patched, and 0 stands for a whole read. The
    // data is then compared row for row, since a load could be patched and still be wrong.
    if (leaseWrite) {
      EXPECT_NE(l.patchedFrom, 0u) << "a write of this application is patched in";
      EXPECT_EQ(*l.data, fullRead()) << "the patched ledger is the one a full read gives";
    }
    const LedgerData full = fullRead();
    EXPECT_EQ(l.occupancy, computeUnitOccupancy(full.agreements, full.contracts, full.payments, properties,
                                                full.tenants))
        << "the units' leases are those of a full build";
    // After an expense the fetch may hand back the load the figures were already made from. That
    // needs no new build, so holds counts as well as update.
    const bool patched = figures.update(l) || figures.holds(l);
    patchedSteps += patched;
    // The figures were summed by months of the calendar before the switch, so both update and
    // holds have to refuse them, even if the load is the same one. The build below then starts
    // them again in the new calendar.
    if (step == 30) {
      EXPECT_FALSE(patched) << "built in the other calendar";
    }
    if (!patched) figures.build(l, expenseLogs());
    // As the reminders page holds its schedule: patched along with the ledger it was built from.
    if (l.patchedFrom == 0 || l.patchedFrom != scheduleRevision ||
        !schedule.update(l.occupancy, l.payments(), l.touchedContracts))
      schedule = DueSchedule::build(l.occupancy, l.payments());
    // Recorded once the schedule matches this load, so that the next patch can be recognised as
    // its direct successor. If the schedule stands at revision 8, a load patched from 8 may be
    // taken in, while one patched from 7 leads to a new build.
    scheduleRevision = l.revision;
    expectFull(figures, schedule);
    // A fatal failure inside send, fetch or expectFull returns only from that helper, so it is
    // checked for here. Later steps build on this one and would only repeat its error.
    if (HasFailure()) return;
  }
  // Without this bound, figures that refused every load would still pass, because a refusal leads
  // to a correct build. Of the 60 steps, the calendar switch and the steps left early cannot
  // count.
  EXPECT_GT(patchedSteps, 35) << "the figures followed the writes, not a build each time";
  EXPECT_GT(held->patchedLeaseReads, 10) << "a payment takes its latest into the held lease list";
}

// Each run changes to the other calendar at step 30, so the two runs cover the switch in both
// directions.
INSTANTIATE_TEST_SUITE_P(Calendars, IncrementalFiguresInCalendars, ::testing::Values(false, true));

TEST_F(IncrementalFiguresTest, APaymentLeavesTheOtherUnitsLeasesAsTheyWere) {
  const UnitLease* other = loaded().occupancy.leaseOf(roomId(2));
  const UnitLease* paid = loaded().occupancy.leaseOf(roomId(1));
  ASSERT_TRUE(other && paid);
  // The same list is sent again. It must not cost the ledger the load it holds, or the payment
  // below could not be patched in.
  ledger->add(UpdateLedgerProperties{properties});  // as a page does after the units reload
  PaymentModel p;
  p.actualPayedDate = DateTime::local(2026, 2, 1);
  p.paidAmount = 1111.75;
  p.paidForCycle = 1;
  send(RecordPaymentEvent{paid->contract, paid->agreement, p, *paid->contract.contractId});
  fetch();
  const LedgerData full = fullRead();
  EXPECT_NE(loaded().patchedFrom, 0u);
  EXPECT_EQ(loaded().occupancy,
            computeUnitOccupancy(full.agreements, full.contracts, full.payments, properties, full.tenants));
  // Compares addresses, not contents: an equal lease built anew would fail here.
  EXPECT_EQ(loaded().occupancy.leaseOf(roomId(2)), other) << "an untouched unit's lease is the one held";
  // Looked up again, because the paid unit's lease is replaced and the earlier pointer belongs to
  // the old load.
  EXPECT_EQ(loaded().occupancy.leaseOf(roomId(1))->payment.paidAmount, 1111.75);
}

TEST_F(IncrementalFiguresTest, AWholeReadOfTheSameRowsKeepsTheSumsAndRedoesOnlyWhatIsDue) {
  DashboardFigures figures;
  figures.build(loaded(), expenseLogs());
  const std::uint64_t before = loaded().revision;
  notifier.notify(DataType::lease, {});  // a sync: read whole, and nothing in it changed
  fetch();
  // Makes sure that a new load did arrive; otherwise the update below would be asked about the
  // load the figures were built from.
  ASSERT_GT(loaded().revision, before);
  ASSERT_EQ(loaded().patchedFrom, 0u);
  EXPECT_TRUE(figures.update(loaded())) << "no new build, no read of the logs";
  EXPECT_TRUE(figures.holds(loaded()));
  expectFull(figures, DueSchedule::build(loaded().occupancy, loaded().payments()));
  // A whole read with a row that changed is built again.
  LedgerData changed = fullRead();
  ASSERT_FALSE(changed.agreements.empty());
  changed.agreements.front().rentPrice = changed.agreements.front().rentPrice.value_or(0) + 1;
  // Only the rows differ in this copy. Its occupancy stays as it was and its revision is one
  // higher, so the figures can notice the new rent only by comparing the rows.
  LedgerLoaded other = loaded();
  other.data = std::make_shared<const LedgerData>(changed);
  other.revision += 1;
  EXPECT_FALSE(figures.update(other));
}

TEST_F(IncrementalFiguresTest, ChangesItCannotPlaceOrThatFailedAreReadWhole) {
  struct Case {
    const char* what;
    DataType type;
    ChangedIds ids;
    bool newLoad;
  } cases[] = {
      {"a sync: no ids", DataType::lease, {}, true},
      {"a property change", DataType::property, {{"c1"}, {}, {}, {}, {}}, true},
      {"a payment the ledger never held", DataType::lease, {{}, {}, {"ghost"}, {}, {}}, true},
      // Notified, then rolled back: the store has nothing new for it, and the load held stands.
      {"a write undone after its notification", DataType::lease, {{"c1"}, {"a1"}, {}, {}, {}}, false},
  };
  // The cases run one after another on the same ledger, each starting from the load the last one
  // left. The ids in the last case exist but their rows are unchanged, so the revision must stay,
  // while the others must raise it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t before = loaded().revision;
    notifier.notify(c.type, c.ids);
    fetch();
    EXPECT_EQ(loaded().revision > before, c.newLoad);
    if (c.newLoad) {
      EXPECT_EQ(loaded().patchedFrom, 0u) << "read whole";
    }
    EXPECT_EQ(*loaded().data, fullRead());
  }
}

TEST_F(IncrementalFiguresTest, FetchesAfterOneWriteHandOutOneLoad) {
  // As after a payment: the page that heard the notification fetches, then the one that saw the success resets
  // the ledger and fetches again. The second answer is the first load, so figures made of it stand.
  ASSERT_TRUE(loaded().occupancy.leaseOf(roomId(3)));
  const UnitLease paid = *loaded().occupancy.leaseOf(roomId(3));  // a copy: the next load replaces the held one
  PaymentModel p;
  p.actualPayedDate = DateTime::local(2026, 2, 1);
  p.paidAmount = 900.5;
  p.paidForCycle = 1;
  send(RecordPaymentEvent{paid.contract, paid.agreement, p, *paid.contract.contractId});
  fetch();
  // A copy, kept to compare with what the ledger hands out after the reset.
  const LedgerLoaded first = loaded();
  ASSERT_NE(first.patchedFrom, 0u);
  ledger->add(ResetLedgerEvent{});
  fetch();
  EXPECT_EQ(loaded().revision, first.revision);
  // Compares the shared pointers, so the rows must be the very same object and not an equal second
  // read.
  EXPECT_EQ(loaded().data, first.data);
  EXPECT_EQ(*loaded().data, fullRead());
  // A write after it is patched onto that load.
  p.paidAmount = 901.5;
  send(RecordPaymentEvent{paid.contract, paid.agreement, p, *paid.contract.contractId});
  fetch();
  // The reset must not lose the base for patching: the second payment is patched onto the first
  // load, not read whole.
  EXPECT_EQ(loaded().patchedFrom, first.revision);
  EXPECT_EQ(*loaded().data, fullRead());
}

TEST_F(IncrementalFiguresTest, AChangeWhileAFullReadRunsIsReadWholeAndTheNewerLoadWins) {
  notifier.notify(DataType::lease, {});  // a sync: the next fetch reads whole
  drainEvents();
  // Set before the fetch, because a read looks at the flag when its rows have arrived.
  held->hold = true;
  ledger->add(FetchLedgerEvent{});  // reads the store before the payment, answers last
  // A registered gate means the first read has its rows already, so the payment stored next cannot
  // be among them.
  ASSERT_TRUE(waitUntil([&] { return held->gates.size() == 1u; }));  // the worker's read is done
  Payment paid = payment("p-new", "a2", roomId(2));
  paid.actualPayedDate = DateTime::local(2026, 3, 1);
  keep(paid);
  // The ids name rows that could be patched on their own. The whole read still under way is what
  // forces a second whole read here.
  ChangedIds ids;
  ids.contracts = {"c2"};
  ids.agreements = {"a2"};
  notifier.notify(DataType::lease, ids);
  drainEvents();
  ledger->add(FetchLedgerEvent{});  // a full read runs: this one reads whole too
  ASSERT_TRUE(waitUntil([&] { return held->gates.size() == 2u; }));
  // Reads begun from here on pass straight through. The two already waiting stay put until their
  // own timers are restarted.
  held->hold = false;
  held->gates[1]->start(0);
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<LedgerLoaded>(ledger->state()); }));
  const std::uint64_t newer = loaded().revision;
  // The older read now answers last. Its rows lack p-new, so accepting it would lower the payment
  // count checked below from 1 to 0.
  held->gates[0]->start(0);
  drainEvents();
  drainEvents();
  EXPECT_EQ(loaded().revision, newer) << "the older read is dropped";
  EXPECT_EQ(*loaded().data, fullRead());
  EXPECT_EQ(loaded().payments().size(), 1u);
}

}  // namespace
}  // namespace tenvora::test

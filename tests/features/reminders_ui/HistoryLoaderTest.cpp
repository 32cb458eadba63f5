/*
 * Checks how ledger payments are turned into history rows, and how the loader delays, replaces and
 * ends the loads that produce them. The row tests build a small ledger with oneContract and pass
 * it to computeHistoryRows, either directly or on a worker thread. The loader tests swap in a fake
 * clock and their own runner, so a test decides when a load is answered and when time passes.
 * After moving the clock they poll the loader before they look at what the callbacks recorded.
 */
#include <QFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/calendar/CalendarMode.h"
#include "features/reminders/presentation/page/HistoryLoader.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

using namespace tenvora;

namespace {

// Links one contract, agreement and tenant by their ids and adds a payment of 100 for each date in
// paid, with ids p0, p1 and so on. The ledger order is the order of paid, so a test can pass dates
// unsorted. The request is monthly, and month also fills year.
HistoryRequest oneContract(std::vector<DateTime> paid, bool ethiopian, DateTime month, QString search = {}) {
  HistoryRequest r;
  ContractModel c;
  c.contractId = "c1";
  c.tenantId = "t1";
  c.propertyId = "u1";
  AgreementModel a;
  a.agreementId = "a1";
  a.contractId = "c1";
  TenantModel t;
  t.tenantId = "t1";
  t.tenantFirstName = "Ana";
  auto ledger = std::make_shared<LedgerData>();
  ledger->contracts = {c};
  ledger->agreements = {a};
  ledger->tenants = {t};
  int i = 0;
  for (const DateTime& d : paid) {
    PaymentModel p;
    p.paymentId = "p" + std::to_string(i++);
    p.agreementId = "a1";
    p.actualPayedDate = d;
    p.paidAmount = 100;
    ledger->payments.push_back(p);
  }
  r.ledger = ledger;
  r.isMonthly = true;
  r.month = month;
  r.year = month;
  r.searchText = search;
  r.ethiopianCalendar = ethiopian;
  return r;
}

TEST(HistoryRows, TheWorkerFollowsTheRequestsCalendarNotTheScreens) {
  // 12 September 2025 opens the Ethiopian year; 5 September is still in its 13th month.
  const auto request = [](bool ethiopian) {
    // In the Gregorian calendar both dates are in September 2025, so the payment counts. In the
    // Ethiopian calendar the payment is in the first month of the new year and the requested month
    // is the 13th of the old one, so it does not.
    return oneContract({DateTime::local(2025, 9, 12)}, ethiopian, DateTime::local(2025, 9, 5));
  };
  // The application's setting is off while the first request asks for the Ethiopian calendar, so 0
  // rows can only come from the flag in the request. The last check shows that the work did not
  // switch the setting.
  setEthiopianCalendarEnabled(false);
  EXPECT_EQ(QtConcurrent::run(computeHistoryRows, request(true)).result().size(), 0u);
  EXPECT_EQ(QtConcurrent::run(computeHistoryRows, request(false)).result().size(), 1u);
  EXPECT_FALSE(ethiopianCalendarEnabled());
}

TEST(HistoryRows, SkipUndatedAndOrphanedPaymentsAndSortOldestFirst) {
  // The dates go in newest first, so the order 3, 20 below proves the sort. The search text
  // matches "Ana" only when spaces around it and letter case are ignored.
  HistoryRequest r = oneContract({DateTime::local(2026, 1, 20), DateTime::local(2026, 1, 3)}, false,
                                 DateTime::local(2026, 1, 1), "  ANA ");
  // Each extra payment lacks one thing: this one has a known agreement but no date, the next has a
  // date in January but an agreement id that the ledger does not hold.
  PaymentModel undated;
  undated.agreementId = "a1";
  PaymentModel orphan;
  orphan.agreementId = "gone";
  orphan.actualPayedDate = DateTime::local(2026, 1, 5);
  auto ledger = std::make_shared<LedgerData>(*r.ledger);
  ledger->payments.push_back(undated);
  ledger->payments.push_back(orphan);
  r.ledger = ledger;
  const auto rows = computeHistoryRows(r);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].paymentDate.day(), 3);
  EXPECT_EQ(rows[1].paymentDate.day(), 20);
  // The rows read the ledger in place and keep it alive: a long year copies none of its records.
  EXPECT_EQ(&rows[0].contract(), &r.ledger->contracts[0]);
  const auto kept = rows;
  r.ledger.reset();
  EXPECT_EQ(kept[1].tenant().tenantFirstName, "Ana");
  EXPECT_EQ(kept[1].agreement().agreementId, "a1");
  // The request gave up its ledger above, so it takes the same one back from a row before the next
  // computation.
  r.ledger = kept[0].ledger;
  r.searchText = "0911";  // a phone number is not searched
  EXPECT_TRUE(computeHistoryRows(r).empty());
}

// The loader is declared last because its initializer copies the clock and its runner writes to
// the promises. Members are destroyed in reverse order, so the loader also goes before them.
class Loader : public ::testing::Test {
 protected:
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  std::vector<QPromise<std::vector<HistoryRow>>> promises;
  int started = 0;
  HistoryLoader loader{{.errorPrefix = "Monthly History Load Error: ",
                        .clock = clock,
                        .runner = [this](HistoryRequest) {
                          ++started;
                          promises.emplace_back();
                          promises.back().start();
                          return promises.back().future();
                        }}};
  // Answers load i, counted from 0 in the order the runner was called. The rows are empty; their
  // number is enough to tell one answer from another.
  void finish(std::size_t i, std::size_t rows) {
    promises[i].addResult(std::vector<HistoryRow>(rows));
    promises[i].finish();
    test::drainEvents();
  }
  // The clock moves first so that the poll sees the new time, and the events are drained last so
  // that callbacks queued by the poll have run on return.
  void advance(std::chrono::milliseconds d) {
    clock->advance(d);
    loader.poll();
    test::drainEvents();
  }
};

TEST_F(Loader, RowsWaitForThePauseAndTheNewestLoadWins) {
  promises.reserve(4);
  std::vector<std::size_t> delivered;
  int settled = 0;
  loader.start({}, [&](std::vector<HistoryRow> r) { delivered.push_back(r.size()); }, [&] { ++settled; });
  // The second load reports ten times its row count, so the value shows which callback ran: its 2
  // rows give 20, while the first load's 5 rows would give 5.
  loader.start({}, [&](std::vector<HistoryRow> r) { delivered.push_back(r.size() * 10); }, [&] { ++settled; });
  finish(1, 2);
  EXPECT_TRUE(delivered.empty());  // the pause is not over
  finish(0, 5);                    // the older search's late answer
  advance(kHistoryPause);
  EXPECT_EQ(delivered, (std::vector<std::size_t>{20}));
  // Two loads were started but one settled: a replaced load calls neither of its callbacks.
  EXPECT_EQ(settled, 1);
  EXPECT_FALSE(loader.loading());
}

TEST_F(Loader, ALoadPastTheLimitEndsWithTheErrorLineAndDropsItsLateRows) {
  promises.reserve(2);
  bool rows = false;
  int settled = 0;
  loader.start({}, [&](std::vector<HistoryRow>) { rows = true; }, [&] { ++settled; });
  // The pause passes with the promise unanswered, so the load is still open when the limit runs
  // out in the next advance.
  advance(kHistoryPause);
  testing::internal::CaptureStderr();
  advance(kHistoryLimit);
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_NE(out.find("Monthly History Load Error: "), std::string::npos) << out;
  EXPECT_EQ(settled, 1);
  finish(0, 3);
  EXPECT_FALSE(rows);
}

TEST(LoaderErrors, AThrowingWorkerPrintsItsErrorAndDeliversNothing) {
  auto clock = std::make_shared<test::FakeClock>();
  HistoryLoader loader({.errorPrefix = "Yearly History Load Error: ",
                        .clock = clock,
                        .runner = [](HistoryRequest) {
                          return QtConcurrent::run([]() -> std::vector<HistoryRow> { throw std::runtime_error("boom"); });
                        }});
  bool rows = false;
  bool settled = false;
  loader.start({}, [&](std::vector<HistoryRow>) { rows = true; }, [&] { settled = true; });
  testing::internal::CaptureStderr();
  clock->advance(kHistoryPause);
  // The worker runs on a real thread, so one poll might come before its exception has reached the
  // future. The loop polls until the load settles.
  test::waitUntil([&] {
    loader.poll();
    return settled;
  });
  const std::string out = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(settled);
  EXPECT_FALSE(rows);
  EXPECT_NE(out.find("Yearly History Load Error: "), std::string::npos) << out;
}

}  // namespace

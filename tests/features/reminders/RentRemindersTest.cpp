/*
 * Follows rent reminders from the ledger to the desktop. A run decides each contract by its paid
 * months and the calendar day, then shows the reminder at once or leaves it pending until the
 * clock reaches its hour. The repository adds the settings switch, the cancelling of old reminders
 * and the partial run after a payment. Sign-in events start and stop the scheduling, and a tap on
 * a notification is read back from its payload. The fake clock moves only when a test sets it.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "core/foundation/EventBus.h"
#include "features/auth/domain/AuthEvents.h"
#include "features/reminders/notifications/NotificationEventHandler.h"
#include "features/reminders/notifications/RentReminders.h"
#include "tests/support/EventLoop.h"
#include "tests/features/reminders/ReminderFixtures.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {
namespace {

using namespace std::chrono_literals;

// One open contract per (id, start, paid months), each with a tenant named after it but the last.
LedgerData ledgerOf(std::vector<std::tuple<std::string, DateTime, std::vector<std::optional<std::int64_t>>>> rows) {
  LedgerData l;
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto& [id, start, paid] = rows[i];
    // The ids derive from the contract's, as in "a-over" and "t-over", so a test can name the
    // related rows without keeping them.
    ContractModel c;
    c.contractId = id;
    c.tenantId = "t-" + id;
    c.contractStartDate = start;
    l.contracts.push_back(c);
    AgreementModel a;
    a.agreementId = "a-" + id;
    a.contractId = id;
    l.agreements.push_back(a);
    // An empty list means nothing is paid, so the contract's start is its first due date.
    for (auto months : paid) {
      PaymentModel p;
      p.agreementId = a.agreementId;
      p.actualPayedDate = start;
      p.paidForCycle = months;
      l.payments.push_back(p);
    }
    // The last row stays without a tenant, which covers the fallback name; a ledger of a single
    // row therefore has no tenant at all.
    if (i + 1 < rows.size()) {
      TenantModel t;
      t.tenantId = c.tenantId;
      t.tenantFirstName = "Name" + id;
      l.tenants.push_back(t);
    }
  }
  return l;
}

TEST(RentReminders, DecidesByCalendarDaysFromThePaidMonths) {
  Reminders r(DateTime::local(2026, 3, 10, 8, 0));
  const auto ledger = ledgerOf({
      {"over", DateTime::local(2026, 2, 28), {}},                    // 10 days overdue
      {"soon", DateTime::local(2026, 3, 12), {}},                    // in 2 days
      {"three", DateTime::local(2026, 1, 13), {std::nullopt, 1}},    // unset months count one: in 3 days
      {"four", DateTime::local(2026, 3, 14), {}},                    // in 4 days: nothing
      {"today", DateTime::local(2026, 3, 10, 23, 30), {}},           // the tenant is missing
  });
  // Four contracts count, although the overdue one leaves two pending entries: the result counts
  // reminders, not timers.
  EXPECT_EQ(r.run(ledger, false), 4);
  const auto pending = r.service->pending();
  // Copies the entry out, and gives an empty result when the id is not pending.
  auto find = [&](std::int32_t id) {
    for (const auto& p : pending)
      if (p.id == id) return std::optional(p);
    return std::optional<NotificationService::Pending>();
  };
  const auto over = reminderIdFor("over");
  // An overdue contract is reminded twice a day, and the evening entry uses the morning's id plus
  // 10000 so that neither replaces the other.
  ASSERT_TRUE(find(over) && find(over + 10000));
  EXPECT_EQ(find(over)->at, DateTime::local(2026, 3, 10, 9, 0));
  EXPECT_EQ(find(over + 10000)->at, DateTime::local(2026, 3, 10, 21, 0));
  EXPECT_EQ(find(over)->body, "Payment from Nameover is 10 day(s) overdue.");
  EXPECT_EQ(find(over)->payload, R"({"viewType":"overdue"})");
  EXPECT_EQ(find(reminderIdFor("soon"))->body, "A payment from Namesoon is due in 2 day(s).");
  // Started on 13 January with two months paid, one of them from the unset value, it is next due
  // on 13 March, three days ahead.
  EXPECT_EQ(find(reminderIdFor("three"))->title, "Payment Due Soon");
  EXPECT_FALSE(find(reminderIdFor("four")));
  // Due at 23:30 but still today's, and worded for a tenant who could not be found.
  EXPECT_EQ(find(reminderIdFor("today"))->body, "Payment from A tenant is due today.");
  EXPECT_EQ(find(reminderIdFor("today"))->payload, R"({"viewType":"dueToday"})");
  EXPECT_TRUE(r.lines.contains("[SCHEDULED] Overdue Notification for Nameover: Overdue by 10 day(s)"));
  EXPECT_EQ(r.lines.last(), "--- Processed a total of 4 notifications. ---");

  // The timers show each at its time, never before.
  r.clock->set(DateTime::local(2026, 3, 10, 8, 59));
  r.service->fireDue();
  EXPECT_TRUE(r.notifier->shown.empty());
  r.clock->set(DateTime::local(2026, 3, 10, 9, 0));
  r.service->fireDue();
  // At 09:00 exactly the four morning reminders are shown; the overdue one's evening entry keeps
  // waiting for 21:00.
  EXPECT_EQ(r.notifier->shown.size(), 4u);
}

TEST(RentReminders, TheTimerWaitsForTheSoonestAlsoWhenOneIsReplaced) {
  Reminders r(DateTime::local(2026, 3, 10, 6, 0));
  // The service reports its armed time in milliseconds since the epoch, so the expected hours are
  // converted the same way.
  auto ms = [](int hour) { return DateTime::local(2026, 3, 10, hour, 0).millisecondsSinceEpoch(); };
  // Scheduled out of order, at 12, 8 and 10, so the first or the last one added would be a wrong
  // answer for the soonest.
  ASSERT_TRUE(r.service->scheduleReminder(1, "a", "a", DateTime::local(2026, 3, 10, 12, 0), "overdue"));
  ASSERT_TRUE(r.service->scheduleReminder(2, "b", "b", DateTime::local(2026, 3, 10, 8, 0), "overdue"));
  ASSERT_TRUE(r.service->scheduleReminder(3, "c", "c", DateTime::local(2026, 3, 10, 10, 0), "overdue"));
  EXPECT_EQ(r.service->armedFor(), ms(8));
  // The same id replaces its entry. Comparing the new time with the armed one alone would leave
  // the timer at 08:00, where nothing is due any more; all entries have to be looked at again to
  // find 10:00.
  ASSERT_TRUE(r.service->scheduleReminder(2, "b", "b", DateTime::local(2026, 3, 10, 20, 0), "overdue"));
  EXPECT_EQ(r.service->armedFor(), ms(10)) << "the soonest moved later";
  r.service->cancelAll();
  // With nothing pending no timer may stay armed.
  EXPECT_EQ(r.service->armedFor(), std::nullopt);
}

TEST(RentReminders, LateRunsSkipPastTimesAndCountOnlyWhatWasScheduled) {
  Reminders r(DateTime::local(2026, 3, 10, 10, 0));
  const auto ledger =
      ledgerOf({{"over", DateTime::local(2026, 3, 5), {}}, {"today", DateTime::local(2026, 3, 10), {}}});
  EXPECT_EQ(r.run(ledger, false), 1);  // the due-today reminder at 09:00 has passed
  const auto pending = r.service->pending();
  // One reminder was counted, yet two entries wait, both in the evening: the run began at 10:00,
  // after the morning hour.
  ASSERT_EQ(pending.size(), 2u);
  for (const auto& p : pending) EXPECT_EQ(p.at, DateTime::local(2026, 3, 10, 21, 0));
  EXPECT_TRUE(r.lines.filter("Skipped notification: Payment Due Today").size() == 1);
}

TEST(RentReminders, ImmediateShowsAtOnceWithoutPayloadAndAMissingServiceIsSaidOnce) {
  Reminders r(DateTime::local(2026, 3, 10, 10, 0));
  const auto ledger =
      ledgerOf({{"over", DateTime::local(2026, 3, 5), {}}, {"today", DateTime::local(2026, 3, 10), {}}});
  // The hour does not matter to an immediate run: the due-today reminder that a scheduled run
  // would skip at 10:00 is shown here.
  EXPECT_EQ(r.run(ledger, true), 2);
  ASSERT_EQ(r.notifier->shown.size(), 2u);
  EXPECT_EQ(r.notifier->shown[0].title, "Overdue Payment!");
  // The payload is absent, unlike that of a scheduled reminder, which carries its view type.
  EXPECT_FALSE(r.notifier->shown[0].payload);
  r.service->cancelAll();  // shown ones are taken down too
  // Nothing was pending, so both closes come from reminders already on screen.
  EXPECT_EQ(r.notifier->closed.size(), 2u);

  r.notifier->answers = false;
  r.lines.clear();
  // A reminder that the notifier refuses is not counted, and the two refusals produce a single log
  // line instead of one each.
  EXPECT_EQ(r.run(ledger, true), 0);
  EXPECT_EQ(r.lines.filter("No notification service answered").size(), 1);
}

TEST(RentReminders, RepositoryFollowsTheSwitchAndCancelsBeforeScheduling) {
  Reminders r(DateTime::local(2026, 3, 10, 8, 0));
  const auto ledger = ledgerOf({{"soon", DateTime::local(2026, 3, 12), {}}});
  // The repository's callbacks read these two by reference, so changing them between runs changes
  // what the next run meets. They are declared before it and outlive it.
  Result<bool> enabled = true;
  bool ledgerFails = false;
  ReminderRepositoryImpl repo(
      r.service,
      [&]() -> QCoro::Task<Result<LedgerData>> {
        if (ledgerFails) co_return Failure::network("down");
        co_return ledger;
      },
      [&] { return enabled; }, r.clock, [&](const QString& l) { r.lines << l; });
  EXPECT_TRUE(runTask(repo.scheduleReminders(false)));
  EXPECT_EQ(r.service->pending().size(), 1u);

  enabled = false;  // scheduled reminders stay; an immediate run still shows
  // A switched-off setting is a success, not a failure, and it is checked before anything is
  // cancelled, which is why the earlier reminder is still pending.
  EXPECT_TRUE(runTask(repo.scheduleReminders(false)));
  EXPECT_TRUE(r.lines.contains("Notifications are disabled in settings - skipping scheduling"));
  EXPECT_EQ(r.service->pending().size(), 1u);
  EXPECT_TRUE(runTask(repo.scheduleReminders(true)));
  EXPECT_EQ(r.notifier->shown.size(), 1u);

  // A setting that cannot be read counts as on, so this run goes past the switch and fails only at
  // the ledger.
  enabled = Failure::cache("unreadable");
  ledgerFails = true;
  EXPECT_FALSE(runTask(repo.scheduleReminders(false)));
  EXPECT_TRUE(r.lines.contains("Could not check notification settings: unreadable - proceeding with scheduling"));
  EXPECT_TRUE(r.lines.contains("Failed to get ledger data: NetworkFailure"));
  // Old reminders go before the ledger is read. After a failed read none are left, rather than
  // some that may no longer be true.
  EXPECT_TRUE(r.service->pending().empty());  // cancelled first
}

TEST(RentReminders, APaymentDecidesItsContractAgainAndLeavesTheOthersReminders) {
  Reminders r(DateTime::local(2026, 3, 10, 8, 0));
  auto ledger = ledgerOf({{"over", DateTime::local(2026, 2, 28), {}}, {"soon", DateTime::local(2026, 3, 12), {}},
                          {"last", DateTime::local(2026, 3, 11), {}}});
  bool rowsFail = false;
  // Counts the reads of the whole ledger, which tells a partial run from a full one even where
  // both leave the same reminders.
  int wholeReads = 0;
  ReminderRepositoryImpl repo(
      r.service,
      [&]() -> QCoro::Task<Result<LedgerData>> {
        ++wholeReads;
        LedgerData copy = ledger;  // never the test's own: a returned capture may be moved from
        co_return copy;
      },
      [] { return Result<bool>(true); }, r.clock, [&](const QString& l) { r.lines << l; },
      [&](LedgerKeys keys) -> QCoro::Task<Result<LedgerData>> {
        if (rowsFail) co_return Failure::cache("unreadable");
        LedgerData rows;
        for (const auto& c : ledger.contracts)
          if (keys.contracts.count(*c.contractId)) rows.contracts.push_back(c);
        for (const auto& a : ledger.agreements)
          if (keys.contracts.count(*a.contractId)) rows.agreements.push_back(a);
        for (const auto& p : ledger.payments)
          if (keys.agreements.count(*p.agreementId)) rows.payments.push_back(p);
        for (const auto& t : ledger.tenants)
          if (keys.tenants.count(*t.tenantId)) rows.tenants.push_back(t);
        co_return rows;
      });
  ASSERT_TRUE(runTask(repo.scheduleReminders(false)));
  // Two for the overdue contract, morning and evening, and one each for the other two.
  ASSERT_EQ(r.service->pending().size(), 4u);
  // Puts a reminder of an untouched contract on screen, so the closes below can show whether the
  // partial run leaves it there.
  ASSERT_TRUE(r.service->showReminderNow(reminderIdFor("soon"), "Payment Due Soon", "shown earlier"));

  // "over" is paid a month: due on 28 March now, so nothing; "soon" keeps its reminder and its shown one.
  PaymentModel paid;
  paid.agreementId = "a-over";
  paid.actualPayedDate = DateTime::local(2026, 3, 10);
  paid.paidForCycle = 1;
  ledger.payments.push_back(paid);
  // All three kinds of id are given, since the contract's agreement, payments and tenant are read
  // again with it.
  ChangedIds ids;
  ids.contracts = {"over"};
  ids.agreements = {"a-over"};
  ids.tenants = {"t-over"};
  // Forget the closes of the first run, so that the list holds just those of the partial one.
  r.notifier->closed.clear();
  ASSERT_TRUE(runTask(repo.rescheduleContracts(ids)));
  EXPECT_EQ(wholeReads, 1);
  const auto partial = r.service->pending();
  EXPECT_EQ(partial.size(), 2u);
  // Both ids of the contract are cleared, morning then evening, and the id of "soon" is not among
  // them.
  EXPECT_EQ(r.notifier->closed, (std::vector<std::int32_t>{reminderIdFor("over"), reminderIdFor("over") + 10000}));
  // A second, independent service at the same time runs the whole changed ledger. Equal pending
  // lists mean that the partial run took no shortcut in its decision.
  Reminders fresh(DateTime::local(2026, 3, 10, 8, 0));
  EXPECT_EQ(fresh.run(ledger, false), 2);
  EXPECT_EQ(partial, fresh.service->pending()) << "as a whole run decides them";

  // Rows that cannot be read alone: the whole ledger decides.
  rowsFail = true;
  ASSERT_TRUE(runTask(repo.rescheduleContracts(ids)));
  // The fallback costs one more full read and still succeeds, with the same reminders as before.
  EXPECT_EQ(wholeReads, 2);
  EXPECT_EQ(r.service->pending(), fresh.service->pending());
}

TEST(NotificationEventHandler, LoginSchedulesLogoutCancelsAndAFailureIsSaid) {
  auto bus = std::make_shared<EventBus>();
  QStringList lines;
  int schedules = 0, cancels = 0;
  bool fail = false;
  // Scheduling is a coroutine and cancelling a plain call, so both callbacks only count; the flag
  // decides how the next scheduling ends.
  NotificationEventHandler handler(
      [&]() -> QCoro::Task<VoidResult> {
        ++schedules;
        if (fail) co_return Failure::server("no ledger");
        co_return VoidResult{};
      },
      [&] {
        ++cancels;
        return VoidResult{};
      },
      bus, [&](const QString& l) { lines << l; });
  // Has to come before the first event is published, or the handler would not be listening.
  handler.start();
  const auto at = DateTime::local(2026, 3, 10);
  bus->publishNew<UserLoggedInEvent>("u1", at);
  // The handler's work is finished by the event loop, so the counters are read only after it has
  // drained.
  drainEvents();
  EXPECT_EQ(schedules, 1);
  EXPECT_TRUE(lines.contains("NotificationEventHandler: Notifications scheduled successfully"));
  fail = true;
  bus->publishNew<UserLoggedInEvent>("u1", at);
  drainEvents();
  EXPECT_TRUE(lines.contains("NotificationEventHandler: Failed to schedule notifications: no ledger"));
  bus->publishNew<SessionRefreshedEvent>(at);
  bus->publishNew<UserLoggedOutEvent>(at);
  drainEvents();
  // Two logins and one session refresh: a refreshed session schedules as well. The logout adds no
  // scheduling, just the one cancel.
  EXPECT_EQ(schedules, 3);
  EXPECT_EQ(cancels, 1);
}

TEST(NotificationTaps, PayloadsAreNamedOrRefused) {
  struct Case {
    std::optional<QString> payload;
    const char* line;
  };
  // An object without a view type is an unknown structure, while a view type that is not one of
  // the known names is a parsing error, the same as text that is not JSON.
  const Case cases[] = {{QString(R"({"viewType":"dueSoon"})"), "Notification view type: dueSoon"},
                        {QString(R"({"other":1})"), "Unknown payload structure: {\"other\":1}"},
                        {QString(R"({"viewType":"weekly"})"), "Error parsing notification payload"},
                        {QString("not json"), "Error parsing notification payload"},
                        {std::nullopt, "Notification tapped: "}};
  for (const auto& c : cases) {
    QStringList lines;
    handleNotificationTap(c.payload, [&](const QString& l) { lines << l; });
    // Just the beginning is compared, because an error line may go on with details. The last line
    // is taken, so a tap without a payload must log nothing after the tap itself.
    EXPECT_TRUE(lines.last().startsWith(c.line)) << lines.join(" | ").toStdString();
  }
  // The id has to be the same for a contract in each run, since replacing and cancelling find a
  // reminder by it alone.
  EXPECT_GE(reminderIdFor("x"), 0);
  EXPECT_EQ(reminderIdFor("contract-1"), reminderIdFor("contract-1"));
}

}  // namespace
}  // namespace tenvora::test

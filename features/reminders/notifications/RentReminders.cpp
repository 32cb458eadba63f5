/*
 * Works out from the ledger which contracts need a reminder and passes them to the
 * NotificationService. buildRentReminders holds the decision and runs without suspending;
 * ReminderRepositoryImpl wraps it with the settings switch, the asynchronous ledger read and the
 * removal of older reminders. A full run cancels everything and starts anew, while
 * rescheduleContracts replaces the reminders of the given contracts and falls back to a full run
 * when it cannot read their rows.
 */
#include "features/reminders/notifications/RentReminders.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DueDay.h"
#include "core/foundation/MonthCounts.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {

namespace {

void logDecision(const ConsoleLine& console, bool immediate, const QString& kind, const QString& name,
                 const QString& detail) {
  console(QString(immediate ? "[IMMEDIATE]" : "[SCHEDULED]") + " " + kind + " for " + name + ": " + detail);
}

}  // namespace

// Payments are summed per agreement and agreements gathered per contract; the paid months added to
// the contract's start give the next due day, and its distance from today picks the reminder.
// Contracts that have ended, have no id or have no agreement are passed over. The maps hold
// pointers into `ledger`, which must stay unchanged during the call.
int buildRentReminders(const LedgerData& ledger, bool immediate, NotificationService& service, const Clock& clock,
                       const ConsoleLine& console) {
  const DateTime now = clock.now();
  const DateTime today = calendarDayOf(now);
  std::unordered_map<std::string, std::vector<const AgreementModel*>> agreementsByContract;
  for (const auto& a : ledger.agreements)
    if (a.contractId) agreementsByContract[*a.contractId].push_back(&a);
  std::unordered_map<std::string, std::int64_t> monthsByAgreement;
  for (const auto& p : ledger.payments)
    if (p.agreementId && p.actualPayedDate) {
      // A first payment creates the entry with 0, so the sum starts from there.
      auto& paid = monthsByAgreement[*p.agreementId];
      paid = plusPaidMonths(paid, p);
    }
  std::unordered_map<std::string, const TenantModel*> tenants;
  for (const auto& t : ledger.tenants)
    if (t.tenantId) tenants.emplace(*t.tenantId, &t);  // the first of an id wins

  int count = 0;
  for (const auto& c : ledger.contracts) {
    if (c.contractEndedOn || !c.contractId) continue;
    auto agreements = agreementsByContract.find(*c.contractId);
    if (agreements == agreementsByContract.end()) continue;
    std::int64_t paid = 0;
    std::unordered_set<std::string> seen;
    // An agreement that appears twice in the ledger has its months counted once. Agreements
    // without payments add 0.
    for (const AgreementModel* a : agreements->second)
      if (a->agreementId && seen.insert(*a->agreementId).second) paid += monthsByAgreement[*a->agreementId];
    // A contract started on 15 January with three months paid is next due on 15 April.
    const DateTime due = calendarDayOf(addMonths(c.contractStartDate, monthIndex(paid)));
    // Calendar days, so a clock change never turns tomorrow into today.
    const int days = static_cast<int>(daysUntilDue(due, today));
    const DueStanding standing = dueStandingOfDays(days);
    auto tenant = c.tenantId ? tenants.find(*c.tenantId) : tenants.end();
    // Without a tenant id or a matching row the reminder is still made, under a general name.
    const QString name =
        tenant != tenants.end() ? QString::fromStdString(tenant->second->tenantFirstName) : QString("A tenant");
    // The same contract gives the same id on every run, which lets rescheduleContracts find and
    // cancel its reminders later.
    const std::int32_t id = reminderIdFor(*c.contractId);
    bool handled = false;
    if (standing == DueStanding::overdue) {
      // The day count is negative here, so -2 is written as 2 day(s) overdue.
      const QString body = "Payment from " + name + " is " + QString::number(-days) + " day(s) overdue.";
      logDecision(console, immediate, "Overdue Notification", name, "Overdue by " + QString::number(-days) + " day(s)");
      handled = immediate ? service.showReminderNow(id, "Overdue Payment!", body)
                          : service.scheduleOverdueReminders(id, body);
    } else if (standing == DueStanding::dueToday) {
      const QString body = "Payment from " + name + " is due today.";
      logDecision(console, immediate, "Due Today Notification", name, "Due Today");
      // Scheduled for nine today. When that has passed, scheduleReminder refuses it and the
      // contract is not counted.
      handled = immediate ? service.showReminderNow(id, "Payment Due Today", body)
                          : service.scheduleReminder(id, "Payment Due Today", body,
                                                     DateTime::local(today.year(), today.month(), today.day(), 9),
                                                     "dueToday");
    } else if (standing == DueStanding::dueSoon) {
      const QString body = "A payment from " + name + " is due in " + QString::number(days) + " day(s).";
      logDecision(console, immediate, "Due Soon Notification", name, "Due in " + QString::number(days) + " day(s)");
      handled = immediate ? service.showReminderNow(id, "Payment Due Soon", body)
                          : service.scheduleReminder(id, "Payment Due Soon", body,
                                                     DateTime::local(today.year(), today.month(), today.day(), 9),
                                                     "dueSoon");
    }
    // Counts contracts, not notifications: an overdue one scheduled for morning and evening adds
    // 1.
    if (handled) ++count;
  }
  console("--- Processed a total of " + QString::number(count) + " notifications. ---");
  return count;
}

ReminderRepositoryImpl::ReminderRepositoryImpl(std::shared_ptr<NotificationService> service, LedgerSource ledger,
                                               NotificationsEnabled enabled, std::shared_ptr<Clock> clock,
                                               ConsoleLine console, LedgerRowsSource rows)
    : service_(std::move(service)),
      ledger_(std::move(ledger)),
      rows_(std::move(rows)),
      enabled_(std::move(enabled)),
      clock_(std::move(clock)),
      console_(std::move(console)) {}

VoidResult ReminderRepositoryImpl::initialize() {
  if (service_->initialize()) return {};
  return Failure::server("no notification service");
}

VoidResult ReminderRepositoryImpl::cancelAll() {
  service_->cancelAll();
  return {};
}

QCoro::Task<VoidResult> ReminderRepositoryImpl::rescheduleContracts(ChangedIds ids) {
  // Without a source for single rows, or without any contract named, the whole ledger is decided
  // again.
  if (!rows_ || ids.contracts.empty()) co_return co_await scheduleReminders(false);
  if (enabled_) {
    const Result<bool> on = enabled_();
    // Only a switch that was read as off stops here; one that cannot be read counts as on, as in
    // scheduleReminders.
    if (on && !on.value()) co_return VoidResult{};
  }
  // A named local: g++ 12 destroys a braced temporary of a co_await expression twice.
  LedgerKeys keys{ids.contracts, std::move(ids.agreements), std::move(ids.tenants)};
  // The keys got ids.contracts as a copy, not moved, because the loop below still walks it.
  const Result<LedgerData> rows = co_await rows_(std::move(keys));
  if (!rows) co_return co_await scheduleReminders(false);
  // Cancelled only once the rows are there, and with no suspension before the rebuild. A contract
  // that is now paid up gets no new reminder, so its old one has to go here.
  for (const auto& contractId : ids.contracts) {
    const std::int32_t id = reminderIdFor(contractId);
    service_->cancel(id);
    service_->cancel(id + 10000);  // the evening one of an overdue payment
  }
  buildRentReminders(rows.value(), false, *service_, *clock_, console_);
  co_return VoidResult{};
}

QCoro::Task<VoidResult> ReminderRepositoryImpl::scheduleReminders(bool immediate) {
  // The switch governs background scheduling only; immediate mode does not ask it.
  if (!immediate && enabled_) {
    const Result<bool> on = enabled_();
    if (on && !on.value()) {
      console_("Notifications are disabled in settings - skipping scheduling");
      co_return VoidResult{};
    }
    if (!on)
      console_("Could not check notification settings: " + QString::fromStdString(on.failure().message) +
               " - proceeding with scheduling");
  }
  if (immediate) {
    console_("--- Running in IMMEDIATE DISPLAY mode ---");
  } else {
    console_("--- Running in BACKGROUND SCHEDULE mode ---");
    // Contracts paid or ended since the last run get nothing new below, so their old reminders
    // would stay without this.
    service_->cancelAll();
  }
  const Result<LedgerData> ledger = co_await ledger_();
  if (!ledger) {
    console_("Failed to get ledger data: " + QString::fromUtf8(ledger.failure().kindName().data(),
                                                                 static_cast<int>(ledger.failure().kindName().size())));
    co_return ledger.failure();
  }
  buildRentReminders(ledger.value(), immediate, *service_, *clock_, console_);
  co_return VoidResult{};
}

}  // namespace tenvora

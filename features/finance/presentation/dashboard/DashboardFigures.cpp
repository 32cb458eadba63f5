/*
 * Keeps the dashboard's figures as sums per calendar month, into which payments, logs and due
 * entries are counted with sign 1 and taken out again with sign -1. build fills everything afresh,
 * update and updateLogs move the shares of what changed, and totals and chart read the sums
 * without altering them. The month keys belong to the calendar that was active at build, so after
 * a calendar switch update refuses and build has to run again.
 */
#include "features/finance/presentation/dashboard/DashboardFigures.h"

#include <algorithm>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DueDay.h"

namespace tenvora {

// Looks the month up without creating it; a month with no records is zero.
double DashboardFigures::Sums::at(int key) const {
  const auto it = byMonth.find(key);
  return it == byMonth.end() ? 0.0 : it->second.value();
}

// A removal must be given the same date and amount as the addition it undoes, so callers pass the
// old row with -1 and the new row with 1.
void DashboardFigures::countPayment(const PaymentModel& p, int sign) {
  if (!p.actualPayedDate) return;
  const int key = calendarMonthKey(*p.actualPayedDate, ethiopian_);
  const double amount = p.paidAmount.value_or(0.0);
  sign > 0 ? collected_.add(key, amount) : collected_.remove(key, amount);
}

// The resolution date wins: a log created in one month and resolved in the next is counted in the
// second, as resolved.
DashboardFigures::CountedLog DashboardFigures::countedOf(const PropertyLog& log) const {
  CountedLog c{.amount = log.amount.value_or(0.0)};
  if (log.resolvedAt) {
    c.resolved = c.dated = true;
    c.monthKey = calendarMonthKey(*log.resolvedAt, ethiopian_);
  } else if (log.createdAt) {
    c.dated = true;
    c.monthKey = calendarMonthKey(*log.createdAt, ethiopian_);
  }
  return c;
}

void DashboardFigures::countLog(const CountedLog& log, int sign) {
  // Resolved logs leave here, so unresolvedCount_ never includes them.
  if (log.resolved) {
    sign > 0 ? resolved_.add(log.monthKey, log.amount) : resolved_.remove(log.monthKey, log.amount);
    return;
  }
  unresolvedCount_ += sign;
  if (!log.dated) return;
  sign > 0 ? unresolved_.add(log.monthKey, log.amount) : unresolved_.remove(log.monthKey, log.amount);
}

void DashboardFigures::countDue(const DueSchedule::Slot& slot, double amount, int sign) {
  sign > 0 ? expected_.add(slot.monthKey, amount) : expected_.remove(slot.monthKey, amount);
  // A day whose count falls to zero is erased, so the map holds only days that still have entries
  // due.
  if ((dueDays_[slot.day] += sign) == 0) dueDays_.erase(slot.day);
}

void DashboardFigures::build(const LedgerLoaded& ledger, ExpenseLogs logs) {
  *this = {};
  // Must be set before anything is counted, because countPayment and countedOf take their month
  // keys from it.
  ethiopian_ = ethiopianCalendarEnabled();
  data_ = ledger.data;
  revision_ = ledger.revision;
  static const std::vector<PaymentModel> kNone;
  // Both choices are const vectors that outlive this call, so the reference binds without copying
  // the payments; without ledger data the list is empty.
  const auto& payments = data_ ? data_->payments : kNone;
  schedule_ = DueSchedule::build(ledger.occupancy, payments);
  // Slots and entries run in parallel: the same index gives an entry's month and day, and its
  // amount.
  for (std::size_t i = 0; i < schedule_.entries().size(); ++i)
    countDue(schedule_.slots()[i], schedule_.entries()[i].amount, 1);
  for (const auto& p : payments) countPayment(p, 1);
  for (const auto* list : {&logs.resolved, &logs.unresolved})
    for (const auto& log : *list) {
      const CountedLog counted = countedOf(log);
      countLog(counted, 1);
      // A log without an id is never replaced: its share stays in the sums.
      if (log.logId) logs_.emplace(*log.logId, counted);
    }
  built_ = true;
}

bool DashboardFigures::holds(const LedgerLoaded& ledger) const {
  // Compares the data pointer, not the rows, so equal rows loaded again do not count as held.
  return built_ && revision_ == ledger.revision && data_ == ledger.data && ethiopian_ == ethiopianCalendarEnabled();
}

// Takes one of two ways: the same rows read again, or a patch on the revision held. Every refusal
// comes before the first change, so a caller that gets false still has the old figures intact.
bool DashboardFigures::update(const LedgerLoaded& next) {
  if (!built_ || !data_ || !next.data || next.propertyId || ethiopian_ != ethiopianCalendarEnabled()) return false;
  // The same rows read again (a page's fetch, a new unit list): the payments' and the logs' sums stand, and only
  // what is due, which the units also decide, is worked out again.
  if (next.patchedFrom == 0 && (next.data == data_ || *next.data == *data_)) {
    // The schedule is built anew, so its old shares are dropped whole instead of being taken out
    // one by one.
    expected_ = {};
    dueDays_.clear();
    schedule_ = DueSchedule::build(next.occupancy, next.data->payments);
    for (std::size_t i = 0; i < schedule_.entries().size(); ++i)
      countDue(schedule_.slots()[i], schedule_.entries()[i].amount, 1);
    data_ = next.data;
    revision_ = next.revision;
    return true;
  }
  // A patch applies only to the revision it started from: with 7 held, a patch from 7 is taken and
  // one from 6 is refused.
  if (next.patchedFrom == 0 || next.patchedFrom != revision_ || !schedule_.canUpdate(next.occupancy)) return false;
  const auto& touched = next.touchedContracts;
  // The payments the patch may have changed: those of the touched contracts' agreements, before and after.
  std::set<std::string> agreements = next.touchedAgreements;
  // Payments are matched by agreement id, so the touched contracts are first turned into agreement
  // ids. Reading the old data too finds agreements that the patch removed.
  for (const auto* d : {data_.get(), next.data.get()})
    for (const auto& a : d->agreements)
      if (a.contractId && a.agreementId && touched.count(*a.contractId)) agreements.insert(*a.agreementId);
  auto owned = [&](const PaymentModel& p) { return p.agreementId && agreements.count(*p.agreementId); };
  // The old rows must come out while data_ still points at them. A payment changed from 300 to 500
  // loses 300 here and gains 500 below; an unchanged one cancels out.
  for (const auto& p : data_->payments)
    if (owned(p)) countPayment(p, -1);
  for (const auto& p : next.data->payments)
    if (owned(p)) countPayment(p, 1);

  DueSchedule::Delta delta;
  // delta.removed carries its own slots and amounts, while delta.added holds indexes into the
  // updated schedule, so both loops have to follow this call.
  schedule_.update(next.occupancy, next.data->payments, touched, &delta);
  for (const auto& [slot, amount] : delta.removed) countDue(slot, amount, -1);
  for (std::size_t i : delta.added) countDue(schedule_.slots()[i], schedule_.entries()[i].amount, 1);
  data_ = next.data;
  revision_ = next.revision;
  return true;
}

// Takes out the old share of each id, then counts what `current` holds for it. An id that is
// missing from `current`, such as a deleted log, simply loses its share.
void DashboardFigures::updateLogs(const std::set<std::string>& ids, const std::vector<PropertyLog>& current) {
  if (!built_) return;
  for (const auto& id : ids) {
    // One id may have several shares, so the whole range is undone, and erased only after it has
    // been read.
    const auto [from, to] = logs_.equal_range(id);
    for (auto it = from; it != to; ++it) countLog(it->second, -1);
    logs_.erase(from, to);
  }
  for (const auto& log : current) {
    // A log whose id was not asked for must be skipped: its old share is still in the sums and it
    // would count twice.
    if (!log.logId || !ids.count(*log.logId) || log.logType != std::optional<std::string>("expense")) continue;
    const CountedLog counted = countedOf(log);
    countLog(counted, 1);
    logs_.emplace(*log.logId, counted);
  }
}

DashboardTotals DashboardFigures::totals(const std::vector<PropertyModel>& properties, const LedgerLoaded& ledger,
                                         const DateTime& month, std::optional<int> totalRooms,
                                         const DateTime& today) const {
  DashboardTotals t;
  const RoomOccupancyCounts rooms = classifyRooms(properties, ledger, totalRooms);
  t.leasedRooms = rooms.leased;
  t.pendingRooms = rooms.pending;
  t.vacantRooms = rooms.vacant;
  const int key = calendarMonthKey(month, ethiopian_);
  t.expectedThisMonth = expected_.at(key);
  t.collectedThisMonth = collected_.at(key);
  t.expensesThisMonth = resolved_.at(key);
  t.unresolvedExpenseTotal = unresolved_.at(key);
  // Covers unresolved logs of all months, unlike the amount above, which is for the chosen month
  // alone.
  t.unresolvedExpenseCount = unresolvedCount_;
  const std::int64_t day = wallDayNumber(today);
  // The days come in ascending order, so the first one that is `later` ends the loop. With today
  // at 100, day 98 is judged by -2.
  for (const auto& [due, count] : dueDays_) {
    const DueStanding standing = dueStandingOfDays(due - day);
    if (standing == DueStanding::later) break;
    (standing == DueStanding::overdue    ? t.overdueCount
     : standing == DueStanding::dueToday ? t.dueTodayCount
                                         : t.dueSoonCount) += count;
  }
  return t;
}

// Keys are made from `year` and the position, not from the dates in `months`, so the list has to
// begin with month 1 and run in order.
ChartSeries DashboardFigures::chart(const std::vector<DateTime>& months, int year) const {
  const std::size_t n = months.size();
  ChartSeries s;
  s.months = months;
  s.collectedData.assign(n, 0.0);
  s.outstandingData.assign(n, 0.0);
  s.resolvedExpenseData.assign(n, 0.0);
  s.unresolvedData.assign(n, 0.0);
  s.unresolvedMonthly.assign(n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    const int key = calendarMonthKey(year, int(k) + 1);
    s.collectedData[k] = collected_.at(key);
    s.outstandingData[k] = expected_.at(key);
    s.resolvedExpenseData[k] = resolved_.at(key);
    // The first month is skipped because its value is set below from a longer range.
    if (k > 0) s.unresolvedMonthly[k] = unresolved_.at(key);
  }
  // The first month also counts the unresolved expenses created before the year.
  if (n > 0) {
    // Adds up the exact sums of all keys up to month 1 and takes the value once at the end, so no
    // rounded figures are added together.
    ExactSum first;
    const int key = calendarMonthKey(year, 1);
    for (auto it = unresolved_.byMonth.begin(); it != unresolved_.byMonth.end() && it->first <= key; ++it)
      first.add(it->second);
    s.unresolvedMonthly[0] = first.value();
  }
  finishChartSeries(s);
  return s;
}

}  // namespace tenvora

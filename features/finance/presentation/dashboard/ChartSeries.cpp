#include "features/finance/presentation/dashboard/ChartSeries.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/EthiopianDate.h"
#include "core/calendar/PeriodTexts.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {
namespace {

// The month of the year (0-based) a date falls in, or -1 outside `year`.
int monthIndexIn(const DateTime& date, int year) {
  if (ethiopianCalendarEnabled()) {
    const EthiopianDate e = toEthiopianDate(date);
    return e.year == year ? e.month - 1 : -1;
  }
  return date.year() == year ? date.month() - 1 : -1;
}

double sum(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return s;
}

QString amountText(double amount, int decimals) {
  if (amount >= 1'000'000) return QString::number(amount / 1'000'000, 'f', decimals) + 'M';
  if (amount >= 1'000) return QString::number(amount / 1'000, 'f', decimals) + 'K';
  return QString::number(amount, 'f', 0);
}

}  // namespace

std::vector<DateTime> calendarMonthsOf(int year) {
  std::vector<DateTime> out;
  for (int m = 1; m <= monthsInCalendarYear(); ++m) out.push_back(firstDayOfCalendarMonth(year, m));
  return out;
}

double chartAxisTop(const ChartSeries& s) {
  double top = 0.0;
  for (const auto* list : {&s.collectedData, &s.outstandingData, &s.resolvedExpenseData, &s.unresolvedData})
    for (double v : *list)
      if (std::isfinite(v)) top = std::max(top, v);
  return top > 0.0 ? 1.2 * top : 100.0;
}

ChartSeries buildChartSeries(const std::vector<DueEntry>& dueEntries, const LedgerLoaded& ledger,
                             const std::vector<DateTime>& months, int year, const ExpenseLogs& logs) {
  const std::size_t n = months.size();
  ChartSeries s;
  s.months = months;
  s.collectedData.assign(n, 0.0);
  s.outstandingData.assign(n, 0.0);
  s.resolvedExpenseData.assign(n, 0.0);
  s.unresolvedData.assign(n, 0.0);
  s.unresolvedMonthly.assign(n, 0.0);
  // Each record is placed in its month once; the month list is the months of `year`.
  auto place = [&](std::vector<double>& into, const DateTime& date, double amount) {
    const int k = monthIndexIn(date, year);
    if (k >= 0 && std::size_t(k) < n) into[std::size_t(k)] += amount;
  };
  for (const auto& e : dueEntries) place(s.outstandingData, e.dueDate, e.amount);
  if (ledger.data)
    for (const auto& p : ledger.payments())
      if (p.actualPayedDate) place(s.collectedData, *p.actualPayedDate, p.paidAmount.value_or(0.0));
  for (const auto& log : logs.resolved)
    if (log.resolvedAt) place(s.resolvedExpenseData, *log.resolvedAt, log.amount.value_or(0.0));

  // Last day of each month: the next month's first day (or next year's) less one day.
  std::vector<DateTime> lastDays;
  for (std::size_t k = 0; k < n; ++k) {
    const DateTime next = k + 1 < n ? months[k + 1] : firstDayOfCalendarMonth(year + 1, 1);
    lastDays.push_back(next.addDays(-1));
  }
  for (const auto& log : logs.unresolved) {
    if (!log.createdAt) continue;
    // The first month whose last day is on or after the creation day; it counts from there on.
    const auto it = std::find_if(lastDays.begin(), lastDays.end(),
                                 [&](const DateTime& last) { return wholeDaysBetween(*log.createdAt, last) >= 0; });
    if (it != lastDays.end()) s.unresolvedMonthly[std::size_t(it - lastDays.begin())] += log.amount.value_or(0.0);
  }
  double running = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    running += s.unresolvedMonthly[k];
    s.unresolvedData[k] = running;
  }
  s.totalCollected = sum(s.collectedData);
  s.totalOutstanding = sum(s.outstandingData);
  s.totalResolvedExpenses = sum(s.resolvedExpenseData);
  s.totalUnresolvedValue = n ? s.unresolvedData.back() : 0.0;
  s.maxValue = chartAxisTop(s);
  return s;
}

ChartSeries ChartSeries::converted(double rate) const {
  ChartSeries c = *this;
  for (auto* list : {&c.collectedData, &c.outstandingData, &c.resolvedExpenseData, &c.unresolvedData,
                     &c.unresolvedMonthly})
    for (double& v : *list) v *= rate;
  for (double* v : {&c.totalCollected, &c.totalOutstanding, &c.totalResolvedExpenses, &c.totalUnresolvedValue})
    *v *= rate;
  c.maxValue = chartAxisTop(c);
  return c;
}

QString compactAmountText(double amount) { return amountText(amount, 0); }
QString tooltipAmountText(double amount) { return amountText(amount, 1); }

}  // namespace tenvora

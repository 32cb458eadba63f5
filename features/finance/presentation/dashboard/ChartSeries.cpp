/*
 * Turns due entries, payments and expense logs into the monthly points of one calendar year's
 * chart, and amounts into short text. buildChartSeries gathers the records into one sum per month,
 * then hands the monthly values to finishChartSeries, which derives the running unresolved line,
 * the totals and the axis top. A finished series can be scaled by a rate, which works the axis top
 * out again from the scaled values.
 */
#include "features/finance/presentation/dashboard/ChartSeries.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/EthiopianDate.h"
#include "core/foundation/ExactSum.h"
#include "core/calendar/PeriodTexts.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/reminders/domain/DueSchedule.h"

namespace tenvora {
namespace {

double sum(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return s;
}

// The million is tested first, since such an amount also passes the thousand test. With one
// decimal 2'400'000 gives 2.4M and 1'500 gives 1.5K; below a thousand `decimals` is ignored.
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
  // unresolvedMonthly is left out: the chart's unresolved values are the running ones. NaN and
  // infinity are skipped, so one bad value cannot set the scale.
  for (const auto* list : {&s.collectedData, &s.outstandingData, &s.resolvedExpenseData, &s.unresolvedData})
    for (double v : *list)
      if (std::isfinite(v)) top = std::max(top, v);
  // A largest value of 500 gives 600; the fallback of 100 keeps the axis from having no height.
  return top > 0.0 ? 1.2 * top : 100.0;
}

ChartSeries buildChartSeries(const std::vector<DueEntry>& dueEntries, const LedgerLoaded& ledger,
                             const std::vector<DateTime>& months, int year, const ExpenseLogs& logs) {
  const std::size_t n = months.size();
  const bool ethiopian = ethiopianCalendarEnabled();
  const int first = calendarMonthKey(year, 1);
  // Each record's month worked out once; the months of `year` are consecutive keys.
  auto indexOf = [&](const DateTime& date) {
    // With `first` as the key of month 1, that month gives 0 and the next 1; a date outside the
    // year gives -1 and is dropped by `place`.
    const int k = calendarMonthKey(date, ethiopian) - first;
    return k >= 0 && std::size_t(k) < n ? k : -1;
  };
  std::vector<ExactSum> collected(n), outstanding(n), resolved(n), unresolved(n);
  auto place = [&](std::vector<ExactSum>& into, const DateTime& date, double amount) {
    if (const int k = indexOf(date); k >= 0) into[std::size_t(k)].add(amount);
  };
  for (const auto& e : dueEntries) place(outstanding, e.dueDate, e.amount);
  if (ledger.data)
    for (const auto& p : ledger.payments())
      if (p.actualPayedDate) place(collected, *p.actualPayedDate, p.paidAmount.value_or(0.0));
  for (const auto& log : logs.resolved)
    if (log.resolvedAt) place(resolved, *log.resolvedAt, log.amount.value_or(0.0));
  // An unresolved expense counts from the month it was created in; one created before the year from its first.
  for (const auto& log : logs.unresolved) {
    // The test of n also guards unresolved[0] below, which does not exist when there are no
    // months.
    if (!log.createdAt || n == 0) continue;
    const int key = calendarMonthKey(*log.createdAt, ethiopian);
    if (key <= first) unresolved[0].add(log.amount.value_or(0.0));
    else place(unresolved, *log.createdAt, log.amount.value_or(0.0));
  }
  ChartSeries s;
  s.months = months;
  for (std::size_t k = 0; k < n; ++k) {
    s.collectedData.push_back(collected[k].value());
    s.outstandingData.push_back(outstanding[k].value());
    s.resolvedExpenseData.push_back(resolved[k].value());
    s.unresolvedMonthly.push_back(unresolved[k].value());
  }
  // finishChartSeries writes this list by index, so it must have its full length first.
  s.unresolvedData.assign(n, 0.0);
  finishChartSeries(s);
  return s;
}

// Needs unresolvedData and unresolvedMonthly to hold one value per month already. Monthly
// increases of 10, 0 and 5 become running values of 10, 10 and 15.
void finishChartSeries(ChartSeries& s) {
  const std::size_t n = s.months.size();
  double running = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    running += s.unresolvedMonthly[k];
    s.unresolvedData[k] = running;
  }
  s.totalCollected = sum(s.collectedData);
  s.totalOutstanding = sum(s.outstandingData);
  s.totalResolvedExpenses = sum(s.resolvedExpenseData);
  // The last running value is already the year's total, and adding the running values up would
  // count early expenses again. back() must not be called on an empty list.
  s.totalUnresolvedValue = n ? s.unresolvedData.back() : 0.0;
  s.maxValue = chartAxisTop(s);
}

ChartSeries ChartSeries::converted(double rate) const {
  ChartSeries c = *this;
  for (auto* list : {&c.collectedData, &c.outstandingData, &c.resolvedExpenseData, &c.unresolvedData,
                     &c.unresolvedMonthly})
    for (double& v : *list) v *= rate;
  for (double* v : {&c.totalCollected, &c.totalOutstanding, &c.totalResolvedExpenses, &c.totalUnresolvedValue})
    *v *= rate;
  // Worked out again rather than multiplied, so a series of zeros keeps its top of 100 at any
  // rate.
  c.maxValue = chartAxisTop(c);
  return c;
}

QString compactAmountText(double amount) { return amountText(amount, 0); }
QString tooltipAmountText(double amount) { return amountText(amount, 1); }

}  // namespace tenvora

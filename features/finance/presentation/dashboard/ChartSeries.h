#pragma once
#include <QString>

#include <vector>

#include "core/foundation/DateTime.h"
#include "features/reminders/domain/DashboardCalculator.h"

namespace tenvora {

// The twelve (thirteen Ethiopian) monthly points of the income and expense chart of one calendar year.
struct ChartSeries {
  std::vector<DateTime> months;  // day 1 of each month of the year
  std::vector<double> collectedData;
  std::vector<double> outstandingData;
  std::vector<double> resolvedExpenseData;
  std::vector<double> unresolvedData;     // at each month's last day: unresolved expenses created so far
  std::vector<double> unresolvedMonthly;  // its month-to-month increase
  double totalCollected = 0.0;
  double totalOutstanding = 0.0;
  double totalResolvedExpenses = 0.0;
  double totalUnresolvedValue = 0.0;
  double maxValue = 100.0;

  // Every figure times `rate` (the display currency's units per base unit); the axis top follows.
  ChartSeries converted(double rate) const;
  bool operator==(const ChartSeries&) const = default;
};

// Day 1 of every month of calendar year `year`, in the active calendar.
std::vector<DateTime> calendarMonthsOf(int year);

// The series over the ledger's due entries and payments and one read of the expense logs.
ChartSeries buildChartSeries(const std::vector<DueEntry>& dueEntries, const LedgerLoaded& ledger,
                             const std::vector<DateTime>& months, int year, const ExpenseLogs& logs);

// The running unresolved values, the totals and the axis top, from the monthly values of `s`.
void finishChartSeries(ChartSeries& s);

// 999, 2K, 2M: whole numbers with a K or M suffix from a thousand and a million; no suffix below zero.
QString compactAmountText(double amount);
// The same with one decimal for K and M: 1.5K, 2.4M, 640.
QString tooltipAmountText(double amount);
// The axis top of a set of values: 100 when all are zero, else 1.2 times the largest.
double chartAxisTop(const ChartSeries& series);

}  // namespace tenvora

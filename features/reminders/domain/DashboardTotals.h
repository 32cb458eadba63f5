#pragma once
#include <cstdint>

namespace tenvora {

// The dashboard's totals of the month and its due counts.
struct DashboardTotals {
  int leasedRooms = 0;
  int vacantRooms = 0;
  int pendingRooms = 0;
  double expectedThisMonth = 0.0;
  double collectedThisMonth = 0.0;
  double expensesThisMonth = 0.0;
  double unresolvedExpenseTotal = 0.0;
  int unresolvedExpenseCount = 0;
  int overdueCount = 0;
  int dueTodayCount = 0;
  int dueSoonCount = 0;

  // Every count and sum zero: shown while the property list or the ledger is not loaded.
  static DashboardTotals empty() { return {}; }
  bool operator==(const DashboardTotals&) const = default;
};

}  // namespace tenvora

#pragma once
#include <functional>
#include <vector>

#include "features/lease/domain/UnitOccupancy.h"
#include "features/property/domain/UnitOrdering.h"  // isRoomNode, the property feature's
#include "features/reminders/domain/DashboardTotals.h"
#include "features/reminders/domain/DueEntry.h"

namespace tenvora {

// What is owed next: one entry per running lease, read from a loaded ledger (its occupancy and payments).
// Pure; the active calendar decides how months are counted.
class DashboardCalculator {
 public:
  using DurationOf = std::function<int(const ContractModel&)>;

  // Sorted by due date, earliest first. Every caller passes contractDurationMonths.
  static std::vector<DueEntry> buildDueEntries(const DurationOf& durationOf, const UnitOccupancy& occupancy,
                                               const std::vector<PaymentModel>& payments);
  // The amounts of the payments dated in the month of `date`, in ledger order.
  static std::vector<double> collectedInMonth(const std::vector<PaymentModel>& payments, const DateTime& date);
  static std::vector<DueEntry> dueEntriesInMonth(const std::vector<DueEntry>& entries, const DateTime& date);

  // The due windows against today's local date: 1 to 3 days ahead, today, before today.
  static bool isDueSoon(const DueEntry& entry, const DateTime& today);
  static bool isDueToday(const DueEntry& entry, const DateTime& today);
  static bool isOverdue(const DueEntry& entry, const DateTime& today);
};


}  // namespace tenvora

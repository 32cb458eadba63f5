#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/data/models/PropertyLog.h"
#include "core/foundation/Clock.h"
#include "core/foundation/Result.h"
#include "features/lease/domain/UnitOccupancy.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/domain/UnitOrdering.h"  // isRoomNode, the property feature's
#include "features/property/domain/VisibleProperties.h"
#include "features/property/presentation/PropertyState.h"
#include "features/reminders/domain/DashboardTotals.h"
#include "features/payments/domain/DueEntry.h"

namespace tenvora {

class DataRepository;

// The signed-in user's expense logs, split by whether they are resolved; one read serves a whole computation.
struct ExpenseLogs {
  std::vector<PropertyLog> resolved;
  std::vector<PropertyLog> unresolved;
};

// "count" covers every unresolved expense, "totalAmount" only those created in the month.
struct UnresolvedExpenseSums {
  double count = 0.0;
  double totalAmount = 0.0;
  bool operator==(const UnresolvedExpenseSums&) const = default;
};

struct ResolvedExpense {
  double price = 0.0;  // the log's amount, 0 when missing
  PropertyLog log;
};

// What is owed next: one entry per running lease, read from a loaded ledger (its occupancy and payments),
// and the dashboard's figures of one month. The due-cycle operations are pure; the rest read the expense logs
// of the store handed in. Nothing is kept between two computations.
class DashboardCalculator {
 public:
  using DurationOf = std::function<int(const ContractModel&)>;

  DashboardCalculator(std::shared_ptr<DataRepository> data, std::shared_ptr<const VisibleProperties> visible,
                      std::shared_ptr<Clock> clock = systemClock());

  // Sorted by due date, earliest first. Every caller passes contractDurationMonths.
  static std::vector<DueEntry> buildDueEntries(const DurationOf& durationOf, const UnitOccupancy& occupancy,
                                               const std::vector<PaymentModel>& payments);
  // The amounts of the payments dated in the month of `date`, in ledger order.
  static std::vector<double> collectedInMonth(const std::vector<PaymentModel>& payments, const DateTime& date);
  static std::vector<DueEntry> dueEntriesInMonth(const std::vector<DueEntry>& entries, const DateTime& date);

  // The due windows against today's local date, in calendar days: 1 to 3 days ahead, today, before today.
  static bool isDueSoon(const DueEntry& entry, const DateTime& today);
  static bool isDueToday(const DueEntry& entry, const DateTime& today);
  static bool isOverdue(const DueEntry& entry, const DateTime& today);

  // Every log of type exactly "expense" on a visible property, in the store's order. Fails when the store does.
  Result<ExpenseLogs> readExpenseLogs() const;
  Result<UnresolvedExpenseSums> unresolvedExpenseTotals(const DateTime& month) const;
  Result<std::vector<ResolvedExpense>> resolvedExpensesInMonth(const DateTime& month) const;
  static UnresolvedExpenseSums unresolvedExpenseTotals(const std::vector<PropertyLog>& unresolved,
                                                         const DateTime& month);
  static std::vector<ResolvedExpense> resolvedExpensesInMonth(const std::vector<PropertyLog>& resolved,
                                                              const DateTime& month);

  // The month's figures; empty unless the properties and the ledger are loaded. `totalRooms` is the loaded
  // total count of rooms (none: the rooms of the property list are counted).
  Result<DashboardTotals> computeDashboardTotals(const PropertyState& properties, const LedgerState& ledger,
                                                 const DateTime& month, std::optional<int> totalRooms) const;
  // The same over inputs already at hand: the ledger's due entries and the expense logs of one read.
  DashboardTotals computeDashboardTotals(const std::vector<PropertyModel>& properties, const LedgerLoaded& ledger,
                                         const DateTime& month, std::optional<int> totalRooms,
                                         const std::vector<DueEntry>& dueEntries, const ExpenseLogs& logs) const;

 private:
  std::shared_ptr<DataRepository> data_;
  std::shared_ptr<const VisibleProperties> visible_;
  std::shared_ptr<Clock> clock_;
};

// Rooms leased, pending and vacant by the ledger's tenants and open contracts.
struct RoomOccupancyCounts {
  int leased = 0;
  int pending = 0;
  int vacant = 0;
};
RoomOccupancyCounts classifyRooms(const std::vector<PropertyModel>& properties, const LedgerLoaded& ledger,
                                  std::optional<int> totalRooms);

}  // namespace tenvora

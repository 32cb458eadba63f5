#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/calendar/DueDay.h"
#include "features/lease/domain/UnitOccupancy.h"
#include "features/payments/domain/DueEntry.h"

namespace tenvora {

// A calendar month as one comparable number: year * 16 + month, in the calendar named.
int calendarMonthKey(const DateTime& date, bool ethiopian);
inline int calendarMonthKey(int year, int month) { return year * 16 + month; }

// The due entry of one running lease of `duration` months with `paid` months paid, or none when its schedule is
// done.
std::optional<DueEntry> dueEntryOf(const UnitLease& lease, std::int64_t paid, int duration);

// The due entries of one ledger in the schedule's order (by due date, a tie in the order of the running leases),
// with the due day and the due month (in the calendar active at the build) of each worked out once. A write that
// touched a few contracts recomputes only their entries; the result is the schedule built afresh.
class DueSchedule {
 public:
  struct Slot {
    std::int64_t wall = 0;  // the due date's wall-clock reading
    std::size_t leaseOrder = 0;
    std::int64_t day = 0;
    int monthKey = 0;
  };

  // What an update changed: the entries it dropped (their slot and amount) and the positions of those it made.
  struct Delta {
    std::vector<std::pair<Slot, double>> removed;
    std::vector<std::size_t> added;
  };

  DueSchedule() = default;
  static DueSchedule build(const UnitOccupancy& occupancy, const std::vector<PaymentModel>& payments);
  // Whether update can take `next`: built in the calendar now active, every running lease with a contract id.
  bool canUpdate(const UnitOccupancy& next) const;
  // The schedule of `next`, computing only the leases of `contracts` (and those it did not hold) again; false,
  // with nothing changed, when it cannot (canUpdate).
  bool update(const UnitOccupancy& next, const std::vector<PaymentModel>& payments,
              const std::set<std::string>& contracts, Delta* delta = nullptr);
  bool operator==(const DueSchedule& o) const { return entries_ == o.entries_ && ethiopian_ == o.ethiopian_; }

  const std::vector<DueEntry>& entries() const { return entries_; }
  const std::vector<Slot>& slots() const { return slots_; }
  bool ethiopian() const { return ethiopian_; }
  // The entries whose due date is in [fromWall, toWall), as a range of positions.
  std::pair<std::size_t, std::size_t> rangeOfWall(std::int64_t fromWall, std::int64_t toWall) const;

 private:
  struct Made {
    DueEntry entry;
    Slot slot;
    bool fresh = false;
  };
  // Sorts and keeps `made`; the positions of the fresh ones.
  std::vector<std::size_t> place(std::vector<Made>&& made);

  std::vector<DueEntry> entries_;
  std::vector<Slot> slots_;
  std::unordered_set<std::string> done_;  // contracts whose schedule is done: no entry
  bool ethiopian_ = false;
};

}  // namespace tenvora

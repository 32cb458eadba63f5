/*
 * Keeps the next due entry of each lease in due order and refreshes it without recomputing
 * unchanged leases. entries_ and slots_ run in parallel: a slot holds the sort key, day number and
 * month key of the entry at the same index. build starts from nothing, while update reuses the
 * entries of contracts not named as changed; both finish in place, which sorts and refills the two
 * lists. done_ remembers the contracts for which dueEntryOf gave no entry, so that update need not
 * try them again.
 */
#include "features/reminders/domain/DueSchedule.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/calendar/EthiopianDate.h"
#include "core/foundation/MonthCounts.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {
namespace {

DueSchedule::Slot slotOf(const DueEntry& entry, std::size_t leaseOrder, bool ethiopian) {
  const std::int64_t wall = wallClockMicros(entry.dueDate);
  return {wall, leaseOrder, wallDayNumber(entry.dueDate), calendarMonthKey(entry.dueDate, ethiopian)};
}

}  // namespace

int calendarMonthKey(const DateTime& date, bool ethiopian) {
  if (ethiopian) {
    const EthiopianDate e = toEthiopianDate(date);
    return calendarMonthKey(e.year, e.month);
  }
  int y = 0, m = 0, d = 0;
  date.date(y, m, d);
  return calendarMonthKey(y, m);
}

// The due date is the contract start moved on by the months paid: a start on 1 January with 3
// months paid is due on 1 April.
std::optional<DueEntry> dueEntryOf(const UnitLease& lease, std::int64_t paid, int duration) {
  const ContractModel& contract = lease.contract;
  const AgreementModel& agreement = lease.agreement;
  const DateTime end = contract.contractEndDate.value_or(contract.contractStartDate);
  const DateTime due = addMonths(contract.contractStartDate, monthIndex(paid));
  if (paid > duration && wallBefore(due, end)) return std::nullopt;
  const std::int64_t cycle = cycleOf(agreement);

  DueEntry entry;
  entry.dueDate = due;
  entry.contract = contract;
  entry.agreement = agreement;
  if (lease.tenant) {
    entry.tenant = *lease.tenant;
  } else {
    entry.tenant.tenantFirstName = "Tenant";
  }
  entry.propertyName = lease.property.propertyName;
  entry.propertyType = contract.propertyType;
  entry.amount = rentOf(agreement);
  entry.totalDurationPaidFor = paid;
  entry.contractDuration = duration;
  // The last stretch is cut when a full cycle would run past the end. For a lease ending exactly
  // 12 months after its start with a cycle of 3, 9 months paid reaches 12 and needs no cut, while
  // 11 would reach 14 and is pro-rated from the rent per month.
  if (paid < duration && wallAfter(addMonths(contract.contractStartDate, monthIndex(paid + cycle)), end)) {
    const ProRating cut = proRateUntil(end, due, rentOf(agreement) / cycle, contract.contractStartDate);
    entry.proRatedAmount = cut.amount;
    entry.proRatedCycle = cut.cycle;
  }
  return entry;
}

DueSchedule DueSchedule::build(const UnitOccupancy& occupancy, const std::vector<PaymentModel>& payments) {
  DueSchedule s;
  // The calendar mode is read once, so all month keys agree and canUpdate can tell when they have
  // become outdated.
  s.ethiopian_ = ethiopianCalendarEnabled();
  std::unordered_map<std::string, std::int64_t> paidByAgreement;
  for (const auto& p : payments)
    if (p.agreementId && p.actualPayedDate) {
      auto& paid = paidByAgreement[*p.agreementId];
      paid = plusPaidMonths(paid, p);
    }
  std::vector<Made> made;
  made.reserve(occupancy.leases().size());
  for (std::size_t i = 0; i < occupancy.leases().size(); ++i) {
    const UnitLease& lease = occupancy.leases()[i];
    std::int64_t paid = 0;
    if (lease.agreement.agreementId)
      if (auto it = paidByAgreement.find(*lease.agreement.agreementId); it != paidByAgreement.end()) paid = it->second;
    if (auto entry = dueEntryOf(lease, paid, contractDurationMonths(lease.contract))) {
      Slot slot = slotOf(*entry, i, s.ethiopian_);
      made.push_back({std::move(*entry), slot, true});
    } else if (lease.contract.contractId) {
      s.done_.insert(*lease.contract.contractId);
    }
  }
  s.place(std::move(made));
  return s;
}

// Reuse matches leases by contract id and keeps stored month keys, so a lease without an id or a
// changed calendar mode rules it out.
bool DueSchedule::canUpdate(const UnitOccupancy& next) const {
  if (ethiopianCalendarEnabled() != ethiopian_) return false;
  for (const auto& lease : next.leases())
    if (!lease.contract.contractId) return false;
  return true;
}

// Contracts whose lease or payments changed must be named in contracts, because the others keep
// their old entries. Payments must be the full list, since the months of a recomputed agreement
// are counted from zero. A false result leaves the schedule and delta untouched, and the caller
// has to build anew.
bool DueSchedule::update(const UnitOccupancy& next, const std::vector<PaymentModel>& payments,
                         const std::set<std::string>& contracts, Delta* delta) {
  if (!canUpdate(next)) return false;
  std::unordered_map<std::string, std::size_t> held;
  held.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].contract.contractId) held.emplace(*entries_[i].contract.contractId, i);

  // The leases computed again, and the months paid of their agreements in one pass.
  std::vector<bool> fresh(next.leases().size(), false);
  std::set<std::string> agreements;
  for (std::size_t i = 0; i < next.leases().size(); ++i) {
    const std::string& id = *next.leases()[i].contract.contractId;
    // Contracts not seen before are computed too. With A held, B done and A named as changed, a
    // next list of A, B and C recomputes A and C and leaves B done.
    fresh[i] = contracts.count(id) || (!held.count(id) && !done_.count(id));
    if (fresh[i] && next.leases()[i].agreement.agreementId) agreements.insert(*next.leases()[i].agreement.agreementId);
  }
  std::unordered_map<std::string, std::int64_t> paidByAgreement;
  if (!agreements.empty())
    for (const auto& p : payments)
      if (p.agreementId && p.actualPayedDate && agreements.count(*p.agreementId))
        paidByAgreement[*p.agreementId] = plusPaidMonths(paidByAgreement[*p.agreementId], p);

  std::vector<Made> made;
  made.reserve(next.leases().size());
  std::vector<bool> kept(entries_.size(), false);
  std::unordered_set<std::string> done;
  for (std::size_t i = 0; i < next.leases().size(); ++i) {
    const UnitLease& lease = next.leases()[i];
    const std::string& id = *lease.contract.contractId;
    if (!fresh[i]) {
      if (auto it = held.find(id); it != held.end()) {
        Slot slot = slots_[it->second];
        // The lease may have moved within the list, and ties on the due date are broken by its new
        // position.
        slot.leaseOrder = i;
        kept[it->second] = true;
        made.push_back({std::move(entries_[it->second]), slot, false});
      } else {
        done.insert(id);
      }
      continue;
    }
    std::int64_t paid = 0;
    if (lease.agreement.agreementId)
      if (auto it = paidByAgreement.find(*lease.agreement.agreementId); it != paidByAgreement.end()) paid = it->second;
    if (auto entry = dueEntryOf(lease, paid, contractDurationMonths(lease.contract))) {
      Slot slot = slotOf(*entry, i, ethiopian_);
      made.push_back({std::move(*entry), slot, true});
    } else {
      done.insert(id);
    }
  }
  // Must run before place clears the old lists. Entries that were not kept were never moved from,
  // so their amounts are still readable. A recomputed contract can appear both in removed, with
  // its old slot, and in added.
  if (delta) {
    delta->removed.clear();
    for (std::size_t k = 0; k < entries_.size(); ++k)
      if (!kept[k]) delta->removed.emplace_back(slots_[k], entries_[k].amount);
  }
  done_ = std::move(done);
  auto added = place(std::move(made));
  if (delta) delta->added = std::move(added);
  return true;
}

// Sorts indices rather than the bulky entries, then moves each entry once. Returns the positions
// in entries_ of those newly computed, which update reports as added.
std::vector<std::size_t> DueSchedule::place(std::vector<Made>&& made) {
  // By due date; a tie keeps the order of the running leases, as a stable sort of them would.
  std::vector<std::size_t> order(made.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Slot& x = made[a].slot;
    const Slot& y = made[b].slot;
    return x.wall != y.wall ? x.wall < y.wall : x.leaseOrder < y.leaseOrder;
  });
  entries_.clear();
  slots_.clear();
  entries_.reserve(made.size());
  slots_.reserve(made.size());
  std::vector<std::size_t> fresh;
  for (std::size_t k : order) {
    if (made[k].fresh) fresh.push_back(entries_.size());
    entries_.push_back(std::move(made[k].entry));
    slots_.push_back(made[k].slot);
  }
  return fresh;
}

// Gives the half-open index range with fromWall included and toWall excluded, relying on the order
// set by place. For walls 10, 20, 20, 30 the range from 20 to 30 is {1, 3}. Searching for the end
// from lo keeps the range empty, never negative, when toWall is the smaller.
std::pair<std::size_t, std::size_t> DueSchedule::rangeOfWall(std::int64_t fromWall, std::int64_t toWall) const {
  auto below = [](const Slot& s, std::int64_t w) { return s.wall < w; };
  const auto lo = std::lower_bound(slots_.begin(), slots_.end(), fromWall, below);
  const auto hi = std::lower_bound(lo, slots_.end(), toWall, below);
  return {std::size_t(lo - slots_.begin()), std::size_t(hi - slots_.begin())};
}

}  // namespace tenvora

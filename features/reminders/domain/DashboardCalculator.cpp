/*
 * Computes the dashboard's figures for one month from the property list, the ledger and the
 * expense logs. The state-based computeDashboardTotals checks that both states are loaded, reads
 * the logs once, builds the due entries and hands them to the overload that does the adding. The
 * static helpers filter by month or by due standing and touch no store. Room occupancy is worked
 * out separately by classifyRooms, from tenants and open contracts.
 */
#include "features/reminders/domain/DashboardCalculator.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DueDay.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/ExactSum.h"
#include "core/foundation/MonthCounts.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/reminders/domain/DueSchedule.h"

namespace tenvora {

DashboardCalculator::DashboardCalculator(std::shared_ptr<DataRepository> data,
                                         std::shared_ptr<const VisibleProperties> visible, std::shared_ptr<Clock> clock)
    : data_(std::move(data)), visible_(std::move(visible)), clock_(clock ? std::move(clock) : systemClock()) {}

std::vector<DueEntry> DashboardCalculator::buildDueEntries(const DurationOf& durationOf, const UnitOccupancy& occupancy,
                                                           const std::vector<PaymentModel>& payments) {
  // Months paid per agreement, from one pass over the payments.
  std::unordered_map<std::string, std::int64_t> paidByAgreement;
  // A payment without an agreement or a paid date adds no months, so an unpaid record cannot push
  // a due date forward.
  for (const auto& p : payments)
    if (p.agreementId && p.actualPayedDate) {
      auto& paid = paidByAgreement[*p.agreementId];
      paid = plusPaidMonths(paid, p);
    }

  std::vector<DueEntry> entries;
  for (const UnitLease& lease : unitLeasesOf(occupancy)) {
    std::int64_t paid = 0;
    if (lease.agreement.agreementId)
      if (auto it = paidByAgreement.find(*lease.agreement.agreementId); it != paidByAgreement.end()) paid = it->second;
    // A lease for which dueEntryOf has nothing to give is left out, so the result can be shorter
    // than the list of leases.
    if (auto entry = dueEntryOf(lease, paid, durationOf(lease.contract))) entries.push_back(std::move(*entry));
  }
  // The stable sort keeps leases due at the same moment in the order unitLeasesOf gave them.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DueEntry& a, const DueEntry& b) { return wallBefore(a.dueDate, b.dueDate); });
  return entries;
}

// A payment without an amount still yields a 0, so the length of the result is the number of
// payments made in that month.
std::vector<double> DashboardCalculator::collectedInMonth(const std::vector<PaymentModel>& payments,
                                                          const DateTime& date) {
  std::vector<double> out;
  for (const auto& p : payments)
    if (p.actualPayedDate && isSameMonth(*p.actualPayedDate, date)) out.push_back(p.paidAmount.value_or(0.0));
  return out;
}

std::vector<DueEntry> DashboardCalculator::dueEntriesInMonth(const std::vector<DueEntry>& entries,
                                                             const DateTime& date) {
  std::vector<DueEntry> out;
  for (const auto& e : entries)
    if (isSameMonth(e.dueDate, date)) out.push_back(e);
  return out;
}

// This test and the two below compare against the single standing dueStanding returns, so an entry
// meets at most one of them.
bool DashboardCalculator::isDueSoon(const DueEntry& entry, const DateTime& today) {
  return dueStanding(entry.dueDate, today) == DueStanding::dueSoon;
}

bool DashboardCalculator::isDueToday(const DueEntry& entry, const DateTime& today) {
  return dueStanding(entry.dueDate, today) == DueStanding::dueToday;
}

bool DashboardCalculator::isOverdue(const DueEntry& entry, const DateTime& today) {
  return dueStanding(entry.dueDate, today) == DueStanding::overdue;
}

Result<ExpenseLogs> DashboardCalculator::readExpenseLogs() const {
  if (!data_) return Failure::cache("No data repository");
  if (!visible_) return Failure::cache("No visible properties");
  auto logs = visible_->rows<PropertyLog>({Condition::eq("logType", std::string("expense"))});
  if (!logs.ok()) return logs.failure();
  ExpenseLogs out;
  // Sized first: lists that grow as they fill would hold the whole read up to twice over.
  const auto resolved = std::count_if(logs.value().begin(), logs.value().end(),
                                      [](const PropertyLog& l) { return l.resolvedAt.has_value(); });
  out.resolved.reserve(std::size_t(resolved));
  out.unresolved.reserve(logs.value().size() - std::size_t(resolved));
  // The target list is chosen before push_back moves the log's contents out, so resolvedAt is
  // still intact when it is tested.
  for (auto& log : logs.value()) (log.resolvedAt ? out.resolved : out.unresolved).push_back(std::move(log));
  return out;
}

// A log without a creation date raises the count but not the sum. With 100 created this month, 50
// last month and 20 undated, the count is 3 and the total 100.
UnresolvedExpenseSums DashboardCalculator::unresolvedExpenseTotals(const std::vector<PropertyLog>& unresolved,
                                                                     const DateTime& month) {
  UnresolvedExpenseSums out;
  out.count = static_cast<double>(unresolved.size());
  ExactSum total;
  for (const auto& log : unresolved)
    if (log.createdAt && isSameMonth(*log.createdAt, month)) total.add(log.amount.value_or(0.0));
  out.totalAmount = total.value();
  return out;
}

std::vector<ResolvedExpense> DashboardCalculator::resolvedExpensesInMonth(const std::vector<PropertyLog>& resolved,
                                                                         const DateTime& month) {
  std::vector<ResolvedExpense> out;
  for (const auto& log : resolved)
    if (log.resolvedAt && isSameMonth(*log.resolvedAt, month)) out.push_back({log.amount.value_or(0.0), log});
  return out;
}

// Reads the logs afresh on each call, as does resolvedExpensesInMonth below. To get both figures
// from one read, call readExpenseLogs once and pass its lists to the static overloads.
Result<UnresolvedExpenseSums> DashboardCalculator::unresolvedExpenseTotals(const DateTime& month) const {
  auto logs = readExpenseLogs();
  if (!logs.ok()) return logs.failure();
  return unresolvedExpenseTotals(logs.value().unresolved, month);
}

Result<std::vector<ResolvedExpense>> DashboardCalculator::resolvedExpensesInMonth(const DateTime& month) const {
  auto logs = readExpenseLogs();
  if (!logs.ok()) return logs.failure();
  return resolvedExpensesInMonth(logs.value().resolved, month);
}

// A room whose first tenant holds an open contract on it is leased, and so is one with an open
// contract but no assigned tenant. A room whose first tenant holds no open contract on it is
// pending. Vacant is the remainder, not a count of its own.
RoomOccupancyCounts classifyRooms(const std::vector<PropertyModel>& properties, const LedgerLoaded& ledger,
                                  std::optional<int> totalRooms) {
  static const std::vector<TenantModel> kNoTenants;
  static const std::vector<ContractModel> kNoContracts;
  // The static empty lists stand in when the ledger holds no data; no room is then leased or
  // pending, and the whole total comes out vacant.
  const auto& tenants = ledger.data ? ledger.tenants() : kNoTenants;
  const auto& contracts = ledger.data ? ledger.contracts() : kNoContracts;
  // One pass each: the first tenant assigned to a unit, and the tenants holding an open contract on it.
  // Keyed by views of the ledger's own strings: nothing is copied.
  std::unordered_map<std::string_view, const TenantModel*> firstTenant;
  firstTenant.reserve(tenants.size());
  // emplace leaves an existing key alone, so later tenants of the same unit are ignored. The keys
  // point into the ledger's strings, which must stay unchanged while the maps are in use.
  for (const auto& t : tenants)
    if (t.propertyId) firstTenant.emplace(*t.propertyId, &t);
  std::unordered_map<std::string_view, std::vector<std::string_view>> openHolders;
  openHolders.reserve(contracts.size());
  for (const auto& c : contracts)
    if (c.isOpen() && c.propertyId && c.tenantId) openHolders[*c.propertyId].push_back(*c.tenantId);

  RoomOccupancyCounts out;
  int listedRooms = 0;
  for (const auto& p : properties) {
    if (!isRoomNode(p)) continue;
    ++listedRooms;
    // A room without an id cannot be matched to a tenant or contract, but it has already been
    // listed and so ends up among the vacant ones.
    if (!p.propertyId) continue;
    const auto holders = openHolders.find(*p.propertyId);
    const auto tenant = firstTenant.find(*p.propertyId);
    if (tenant == firstTenant.end()) {
      if (holders != openHolders.end()) ++out.leased;
      continue;
    }
    const auto& id = tenant->second->tenantId;
    if (id && holders != openHolders.end() &&
        std::find(holders->second.begin(), holders->second.end(), *id) != holders->second.end()) {
      ++out.leased;
    } else {
      ++out.pending;
    }
  }
  const int total = totalRooms.value_or(listedRooms);
  // The total passed in may be smaller than what the list shows: with a total of 5, 4 leased and 2
  // pending, the difference of -1 becomes 0.
  out.vacant = std::max(0, total - out.leased - out.pending);
  return out;
}

DashboardTotals DashboardCalculator::computeDashboardTotals(const std::vector<PropertyModel>& properties,
                                                            const LedgerLoaded& ledger, const DateTime& month,
                                                            std::optional<int> totalRooms,
                                                            const std::vector<DueEntry>& dueEntries,
                                                            const ExpenseLogs& logs) const {
  DashboardTotals t;
  const RoomOccupancyCounts rooms = classifyRooms(properties, ledger, totalRooms);
  t.leasedRooms = rooms.leased;
  t.pendingRooms = rooms.pending;
  t.vacantRooms = rooms.vacant;
  // Exact sums: the same figure whatever the order, as the dashboard's month-by-month sums give it.
  ExactSum expected, collected, expenses;
  // Expected income adds the full rent of each entry, not its pro-rated amount.
  for (const auto& e : dueEntries)
    if (isSameMonth(e.dueDate, month)) expected.add(e.amount);
  if (ledger.data)
    for (double amount : collectedInMonth(ledger.payments(), month)) collected.add(amount);
  for (const auto& e : resolvedExpensesInMonth(logs.resolved, month)) expenses.add(e.price);
  t.expectedThisMonth = expected.value();
  t.collectedThisMonth = collected.value();
  t.expensesThisMonth = expenses.value();
  // The clock is read once so that all entries are judged against the same day, even around
  // midnight. Unlike the sums above, these counts take in entries of any month.
  const DateTime today = clock_->now();
  for (const auto& e : dueEntries) {
    switch (dueStanding(e.dueDate, today)) {
      case DueStanding::overdue: ++t.overdueCount; break;
      case DueStanding::dueToday: ++t.dueTodayCount; break;
      case DueStanding::dueSoon: ++t.dueSoonCount; break;
      case DueStanding::later: break;
    }
  }
  const UnresolvedExpenseSums unresolved = unresolvedExpenseTotals(logs.unresolved, month);
  t.unresolvedExpenseTotal = unresolved.totalAmount;
  t.unresolvedExpenseCount = static_cast<int>(unresolved.count);
  return t;
}

Result<DashboardTotals> DashboardCalculator::computeDashboardTotals(const PropertyState& properties,
                                                                    const LedgerState& ledger, const DateTime& month,
                                                                    std::optional<int> totalRooms) const {
  const auto* loadedProperties = std::get_if<PropertiesLoaded>(&properties);
  const auto* loadedLedger = std::get_if<LedgerLoaded>(&ledger);
  // States that are not loaded give zero totals as a success, before the store is read; a failure
  // is returned only when reading the logs fails.
  if (!loadedProperties || !loadedLedger) return DashboardTotals::empty();
  auto logs = readExpenseLogs();
  if (!logs.ok()) return logs.failure();
  static const std::vector<PaymentModel> kNoPayments;
  // A ledger without payment data still gives due entries from its occupancy, each computed with
  // zero months paid.
  const auto due = buildDueEntries(contractDurationMonths, loadedLedger->occupancy,
                                   loadedLedger->data ? loadedLedger->payments() : kNoPayments);
  return computeDashboardTotals(loadedProperties->properties, *loadedLedger, month, totalRooms, due, logs.value());
}

}  // namespace tenvora

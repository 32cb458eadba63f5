#include "features/reminders/domain/DashboardCalculator.h"

#include <algorithm>
#include <unordered_map>

#include "core/calendar/DateArithmetic.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {

std::vector<DueEntry> DashboardCalculator::buildDueEntries(const DurationOf& durationOf, const UnitOccupancy& occupancy,
                                                           const std::vector<PaymentModel>& payments) {
  // Months paid per agreement, from one pass over the payments.
  std::unordered_map<std::string, std::int64_t> paidByAgreement;
  for (const auto& p : payments)
    if (p.agreementId && p.actualPayedDate) paidByAgreement[*p.agreementId] += monthsCovered(p);

  std::vector<DueEntry> entries;
  for (const UnitLease& lease : unitLeasesOf(occupancy)) {
    const ContractModel& contract = lease.contract;
    const AgreementModel& agreement = lease.agreement;
    std::int64_t paid = 0;
    if (agreement.agreementId)
      if (auto it = paidByAgreement.find(*agreement.agreementId); it != paidByAgreement.end()) paid = it->second;
    const int duration = durationOf(contract);
    const DateTime end = contract.contractEndDate.value_or(contract.contractStartDate);
    const DateTime due = addMonths(contract.contractStartDate, static_cast<int>(paid));
    if (paid > duration && wallBefore(due, end)) continue;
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
    if (paid < duration && wallAfter(addMonths(contract.contractStartDate, static_cast<int>(paid + cycle)), end)) {
      const ProRating cut = proRateUntil(end, due, rentOf(agreement) / cycle, contract.contractStartDate);
      entry.proRatedAmount = cut.amount;
      entry.proRatedCycle = cut.cycle;
    }
    entries.push_back(std::move(entry));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const DueEntry& a, const DueEntry& b) { return wallBefore(a.dueDate, b.dueDate); });
  return entries;
}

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

bool DashboardCalculator::isDueSoon(const DueEntry& entry, const DateTime& today) {
  const int days = wholeDaysBetween(today, entry.dueDate);
  return days >= 1 && days <= 3;
}

bool DashboardCalculator::isDueToday(const DueEntry& entry, const DateTime& today) {
  return wholeDaysBetween(today, entry.dueDate) == 0;
}

bool DashboardCalculator::isOverdue(const DueEntry& entry, const DateTime& today) {
  return wholeDaysBetween(today, entry.dueDate) < 0;
}


}  // namespace tenvora

#include "features/reports/domain/LedgerFacts.h"

#include <algorithm>

#include "core/calendar/DateArithmetic.h"
#include "core/l10n/Translate.h"

namespace tenvora {
namespace {

// Enough cycles for a century of monthly rent; damaged dates never loop for ever.
constexpr int kMaxCycleRows = 1200;

int atLeastOne(std::optional<std::int64_t> v, int fallback) {
  if (!v) return fallback;
  return *v < 1 ? 1 : int(std::min<std::int64_t>(*v, 1200));
}

}  // namespace

int cycleMonthsOf(const Agreement& agreement) { return atLeastOne(agreement.paymentCycle, 1); }

std::vector<LedgerCycleRow> contractCycleRows(const Contract& contract, const Agreement& agreement,
                                              std::vector<Payment> paidPayments, const DateTime& now,
                                              LedgerDueWord dueWord) {
  std::vector<LedgerCycleRow> rows;
  if (!contract.contractStartDate) return rows;
  std::stable_sort(paidPayments.begin(), paidPayments.end(), [](const Payment& a, const Payment& b) {
    return a.actualPayedDate->isBefore(*b.actualPayedDate);
  });
  const DateTime start = *contract.contractStartDate;
  const bool open = !contract.contractEndDate;
  const int totalMonths = open ? 0 : monthsBetween(start, *contract.contractEndDate);
  const int cycle = cycleMonthsOf(agreement);
  const double rent = agreement.rentPrice.value_or(0);
  const QString paidText = translate("paid"), overdueText = translate("overdue");
  const QString dueText = translate(dueWord == LedgerDueWord::due ? "due" : "pending");
  int covered = 0;
  size_t next = 0;
  while (int(rows.size()) < kMaxCycleRows) {
    const bool paymentLeft = next < paidPayments.size();
    const DateTime dueDate = addMonths(start, covered);
    if (open) {
      if (!paymentLeft && dueDate.isAfter(now)) break;
    } else if (covered >= totalMonths && !paymentLeft) {
      // A payment beyond the term is still listed: the collected rent counts it.
      break;
    }
    LedgerCycleRow row;
    row.dueDate = dueDate;
    if (paymentLeft) {
      row.months = atLeastOne(paidPayments[next].paidForCycle, cycle);
    } else {
      row.months = open ? cycle : std::min(cycle, totalMonths - covered);
    }
    row.expectedAmount = row.months < 1 ? 0 : rent / cycle * row.months;
    if (paymentLeft) {
      row.paidDate = paidPayments[next].actualPayedDate;
      row.paidAmount = paidPayments[next].paidAmount;
      row.status = LedgerCycleRow::Status::paid;
      row.statusText = paidText;
      ++next;
    } else if (dueDate.isBefore(now)) {
      row.status = LedgerCycleRow::Status::overdue;
      row.statusText = overdueText;
    } else {
      row.status = LedgerCycleRow::Status::due;
      row.statusText = dueText;
    }
    covered += row.months;
    rows.push_back(std::move(row));
  }
  return rows;
}

double ContractFacts::rentToBeCollected() const {
  return agreement.rentPrice.value_or(0) / double(cycleMonthsOf(agreement)) * durationMonths;
}

ContractFacts contractFacts(const Contract& contract, const ReportRecords& records, const PropertyMap& properties) {
  ContractFacts facts;
  for (const Agreement& a : records.agreements)
    if (a.contractId && a.contractId == contract.contractId) facts.agreement = a;
  if (facts.agreement.agreementId)
    for (const Payment& p : records.payments)
      if (p.agreementId == facts.agreement.agreementId && p.actualPayedDate) facts.paidPayments.push_back(p);
  const Tenant* tenant = nullptr;
  for (const Tenant& t : records.tenants)
    if (t.tenantId && t.tenantId == contract.tenantId) {
      tenant = &t;
      break;
    }
  facts.tenantName = tenant ? (QString::fromStdString(tenant->tenantFirstName) + ' ' +
                               QString::fromStdString(tenant->tenantLastName.value_or(""))).trimmed()
                            : translate("noTenant");
  facts.durationMonths = contract.contractEndDate && contract.contractStartDate
                             ? monthsBetween(*contract.contractStartDate, *contract.contractEndDate)
                             : 0;
  const auto chain = ancestorChain(contract.propertyId, properties);
  facts.propertyPath = chain.empty() ? QString() : reportLocationText(chain);
  facts.owners = findOwnersUpChain(contract.propertyId, properties);
  const std::optional<DateTime> start = contract.contractStartDate;
  const std::optional<DateTime> end = contract.contractEndDate ? contract.contractEndDate : start;
  for (const PropertyLog& log : records.logs) {
    if (!log.propertyId || log.propertyId != contract.propertyId || log.logType != "expense") continue;
    if (!log.resolvedAt) {
      facts.pendingExpenses.push_back(&log);
      facts.pendingTotal += log.amount.value_or(0);
    } else if (start && end && log.resolvedAt->isAfter(*start) && log.resolvedAt->isBefore(*end)) {
      facts.resolvedExpenses.push_back(&log);
      facts.resolvedTotal += log.amount.value_or(0);
    }
  }
  for (const Payment& p : facts.paidPayments) facts.collectedRent += p.paidAmount.value_or(0);
  return facts;
}

std::vector<Contract> newestFirst(std::vector<Contract> contracts) {
  std::stable_sort(contracts.begin(), contracts.end(), [](const Contract& a, const Contract& b) {
    const auto sa = a.contractStartDate.value_or(DateTime()), sb = b.contractStartDate.value_or(DateTime());
    return sa.isAfter(sb);
  });
  return contracts;
}

int ledgerContractNumber(const std::vector<Contract>& pageContracts, const Contract& contract) {
  const auto sorted = newestFirst(pageContracts);
  for (size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i].contractId == contract.contractId) return int(sorted.size() - i);
  return 1;
}

}  // namespace tenvora

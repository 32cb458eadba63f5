/*
 * Turns a contract and its records into ledger material: the rows of its payment cycles, its
 * totals and texts, and its number on a page. Facts come in two steps: a lookup gathers pointers
 * to the agreement, payments, tenant and expenses, by scanning the lists or through an index built
 * once, and factsOf then works out the totals. Both lookups settle duplicates alike, so they lead
 * to the same facts. The expense pointers in the result still point into the records, which must
 * outlive it.
 */
#include "features/reports/domain/LedgerFacts.h"

#include <algorithm>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DueDay.h"
#include "core/foundation/MonthCounts.h"
#include "core/l10n/Translate.h"

namespace tenvora {
namespace {

// Enough cycles for a century of monthly rent; damaged dates never loop for ever.
constexpr int kMaxCycleRows = 1200;

// The results serve as divisors and as loop steps here, so a value below 1 would divide by zero or
// stop the cycle walk from advancing.
int atLeastOne(std::optional<std::int64_t> v, int fallback) { return int(boundedMonths(v, 1, fallback)); }

}  // namespace

int cycleMonthsOf(const Agreement& agreement) { return atLeastOne(agreement.paymentCycle, 1); }

std::vector<LedgerCycleRow> contractCycleRows(const Contract& contract, const Agreement& agreement,
                                              std::vector<Payment> paidPayments, const DateTime& now,
                                              LedgerDueWord dueWord) {
  std::vector<LedgerCycleRow> rows;
  // Every due date is counted from the start date, so without one there is nothing to list.
  if (!contract.contractStartDate) return rows;
  {
    // Oldest first, in record order on a tie. Each instant is worked out once: a local time goes
    // through the time zone on every comparison otherwise.
    std::vector<std::pair<std::int64_t, size_t>> order;
    order.reserve(paidPayments.size());
    // actualPayedDate is read unchecked: callers must pass only payments that have it, as the
    // lists built by contractFacts do.
    for (size_t i = 0; i < paidPayments.size(); ++i)
      order.emplace_back(paidPayments[i].actualPayedDate->microsecondsSinceEpoch(), i);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Payment> sorted;
    sorted.reserve(paidPayments.size());
    for (const auto& entry : order) sorted.push_back(std::move(paidPayments[entry.second]));
    paidPayments = std::move(sorted);
  }
  const DateTime start = *contract.contractStartDate;
  const bool open = !contract.contractEndDate;
  // For an open contract the 0 is never used as a limit; the open branches below decide when its
  // rows end.
  const int totalMonths = open ? 0 : monthsBetween(start, *contract.contractEndDate);
  const int cycle = cycleMonthsOf(agreement);
  const double rent = agreement.rentPrice.value_or(0);
  const QString paidText = translate("paid"), overdueText = translate("overdue");
  const QString dueText = translate(dueWord == LedgerDueWord::due ? "due" : "pending");
  int covered = 0;
  size_t next = 0;
  // Each turn adds one row and moves covered on by its months. With a 12-month term, a cycle of 3
  // and one payment for 6 months, the rows start at months 0 (paid, 6), 6 and 9 (unpaid, 3 each),
  // and the loop ends at 12.
  while (int(rows.size()) < kMaxCycleRows) {
    const bool paymentLeft = next < paidPayments.size();
    // Counted from the start each time, not from the previous row, so a day adjusted in one month
    // is not carried into the next.
    const DateTime dueDate = addMonths(start, covered);
    if (open) {
      // Once the payments are used up, an open contract goes on only until the first due date that
      // lies in the future.
      if (!paymentLeft && daysUntilDue(dueDate, now) > 0) break;
    } else if (covered >= totalMonths && !paymentLeft) {
      // A payment beyond the term is still listed: the collected rent counts it.
      break;
    }
    LedgerCycleRow row;
    row.dueDate = dueDate;
    if (paymentLeft) {
      // A payment may cover more or fewer months than the cycle; one that names no months counts
      // as a whole cycle.
      row.months = atLeastOne(paidPayments[next].paidForCycle, cycle);
    } else {
      // The last unpaid row is cut to what is left of the term: with 14 months, a cycle of 3 and
      // 12 covered, it holds 2. The break above keeps the remainder positive.
      row.months = open ? cycle : std::min(cycle, totalMonths - covered);
    }
    // The rent is the price of a whole cycle, so it is scaled by months: 3000 for a cycle of 3
    // gives 2000 for a row of 2.
    row.expectedAmount = row.months < 1 ? 0 : rent / cycle * row.months;
    if (paymentLeft) {
      row.paidDate = paidPayments[next].actualPayedDate;
      row.paidAmount = paidPayments[next].paidAmount;
      row.status = LedgerCycleRow::Status::paid;
      row.statusText = paidText;
      ++next;
    } else if (dueStanding(dueDate, now) == DueStanding::overdue) {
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

// A rent of 3000 per 3-month cycle over 12 months gives 12000. The result is 0 without a rent or
// when durationMonths is 0, as for a contract with no end date.
double ContractFacts::rentToBeCollected() const {
  return agreement.rentPrice.value_or(0) / double(cycleMonthsOf(agreement)) * durationMonths;
}

namespace {

// The records one contract's facts are drawn from.
struct ContractRecords {
  // Stays null when no agreement matches; the facts then keep a default one.
  const Agreement* agreement = nullptr;
  std::vector<const Payment*> datedPayments;  // of the agreement, in record order
  const Tenant* tenant = nullptr;
  std::vector<const PropertyLog*> expenses;  // of the property, in record order
};

ContractFacts factsOf(const Contract& contract, const ContractRecords& found, const PropertyMap& properties) {
  ContractFacts facts;
  if (found.agreement) facts.agreement = *found.agreement;
  // Copied in record order; contractCycleRows does its own sorting.
  for (const Payment* p : found.datedPayments) facts.paidPayments.push_back(*p);
  // Trimming removes the joining space when the last name is absent.
  facts.tenantName = found.tenant ? (QString::fromStdString(found.tenant->tenantFirstName) + ' ' +
                                     QString::fromStdString(found.tenant->tenantLastName.value_or(""))).trimmed()
                                  : translate("noTenant");
  facts.durationMonths = contract.contractEndDate && contract.contractStartDate
                             ? monthsBetween(*contract.contractStartDate, *contract.contractEndDate)
                             : 0;
  const auto chain = ancestorChain(contract.propertyId, properties);
  // The empty chain is caught here because reportLocationText would turn it into "N/A", while the
  // facts promise an empty path.
  facts.propertyPath = chain.empty() ? QString() : reportLocationText(chain);
  facts.owners = findOwnersUpChain(contract.propertyId, properties);
  const std::optional<DateTime> start = contract.contractStartDate;
  const std::optional<DateTime> end = contract.contractEndDate ? contract.contractEndDate : start;
  // Unresolved expenses count whatever their date. A resolved one that falls on the exact start or
  // end instant, or outside the term, goes into neither list. An absent amount adds 0.
  for (const PropertyLog* log : found.expenses) {
    if (!log->resolvedAt) {
      facts.pendingExpenses.push_back(log);
      facts.pendingTotal += log->amount.value_or(0);
    } else if (start && end && log->resolvedAt->isAfter(*start) && log->resolvedAt->isBefore(*end)) {
      facts.resolvedExpenses.push_back(log);
      facts.resolvedTotal += log->amount.value_or(0);
    }
  }
  for (const Payment& p : facts.paidPayments) facts.collectedRent += p.paidAmount.value_or(0);
  return facts;
}

// The id test also lets contractRecordIndexOf read propertyId without checking it again.
bool isExpense(const PropertyLog& log) { return log.propertyId && log.logType == "expense"; }

}  // namespace

ContractFacts contractFacts(const Contract& contract, const ReportRecords& records, const PropertyMap& properties) {
  ContractRecords found;
  // There is no break, so the last matching agreement wins. The id is tested first because two
  // absent ids would compare equal.
  for (const Agreement& a : records.agreements)
    if (a.contractId && a.contractId == contract.contractId) found.agreement = &a;
  if (found.agreement && found.agreement->agreementId)
    for (const Payment& p : records.payments)
      if (p.agreementId == found.agreement->agreementId && p.actualPayedDate) found.datedPayments.push_back(&p);
  // Unlike the agreement, the first match wins here, so the loop stops at it.
  for (const Tenant& t : records.tenants)
    if (t.tenantId && t.tenantId == contract.tenantId) {
      found.tenant = &t;
      break;
    }
  for (const PropertyLog& log : records.logs)
    if (isExpense(log) && log.propertyId == contract.propertyId) found.expenses.push_back(&log);
  return factsOf(contract, found, properties);
}

// The keys are views of the ids inside the records and the values point at the records, so
// changing or moving those lists invalidates the index. Plain assignment keeps the last agreement
// of a contract.
ContractRecordIndex contractRecordIndexOf(const ReportRecords& records) {
  ContractRecordIndex index;
  for (const Agreement& a : records.agreements)
    if (a.contractId) index.lastAgreementOfContract[*a.contractId] = &a;
  for (const Payment& p : records.payments)
    if (p.agreementId && p.actualPayedDate) index.datedPaymentsOfAgreement[*p.agreementId].push_back(&p);
  // try_emplace leaves an existing entry alone, which keeps the first tenant with an id.
  for (const Tenant& t : records.tenants)
    if (t.tenantId) index.firstTenantWithId.try_emplace(*t.tenantId, &t);
  for (const PropertyLog& log : records.logs)
    if (isExpense(log)) index.expensesOfProperty[*log.propertyId].push_back(&log);
  return index;
}

ContractFacts contractFacts(const Contract& contract, const ContractRecordIndex& index, const PropertyMap& properties) {
  // Gives a pointer to the mapped value, or null for an absent id or an unknown key. For the maps
  // that hold pointers this is a pointer to a pointer, hence the extra dereference below.
  auto find = [](const auto& map, const std::optional<std::string>& id) -> const decltype(map.begin()->second)* {
    if (!id) return nullptr;
    const auto it = map.find(*id);
    return it == map.end() ? nullptr : &it->second;
  };
  ContractRecords found;
  if (const auto* a = find(index.lastAgreementOfContract, contract.contractId)) found.agreement = *a;
  if (found.agreement)
    if (const auto* paid = find(index.datedPaymentsOfAgreement, found.agreement->agreementId)) found.datedPayments = *paid;
  if (const auto* t = find(index.firstTenantWithId, contract.tenantId)) found.tenant = *t;
  if (const auto* logs = find(index.expensesOfProperty, contract.propertyId)) found.expenses = *logs;
  return factsOf(contract, found, properties);
}

std::vector<Contract> newestFirst(std::vector<Contract> contracts) {
  std::stable_sort(contracts.begin(), contracts.end(), [](const Contract& a, const Contract& b) {
    // Contracts without a start date all share the default DateTime, so they keep their order
    // among themselves.
    const auto sa = a.contractStartDate.value_or(DateTime()), sb = b.contractStartDate.value_or(DateTime());
    return sa.isAfter(sb);
  });
  return contracts;
}

// With three contracts the newest, at position 0, gets 3 and the oldest gets 1. A contract that is
// not on the page also gets 1. Each call sorts its own copy of the list.
int ledgerContractNumber(const std::vector<Contract>& pageContracts, const Contract& contract) {
  const auto sorted = newestFirst(pageContracts);
  for (size_t i = 0; i < sorted.size(); ++i)
    if (sorted[i].contractId == contract.contractId) return int(sorted.size() - i);
  return 1;
}

}  // namespace tenvora

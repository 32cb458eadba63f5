#pragma once
#include <QString>

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/foundation/DateTime.h"
#include "features/reports/domain/PropertyPaths.h"
#include "features/reports/domain/ReportRecords.h"

namespace tenvora {

// One payment cycle of a contract's ledger.
struct LedgerCycleRow {
  DateTime dueDate;
  std::optional<DateTime> paidDate;
  double expectedAmount = 0;
  std::optional<double> paidAmount;
  int months = 1;
  enum class Status { paid, overdue, due } status = Status::due;
  QString statusText;  // translated
};

// Unpaid, not overdue: "due" in the PDF, "pending" in the workbook.
enum class LedgerDueWord { due, pending };

// The cycles of a contract: paid payments (oldest first) fill the cycles one by one, then the
// unpaid cycles follow, due from where the paid ones ended. A contract with an end date lists
// its whole term and any payment beyond it; one without lists its paid cycles and the unpaid
// ones up to the cycle holding now. A cycle or paidForCycle below 1 counts as 1.
std::vector<LedgerCycleRow> contractCycleRows(const Contract& contract, const Agreement& agreement,
                                              std::vector<Payment> paidPayments, const DateTime& now,
                                              LedgerDueWord dueWord = LedgerDueWord::due);

// What the ledger documents say of one contract.
struct ContractFacts {
  Agreement agreement;  // every field absent when the contract has none
  std::vector<Payment> paidPayments;
  QString tenantName;
  QString propertyPath;  // empty when the property is unknown
  std::vector<PropertyOwner> owners;
  int durationMonths = 0;
  std::vector<const PropertyLog*> resolvedExpenses;  // resolved strictly inside the term
  std::vector<const PropertyLog*> pendingExpenses;
  double collectedRent = 0;
  double resolvedTotal = 0;
  double pendingTotal = 0;
  double netIncome() const { return collectedRent - resolvedTotal; }
  // rent / cycle x duration
  double rentToBeCollected() const;
};

// The records a contract's facts are drawn from, found by id in one pass over the records, for
// documents that work out the facts of many contracts. It points into the records it was made of.
struct ContractRecordIndex {
  std::unordered_map<std::string_view, const Agreement*> lastAgreementOfContract;
  std::unordered_map<std::string_view, std::vector<const Payment*>> datedPaymentsOfAgreement;  // in record order
  std::unordered_map<std::string_view, const Tenant*> firstTenantWithId;
  std::unordered_map<std::string_view, std::vector<const PropertyLog*>> expensesOfProperty;  // in record order
};
ContractRecordIndex contractRecordIndexOf(const ReportRecords& records);

ContractFacts contractFacts(const Contract& contract, const ReportRecords& records, const PropertyMap& properties);
ContractFacts contractFacts(const Contract& contract, const ContractRecordIndex& index, const PropertyMap& properties);

// The agreement's cycle in months, at least 1.
int cycleMonthsOf(const Agreement& agreement);

// Numbers of the contracts of a ledger page: the count minus the position in the contracts
// sorted newest start first (stable), so the oldest is 1.
int ledgerContractNumber(const std::vector<Contract>& pageContracts, const Contract& contract);
// The page's contracts newest start first; equal starts keep their order.
std::vector<Contract> newestFirst(std::vector<Contract> contracts);

}  // namespace tenvora

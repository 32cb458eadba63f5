/*
 * Joins the payments of one month or year in a ledger to their agreements, contracts and tenants,
 * and returns them as rows sorted by payment date. The rows point into the ledger's own vectors
 * and hold it through a shared pointer, so those pointers stay valid as long as a row does. The
 * request captures the calendar flag where it is built, and the computation sets that flag again
 * before it compares a date.
 */
#include "features/reminders/domain/HistoryRows.h"

#include <algorithm>
#include <unordered_map>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"

namespace tenvora {

namespace {

// Built once and kept for the program's life, so the reference can be handed out freely. The
// search sees it too: typing "tenant" finds payments whose tenant record is missing.
const TenantModel& placeholderTenant() {
  static const TenantModel tenant = [] {
    TenantModel t;
    t.tenantFirstName = "Tenant";
    return t;
  }();
  return tenant;
}

template <class T>
const T& recordOr(const T* record) {
  static const T none{};
  return record ? *record : none;
}

}  // namespace

const PaymentModel& HistoryRow::payment() const { return recordOr(paymentRecord); }
const AgreementModel& HistoryRow::agreement() const { return recordOr(agreementRecord); }
const ContractModel& HistoryRow::contract() const { return recordOr(contractRecord); }
const TenantModel& HistoryRow::tenant() const { return tenantRecord ? *tenantRecord : placeholderTenant(); }

// Compares what the records hold, not where they lie, so rows read from two ledgers with the same
// content are equal. The ledger pointer itself is left out.
bool HistoryRow::operator==(const HistoryRow& o) const {
  return payment() == o.payment() && agreement() == o.agreement() && contract() == o.contract() &&
         tenant() == o.tenant() && amount == o.amount && paymentDate == o.paymentDate && propertyType == o.propertyType;
}

HistoryRequest historyRequestOf(std::shared_ptr<const LedgerData> ledger, bool isMonthly, const DateTime& month,
                                const DateTime& year, const QString& searchText,
                                std::shared_ptr<const PropertiesById> propertiesById) {
  return {std::move(ledger), isMonthly, month, year, searchText, ethiopianCalendarEnabled(), std::move(propertiesById)};
}

std::vector<HistoryRow> computeHistoryRows(const HistoryRequest& request) {
  setEthiopianCalendarEnabled(request.ethiopianCalendar);
  if (!request.ledger) return {};
  const LedgerData& ledger = *request.ledger;
  // Without a property map a search can still match tenant names, but no unit or building.
  static const PropertiesById noUnits;
  const PropertiesById& units = request.propertiesById ? *request.propertiesById : noUnits;
  // The first record of an id wins, as a search from the front would find it.
  std::unordered_map<std::string, const AgreementModel*> agreements;
  for (const auto& a : ledger.agreements)
    if (a.agreementId) agreements.emplace(*a.agreementId, &a);
  std::unordered_map<std::string, const ContractModel*> contracts;
  for (const auto& c : ledger.contracts)
    if (c.contractId) contracts.emplace(*c.contractId, &c);
  std::unordered_map<std::string, const TenantModel*> tenants;
  for (const auto& t : ledger.tenants)
    if (t.tenantId) tenants.emplace(*t.tenantId, &t);
  // A search of blanks only becomes empty and so narrows nothing.
  const QString search = request.searchText.toLower().trimmed();

  std::vector<HistoryRow> rows;
  for (const PaymentModel& payment : ledger.payments) {
    if (!payment.actualPayedDate) continue;
    const bool inPeriod = request.isMonthly ? isSameMonth(*payment.actualPayedDate, request.month)
                                            : isSameYear(*payment.actualPayedDate, request.year);
    if (!inPeriod || !payment.agreementId) continue;
    const auto a = agreements.find(*payment.agreementId);
    if (a == agreements.end() || !a->second->contractId) continue;
    const auto c = contracts.find(*a->second->contractId);
    if (c == contracts.end()) continue;
    const ContractModel& contract = *c->second;
    // A missing tenant does not drop the row, unlike a missing agreement or contract.
    const TenantModel* tenant = nullptr;
    if (contract.tenantId) {
      if (auto t = tenants.find(*contract.tenantId); t != tenants.end()) tenant = t->second;
    }
    if (!search.isEmpty() &&
        !matchesTenantOrUnit(tenant ? *tenant : placeholderTenant(), contract.propertyId, search, units))
      continue;
    // `payment` is a reference into the ledger, so its address is that of the stored record. The
    // values follow the field order of HistoryRow.
    rows.push_back({request.ledger, &payment, a->second, &contract, tenant, payment.paidAmount.value_or(0.0),
                    *payment.actualPayedDate, contract.propertyType});
  }
  // Stable, so payments of the same date keep the ledger's order.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const HistoryRow& x, const HistoryRow& y) { return x.paymentDate < y.paymentDate; });
  return rows;
}

}  // namespace tenvora

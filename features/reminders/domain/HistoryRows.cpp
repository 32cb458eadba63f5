#include "features/reminders/domain/HistoryRows.h"

#include <algorithm>
#include <unordered_map>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"

namespace tenvora {

HistoryRequest historyRequestOf(const LedgerData& ledger, bool isMonthly, const DateTime& month, const DateTime& year,
                                const QString& searchText, const PropertiesById& propertiesById) {
  return {ledger.payments, ledger.agreements, ledger.contracts, ledger.tenants, isMonthly, month, year,
          searchText,      ethiopianCalendarEnabled(),          propertiesById};
}

std::vector<HistoryRow> computeHistoryRows(const HistoryRequest& request) {
  setEthiopianCalendarEnabled(request.ethiopianCalendar);
  // The first record of an id wins, as a search from the front would find it.
  std::unordered_map<std::string, const AgreementModel*> agreements;
  for (const auto& a : request.agreements)
    if (a.agreementId) agreements.emplace(*a.agreementId, &a);
  std::unordered_map<std::string, const ContractModel*> contracts;
  for (const auto& c : request.contracts)
    if (c.contractId) contracts.emplace(*c.contractId, &c);
  std::unordered_map<std::string, const TenantModel*> tenants;
  for (const auto& t : request.tenants)
    if (t.tenantId) tenants.emplace(*t.tenantId, &t);
  const QString search = request.searchText.toLower().trimmed();

  std::vector<HistoryRow> rows;
  for (const PaymentModel& payment : request.payments) {
    if (!payment.actualPayedDate) continue;
    const bool inPeriod = request.isMonthly ? isSameMonth(*payment.actualPayedDate, request.month)
                                            : isSameYear(*payment.actualPayedDate, request.year);
    if (!inPeriod || !payment.agreementId) continue;
    const auto a = agreements.find(*payment.agreementId);
    if (a == agreements.end() || !a->second->contractId) continue;
    const auto c = contracts.find(*a->second->contractId);
    if (c == contracts.end()) continue;
    const ContractModel& contract = *c->second;
    TenantModel tenant;
    tenant.tenantFirstName = "Tenant";
    if (contract.tenantId) {
      if (auto t = tenants.find(*contract.tenantId); t != tenants.end()) tenant = *t->second;
    }
    if (!search.isEmpty() && !matchesTenantOrUnit(tenant, contract.propertyId, search, request.propertiesById)) continue;
    rows.push_back({payment, *a->second, contract, tenant, payment.paidAmount.value_or(0.0), *payment.actualPayedDate,
                    contract.propertyType});
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const HistoryRow& x, const HistoryRow& y) { return x.paymentDate < y.paymentDate; });
  return rows;
}

}  // namespace tenvora

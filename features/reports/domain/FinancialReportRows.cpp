#include "features/reports/domain/FinancialReportRows.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "core/calendar/DateArithmetic.h"
#include "core/l10n/Translate.h"

namespace tenvora {

bool ReportPeriod::contains(const DateTime& value) const {
  return kind == ReportPeriodKind::monthly ? isSameMonth(value, date) : isSameYear(value, date);
}

ReportLookups reportLookupsOf(const ReportRecords& records) {
  ReportLookups l;
  l.properties = propertyMapOf(records.properties);
  l.agreements.reserve(records.agreements.size());
  l.contracts.reserve(records.contracts.size());
  l.tenants.reserve(records.tenants.size());
  for (const Agreement& a : records.agreements)
    if (a.agreementId) l.agreements[*a.agreementId] = &a;
  for (const Contract& c : records.contracts)
    if (c.contractId) l.contracts[*c.contractId] = &c;
  for (const Tenant& t : records.tenants)
    if (t.tenantId) l.tenants[*t.tenantId] = &t;
  return l;
}

const ReportLookups::Node& ReportLookups::node(const std::optional<std::string>& propertyId) const {
  static const Node none;
  if (!propertyId) return none;
  const auto known = properties.find(*propertyId);
  if (known == properties.end()) return none;  // no ancestors, no owner
  auto it = nodes_.find(known->first);
  if (it == nodes_.end())
    it = nodes_.emplace(known->first, Node{ancestorChain(propertyId, properties), reportOwnerName(propertyId, properties)}).first;
  return it->second;
}

const Tenant& placeholderReportTenant() {
  static const Tenant placeholder = [] {
    Tenant t;
    t.tenantFirstName = "N/A";
    return t;
  }();
  return placeholder;
}

QString reportTenantName(const Tenant* tenant) {
  if (!tenant) tenant = &placeholderReportTenant();
  return (QString::fromStdString(tenant->tenantFirstName) + ' ' +
          QString::fromStdString(tenant->tenantLastName.value_or("")))
      .trimmed();
}

namespace {

template <class Map>
auto find(const Map& map, const std::optional<std::string>& id) -> decltype(map.begin()->second) {
  if (!id) return nullptr;
  const auto it = map.find(*id);
  return it == map.end() ? nullptr : it->second;
}

const Tenant* tenantOf(const Contract& contract, const ReportLookups& l) {
  const Tenant* t = find(l.tenants, contract.tenantId);
  return t ? t : &placeholderReportTenant();
}

// Stable sort by a time taken once per row: a local time's instant goes through the time zone each
// time it is asked for, which a comparison sort would do n log n times.
template <class Row, class Key>
void stableSortByInstant(std::vector<Row>& rows, Key&& instantOf) {
  std::vector<std::pair<std::int64_t, size_t>> keys;
  keys.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(instantOf(rows[i]), i);
  std::stable_sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<Row> sorted;
  sorted.reserve(rows.size());
  for (const auto& k : keys) sorted.push_back(std::move(rows[k.second]));
  rows = std::move(sorted);
}

struct StatusTexts {
  QString resolved = translate("resolved"), pending = translate("pending");
};

FinancialExpenseRow expenseRow(const PropertyLog& log, bool resolved, const ReportLookups& l, const StatusTexts& texts) {
  const ReportLookups::Node& node = l.node(log.propertyId);
  FinancialExpenseRow row;
  row.ancestors = node.ancestors;
  row.log = &log;
  if (resolved) row.resolvedDate = log.resolvedAt;
  row.price = log.amount.value_or(0);
  row.status = resolved ? texts.resolved : texts.pending;
  row.ownerName = node.ownerName;
  return row;
}

// The expense logs of each listed property, in list order, then log order.
template <class Fn>
void forEachListedExpense(const ReportRecords& records, Fn&& fn) {
  std::unordered_map<std::string_view, std::vector<const PropertyLog*>> byProperty;
  for (const PropertyLog& log : records.logs)
    if (log.logType == "expense" && log.propertyId) byProperty[*log.propertyId].push_back(&log);
  for (const Property& p : records.properties) {
    if (!p.propertyId) continue;
    const auto it = byProperty.find(*p.propertyId);
    if (it == byProperty.end()) continue;
    for (const PropertyLog* log : it->second) fn(*log);
  }
}

}  // namespace

std::vector<FinancialPaymentRow> collectPaymentRows(const ReportPeriod& period, const ReportRecords& records,
                                                    const ReportLookups& l) {
  std::vector<FinancialPaymentRow> rows;
  for (const Payment& p : records.payments) {
    if (!p.actualPayedDate || !period.contains(*p.actualPayedDate)) continue;
    const Agreement* a = find(l.agreements, p.agreementId);
    const Contract* c = a ? find(l.contracts, a->contractId) : nullptr;
    if (!c) continue;
    const Property* property = find(l.properties, c->propertyId);
    if (!property) continue;
    const ReportLookups::Node& node = l.node(c->propertyId);
    rows.push_back({node.ancestors, tenantOf(*c, l), p.paidAmount.value_or(0), *p.actualPayedDate, node.ownerName});
  }
  stableSortByInstant(rows, [](const FinancialPaymentRow& r) { return r.paymentDate.microsecondsSinceEpoch(); });
  return rows;
}

std::vector<FinancialDueRow> collectDueRows(const ReportPeriod& period, const ReportRecords& records,
                                            const ReportLookups& l, const DateTime& now) {
  // Months paid per agreement, counted once over all payments.
  std::unordered_map<std::string_view, std::int64_t> monthsPaidByAgreement;
  monthsPaidByAgreement.reserve(records.agreements.size());
  for (const Payment& p : records.payments)
    if (p.actualPayedDate && p.agreementId) monthsPaidByAgreement[*p.agreementId] += p.paidForCycle.value_or(1);
  std::unordered_map<std::string_view, std::vector<const Agreement*>> agreementsByContract;
  agreementsByContract.reserve(records.agreements.size());
  for (const Agreement& a : records.agreements)
    if (a.contractId) agreementsByContract[*a.contractId].push_back(&a);

  const QString overdueText = translate("overdue"), dueTodayText = translate("dueToday"), dueText = translate("due");
  std::vector<FinancialDueRow> rows;
  for (const Contract& c : records.contracts) {
    if (c.contractEndedOn || !c.contractId || !c.contractStartDate) continue;
    const auto agreements = agreementsByContract.find(*c.contractId);
    if (agreements == agreementsByContract.end()) continue;
    std::int64_t monthsPaid = 0;
    for (const Agreement* a : agreements->second)
      if (a->agreementId) {
        const auto it = monthsPaidByAgreement.find(*a->agreementId);
        if (it != monthsPaidByAgreement.end()) monthsPaid += it->second;
      }
    const DateTime dueDate = addMonths(*c.contractStartDate, int(std::clamp<std::int64_t>(monthsPaid, -1200000, 1200000)));
    const int contractMonths = c.contractEndDate ? monthsBetween(*c.contractStartDate, *c.contractEndDate) : 0;
    if (!period.contains(dueDate) || monthsPaid >= contractMonths) continue;
    if (!find(l.properties, c.propertyId)) continue;
    const ReportLookups::Node& node = l.node(c.propertyId);
    FinancialDueRow row;
    row.ancestors = node.ancestors;
    row.tenant = tenantOf(c, l);
    row.dueDate = dueDate;
    row.amount = agreements->second.back()->rentPrice.value_or(0);
    const std::int64_t days = (dueDate.microsecondsSinceEpoch() - now.microsecondsSinceEpoch()) / 86'400'000'000LL;
    row.statusKind = days < 0 ? FinancialDueRow::Status::overdue
                     : days == 0 ? FinancialDueRow::Status::dueToday
                                 : FinancialDueRow::Status::due;
    row.status = days < 0 ? overdueText : days == 0 ? dueTodayText : dueText;
    row.ownerName = node.ownerName;
    rows.push_back(std::move(row));
  }
  stableSortByInstant(rows, [](const FinancialDueRow& r) { return r.dueDate.microsecondsSinceEpoch(); });
  return rows;
}

std::vector<FinancialExpenseRow> collectPendingExpenseRows(const ReportRecords& records, const ReportLookups& l) {
  const StatusTexts texts;
  std::vector<FinancialExpenseRow> rows;
  forEachListedExpense(records, [&](const PropertyLog& log) {
    if (!log.resolvedAt) rows.push_back(expenseRow(log, false, l, texts));
  });
  return rows;
}

std::vector<FinancialExpenseRow> collectResolvedExpenseRows(const ReportPeriod& period, const ReportRecords& records,
                                                            const ReportLookups& l) {
  const StatusTexts texts;
  std::vector<FinancialExpenseRow> rows;
  forEachListedExpense(records, [&](const PropertyLog& log) {
    if (log.resolvedAt && period.contains(*log.resolvedAt)) rows.push_back(expenseRow(log, true, l, texts));
  });
  stableSortByInstant(rows, [](const FinancialExpenseRow& r) { return r.resolvedDate->microsecondsSinceEpoch(); });
  return rows;
}

std::vector<FinancialExpenseRow> collectExpenseRows(const ReportPeriod& period, const ReportRecords& records,
                                                    const ReportLookups& l) {
  const StatusTexts texts;
  std::vector<FinancialExpenseRow> rows;
  forEachListedExpense(records, [&](const PropertyLog& log) {
    if (!log.resolvedAt) rows.push_back(expenseRow(log, false, l, texts));
    else if (period.contains(*log.resolvedAt)) rows.push_back(expenseRow(log, true, l, texts));
  });
  // Pending first in log order, then resolved newest first: a pending row sorts below every instant.
  stableSortByInstant(rows, [](const FinancialExpenseRow& r) {
    return r.resolvedDate ? -r.resolvedDate->microsecondsSinceEpoch() : std::numeric_limits<std::int64_t>::min();
  });
  return rows;
}

double sumPaymentAmounts(const std::vector<FinancialPaymentRow>& rows) {
  double sum = 0;
  for (const auto& r : rows) sum += r.amount;
  return sum;
}

double sumExpensePrices(const std::vector<FinancialExpenseRow>& rows) {
  double sum = 0;
  for (const auto& r : rows) sum += r.price;
  return sum;
}

}  // namespace tenvora

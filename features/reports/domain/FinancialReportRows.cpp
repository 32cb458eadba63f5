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
  return node(known->second);
}

const ReportLookups::Node& ReportLookups::node(const Property* property) const {
  auto [it, added] = nodes_.try_emplace(property);
  if (added) {
    Node& n = it->second;
    n.ancestors = ancestorChain(property->propertyId, properties);
    // The owner walk goes up the same chain: its first node with owners, from the property upwards.
    for (auto up = n.ancestors.rbegin(); up != n.ancestors.rend(); ++up)
      if ((*up)->owners && !(*up)->owners->empty()) {
        n.ownerName = reportOwnerName((*up)->propertyId, properties);
        break;
      }
  }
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

// A lookup that remembers its last answer: records of one parent usually follow each other.
template <class Map>
class RecentFind {
  using Found = typename Map::mapped_type;

 public:
  explicit RecentFind(const Map& map) : map_(map) {}
  Found operator()(const std::optional<std::string>& id) {
    if (!id) return nullptr;
    if (!last_ || *last_ != *id) {
      last_ = &*id;
      found_ = find(map_, id);
    }
    return found_;
  }

 private:
  const Map& map_;
  const std::string* last_ = nullptr;
  Found found_ = nullptr;
};

const Tenant* tenantOf(const Contract& contract, const ReportLookups& l) {
  const Tenant* t = find(l.tenants, contract.tenantId);
  return t ? t : &placeholderReportTenant();
}

// Instants of times, each wall-clock reading asked of the time zone once: a local time's instant goes
// through the zone every time it is asked for, and a report's rows share few distinct dates.
class Instants {
 public:
  std::int64_t of(const DateTime& t) {
    if (t.isUtc()) return t.microsecondsSinceEpoch();
    const std::int64_t wall = DateTime::daysFromCivil(t.year(), t.month(), t.day()) * 86'400'000'000LL +
                              ((t.hour() * 60LL + t.minute()) * 60 + t.second()) * 1'000'000LL +
                              t.millisecond() * 1000LL + t.microsecond();
    auto [it, added] = local_.try_emplace(wall, 0);
    if (added) it->second = t.microsecondsSinceEpoch();
    return it->second;
  }

 private:
  std::unordered_map<std::int64_t, std::int64_t> local_;
};

// Stable sort by a time taken once per row, so a comparison sort does not ask for it n log n times.
template <class Row, class Key>
void stableSortByInstant(std::vector<Row>& rows, Key&& keyOf) {
  Instants instants;
  std::vector<std::pair<std::int64_t, size_t>> keys;
  keys.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) keys.emplace_back(keyOf(rows[i], instants), i);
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
    const ReportLookups::Node& node = l.node(property);
    rows.push_back({node.ancestors, tenantOf(*c, l), p.paidAmount.value_or(0), *p.actualPayedDate, node.ownerName});
  }
  stableSortByInstant(rows, [](const FinancialPaymentRow& r, Instants& at) { return at.of(r.paymentDate); });
  return rows;
}

std::vector<FinancialDueRow> collectDueRows(const ReportPeriod& period, const ReportRecords& records,
                                            const ReportLookups& l, const DateTime& now) {
  // One pass over the payments, one over the agreements: months paid and the last agreement per contract
  // id, kept by the position of the record the lookups hold for that id.
  const Agreement* const agreementsBase = records.agreements.data();
  const Contract* const contractsBase = records.contracts.data();
  std::vector<std::int64_t> monthsPaidByAgreement(records.agreements.size(), 0);
  RecentFind agreementOf(l.agreements);
  for (const Payment& p : records.payments)
    if (p.actualPayedDate && p.agreementId)
      if (const Agreement* a = agreementOf(p.agreementId)) monthsPaidByAgreement[size_t(a - agreementsBase)] += p.paidForCycle.value_or(1);
  struct ContractPaid {
    std::int64_t months = 0;
    const Agreement* last = nullptr;
  };
  // Without repeated ids every record is the one the lookups hold for its id: no lookup needed to find it.
  const auto withId = [](const auto& list, auto id) {
    return size_t(std::count_if(list.begin(), list.end(), [id](const auto& r) { return (r.*id).has_value(); }));
  };
  const bool oneAgreementPerId = l.agreements.size() == withId(records.agreements, &Agreement::agreementId);
  const bool oneContractPerId = l.contracts.size() == withId(records.contracts, &Contract::contractId);
  std::vector<ContractPaid> paidByContract(records.contracts.size());
  for (const Agreement& a : records.agreements) {
    const Contract* c = find(l.contracts, a.contractId);
    if (!c) continue;
    ContractPaid& paid = paidByContract[size_t(c - contractsBase)];
    const Agreement* known = !a.agreementId ? nullptr : oneAgreementPerId ? &a : find(l.agreements, a.agreementId);
    if (known) paid.months += monthsPaidByAgreement[size_t(known - agreementsBase)];
    paid.last = &a;
  }

  const QString overdueText = translate("overdue"), dueTodayText = translate("dueToday"), dueText = translate("due");
  Instants instants;
  const std::int64_t nowUs = instants.of(now);
  std::vector<FinancialDueRow> rows;
  for (const Contract& c : records.contracts) {
    if (c.contractEndedOn || !c.contractId || !c.contractStartDate) continue;
    const Contract* known = oneContractPerId ? &c : find(l.contracts, c.contractId);
    if (!known) continue;
    const ContractPaid& paid = paidByContract[size_t(known - contractsBase)];
    if (!paid.last) continue;
    const std::int64_t monthsPaid = paid.months;
    const DateTime dueDate = addMonths(*c.contractStartDate, int(std::clamp<std::int64_t>(monthsPaid, -1200000, 1200000)));
    const int contractMonths = c.contractEndDate ? monthsBetween(*c.contractStartDate, *c.contractEndDate) : 0;
    if (!period.contains(dueDate) || monthsPaid >= contractMonths) continue;
    const Property* property = find(l.properties, c.propertyId);
    if (!property) continue;
    const ReportLookups::Node& node = l.node(property);
    FinancialDueRow row;
    row.ancestors = node.ancestors;
    row.tenant = tenantOf(c, l);
    row.dueDate = dueDate;
    row.amount = paid.last->rentPrice.value_or(0);
    const std::int64_t days = (instants.of(dueDate) - nowUs) / 86'400'000'000LL;
    row.statusKind = days < 0 ? FinancialDueRow::Status::overdue
                     : days == 0 ? FinancialDueRow::Status::dueToday
                                 : FinancialDueRow::Status::due;
    row.status = days < 0 ? overdueText : days == 0 ? dueTodayText : dueText;
    row.ownerName = node.ownerName;
    rows.push_back(std::move(row));
  }
  stableSortByInstant(rows, [](const FinancialDueRow& r, Instants& at) { return at.of(r.dueDate); });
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
  stableSortByInstant(rows, [](const FinancialExpenseRow& r, Instants& at) { return at.of(*r.resolvedDate); });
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
  stableSortByInstant(rows, [](const FinancialExpenseRow& r, Instants& at) {
    return r.resolvedDate ? -at.of(*r.resolvedDate) : std::numeric_limits<std::int64_t>::min();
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

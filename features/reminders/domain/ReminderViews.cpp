#include "features/reminders/domain/ReminderViews.h"

#include <QMap>

#include <cstdlib>
#include <unordered_set>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/format/Money.h"
#include "core/l10n/Translate.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {

namespace {

QString lowered(const std::string& s) { return QString::fromStdString(s).toLower(); }

bool tenantMatches(const TenantModel& tenant, const QString& needle) {
  const QString full = lowered(tenant.tenantFirstName + " " + tenant.tenantLastName.value_or(""));
  if (full.contains(needle)) return true;
  return tenant.businessName && lowered(*tenant.businessName).contains(needle);
}

// Up from the unit to its root; an id met twice ends the walk, so a parent loop cannot hang it.
bool ancestorMatches(const std::optional<std::string>& propertyId, const QString& needle,
                     const PropertiesById& propertiesById) {
  std::unordered_set<std::string> seen;
  std::optional<std::string> id = propertyId;
  while (id && seen.insert(*id).second) {
    auto it = propertiesById.find(*id);
    if (it == propertiesById.end()) return false;
    if (lowered(it->second.propertyName).contains(needle)) return true;
    id = it->second.parentId;
  }
  return false;
}

QString normalised(const QString& text) { return text.trimmed().toLower(); }

}  // namespace

bool inViewWindow(ReminderViewType type, const DateTime& dueDate, const DateTime& today, const DateTime& selectedMonth,
                  const DateTime& selectedYear) {
  const int days = wholeDaysBetween(today, dueDate);
  switch (type) {
    case ReminderViewType::dueSoon: return days >= 1 && days <= 3;
    case ReminderViewType::dueToday: return days == 0;
    case ReminderViewType::overdue: return days < 0;
    case ReminderViewType::allDue: return days >= 0;
    case ReminderViewType::yearly: return isSameYear(dueDate, selectedYear);
    case ReminderViewType::monthly: return isSameMonth(dueDate, selectedMonth);
  }
  return false;
}

bool matchesTenantOrUnit(const TenantModel& tenant, const std::optional<std::string>& propertyId, const QString& needle,
                         const PropertiesById& propertiesById) {
  return tenantMatches(tenant, needle) || ancestorMatches(propertyId, needle, propertiesById);
}

bool matchesReminderSearch(const DueEntry& entry, const QString& needle, const PropertiesById& propertiesById) {
  return tenantMatches(entry.tenant, needle) || ancestorMatches(entry.contract.propertyId, needle, propertiesById);
}

std::vector<DueEntry> filterDueEntries(const std::vector<DueEntry>& entries, const PropertiesById& propertiesById,
                                       const ReminderQuery& query, const DateTime& now) {
  const QString needle = normalised(query.searchText);
  std::vector<DueEntry> out;
  for (const auto& e : entries) {
    if (!needle.isEmpty() && !matchesReminderSearch(e, needle, propertiesById)) continue;
    if ((needle.isEmpty() || query.searchFollowsView) &&
        !inViewWindow(query.viewType, e.dueDate, now, query.selectedMonth, query.selectedYear))
      continue;
    out.push_back(e);
  }
  return out;
}

CollectionTotals collectionTotals(bool isMonthly, const PropertiesById& propertiesById, const QString& searchText,
                                  const DateTime& selectedMonth, const DateTime& selectedYear, const LedgerData& ledger) {
  const QString needle = normalised(searchText);
  std::unordered_map<std::string, const AgreementModel*> agreements;
  std::unordered_map<std::string, const ContractModel*> contracts;
  std::unordered_map<std::string, const TenantModel*> tenants;
  if (!needle.isEmpty()) {
    for (const auto& a : ledger.agreements)
      if (a.agreementId) agreements.emplace(*a.agreementId, &a);
    for (const auto& c : ledger.contracts)
      if (c.contractId) contracts.emplace(*c.contractId, &c);
    for (const auto& t : ledger.tenants)
      if (t.tenantId) tenants.emplace(*t.tenantId, &t);
  }
  auto find = [](const auto& map, const std::optional<std::string>& id) -> decltype(map.begin()->second) {
    if (!id) return nullptr;
    auto it = map.find(*id);
    return it == map.end() ? nullptr : it->second;
  };
  CollectionTotals totals;
  for (const auto& p : ledger.payments) {
    if (!p.actualPayedDate) continue;
    if (isMonthly ? !isSameMonth(*p.actualPayedDate, selectedMonth) : !isSameYear(*p.actualPayedDate, selectedYear))
      continue;
    if (!needle.isEmpty()) {
      const AgreementModel* a = find(agreements, p.agreementId);
      const ContractModel* c = a ? find(contracts, a->contractId) : nullptr;
      const TenantModel* t = c ? find(tenants, c->tenantId) : nullptr;
      if (!t) continue;
      if (!tenantMatches(*t, needle) && !ancestorMatches(c->propertyId, needle, propertiesById)) continue;
    }
    ++totals.count;
    totals.totalAmount += p.paidAmount.value_or(0.0);
  }
  return totals;
}

QString buildReminderMessage(const DateTime& dueDate, const TenantModel& tenant, double amount, const DateTime& now,
                             const std::optional<QString>& currency) {
  constexpr std::int64_t kDayMicros = 86'400'000'000LL;
  const std::int64_t days = dueDate.difference(now).count() / kDayMicros;  // truncated toward zero
  const char* key = days < 0 ? "paymentReminderOverdue" : days == 0 ? "paymentReminderDueToday" : "paymentReminderDueSoon";
  const std::int64_t count = std::llabs(days);
  const QMap<QString, QString> named{
      {"tenantName", QString::fromStdString(tenant.tenantFirstName)},
      {"formattedAmount", formatMoney(amount, currency ? *currency : translate("birr"))},
      {"daysUntilDue", QString::number(count)},
      {"daysOverdue", QString::number(count)},
      {"daysText", count > 1 ? translate("days") : translate("day")}};
  return translate(key, {}, named);
}

}  // namespace tenvora

#pragma once
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar/PeriodTexts.h"  // firstDayOfCalendarMonth
#include "core/foundation/DateTime.h"
#include "features/reports/domain/IdMap.h"
#include "features/reports/domain/PropertyPaths.h"
#include "features/reports/domain/ReportNames.h"
#include "features/reports/domain/ReportRecords.h"

namespace tenvora {

// "N/A" first name and no last name: a contract whose tenant is unknown.
const Tenant& placeholderReportTenant();
QString reportTenantName(const Tenant* tenant);

// A month or a year of the active calendar.
struct ReportPeriod {
  ReportPeriodKind kind = ReportPeriodKind::monthly;
  DateTime date;
  bool contains(const DateTime& value) const;
};

// Records by id; a later record with the same id replaces an earlier one. Built from one ReportRecords and
// good for it alone: the collections below read both, the lookups' positions into the records' lists included.
// What they work out once for a report (the nodes, the ledger's links) is kept here, so a lookups object
// serves one thread at a time.
struct ReportLookups {
  PropertyMap properties;
  IdMap<Agreement> agreements;
  IdMap<Contract> contracts;
  IdMap<Tenant> tenants;

  // The ancestors and owner of a property, worked out once per property.
  struct Node {
    AncestorChain ancestors;  // root first; shared with the rows, not copied
    std::optional<QString> ownerName;
  };
  const Node& node(const std::optional<std::string>& propertyId) const;
  // The same of a property of the map.
  const Node& node(const Property* property) const;

  ReportLookups();
  ReportLookups(ReportLookups&&) noexcept;
  ReportLookups& operator=(ReportLookups&&) noexcept;
  ~ReportLookups();

  struct Cache;  // what the collections work out; theirs alone

 private:
  friend ReportLookups reportLookupsOf(const ReportRecords& records);
  friend Cache& cacheOf(const ReportLookups& lookups);
  std::unique_ptr<Cache> cache_;
};
ReportLookups reportLookupsOf(const ReportRecords& records);

struct FinancialPaymentRow {
  AncestorChain ancestors;
  const Tenant* tenant = &placeholderReportTenant();  // the records' tenant, never null
  double amount = 0;
  DateTime paymentDate;
  std::optional<QString> ownerName;
};

struct FinancialDueRow {
  enum class Status { overdue, dueToday, due };
  AncestorChain ancestors;
  const Tenant* tenant = &placeholderReportTenant();
  DateTime dueDate;
  double amount = 0;
  Status statusKind = Status::due;
  QString status;  // translated
  std::optional<QString> ownerName;
};

struct FinancialExpenseRow {
  AncestorChain ancestors;
  const PropertyLog* log = nullptr;
  std::optional<DateTime> resolvedDate;
  double price = 0;
  QString status;  // translated "pending" or "resolved"
  std::optional<QString> ownerName;
};


// Paid payments in the period whose agreement, contract and property are known; oldest first.
std::vector<FinancialPaymentRow> collectPaymentRows(const ReportPeriod& period, const ReportRecords& records,
                                                    const ReportLookups& lookups);
// Open contracts whose first unpaid month falls in the period and is inside the term; earliest first.
std::vector<FinancialDueRow> collectDueRows(const ReportPeriod& period, const ReportRecords& records,
                                            const ReportLookups& lookups, const DateTime& now);
// Unresolved expenses of the listed properties, however old, property by property in log order.
std::vector<FinancialExpenseRow> collectPendingExpenseRows(const ReportRecords& records, const ReportLookups& lookups);
// Expenses of the listed properties resolved in the period; oldest first.
std::vector<FinancialExpenseRow> collectResolvedExpenseRows(const ReportPeriod& period, const ReportRecords& records,
                                                            const ReportLookups& lookups);
// Both, pending first, then resolved newest first.
std::vector<FinancialExpenseRow> collectExpenseRows(const ReportPeriod& period, const ReportRecords& records,
                                                    const ReportLookups& lookups);

double sumPaymentAmounts(const std::vector<FinancialPaymentRow>& rows);
double sumExpensePrices(const std::vector<FinancialExpenseRow>& rows);

}  // namespace tenvora

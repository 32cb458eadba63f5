#pragma once
#include <QString>
#include <QStringList>

#include <functional>
#include <string>

#include "core/foundation/Clock.h"
#include "features/reports/domain/PropertyPaths.h"

namespace tenvora {

// The year and month of a date in the active calendar (Ethiopian months run 1..13).
int calendarYearOfDate(const DateTime& date);
int calendarMonthOf(const DateTime& date);

// Ledger export names.
// The name of the top node reached from the page's property; "General Properties" when unknown.
QString rootPropertyName(const std::string& pagePropertyId, const PropertyMap& properties);
// "<type> <name>" of a property ("Room 101"); "Unit" when unknown.
QString unitCaption(const std::optional<std::string>& propertyId, const PropertyMap& properties);
QString propertyCaption(const std::string& pagePropertyId, const PropertyMap& properties,
                        const std::function<QString(const std::string&)>& propertyNameFor);

struct ReportFileTarget {
  QString baseName;
  QStringList folders;
};
ReportFileTarget singleContractLedgerTarget(const QString& tenantName, const QString& unit, const QString& root,
                                            const DateTime& contractStart);
ReportFileTarget allContractsLedgerTarget(const QString& root, const QString& pagePropertyName,
                                          const QString& pagePropertyCaption, const DateTime& today);

// Period reports: monthly for a monthly period, yearly for any other.
enum class ReportPeriodKind { monthly, yearly };
QString periodReportTitle(ReportPeriodKind kind, const DateTime& periodDate);
QString periodReportFileName(ReportPeriodKind kind, const DateTime& periodDate);

}  // namespace tenvora

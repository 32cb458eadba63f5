/*
 * Builds the captions, titles, file names and folder lists under which ledgers and period reports
 * are shown and saved. Years and months go through the two calendar functions, so names follow the
 * calendar that is switched on. Property texts are looked up in the map, with a fallback when the
 * id is unknown.
 */
#include "features/reports/domain/ReportNames.h"

#include <unordered_set>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/EthiopianDate.h"
#include "core/l10n/Translate.h"
#include "core/platform/ProductFolder.h"

namespace tenvora {

// With the Ethiopian calendar on, 15 September 2024 gives year 2017, and calendarMonthOf gives
// month 1. Take both from these functions, since mixing calendars would name another period.
int calendarYearOfDate(const DateTime& date) {
  return ethiopianCalendarEnabled() ? toEthiopianDate(date).year : date.year();
}

int calendarMonthOf(const DateTime& date) {
  return ethiopianCalendarEnabled() ? toEthiopianDate(date).month : date.month();
}

QString rootPropertyName(const std::string& pagePropertyId, const PropertyMap& properties) {
  auto it = properties.find(pagePropertyId);
  if (it == properties.end()) return QStringLiteral("General Properties");
  const Property* node = it->second;
  // Holds the ids already visited, the page's own included, so a parent loop ends the climb. At a
  // loop or an unknown parent the last node reached serves as the root.
  std::unordered_set<std::string> seen{pagePropertyId};
  while (node->parentId) {
    auto parent = properties.find(*node->parentId);
    if (parent == properties.end() || !seen.insert(*node->parentId).second) break;
    node = parent->second;
  }
  return node->propertyName.empty() ? QStringLiteral("General Properties") : QString::fromStdString(node->propertyName);
}

// A property without a type gets the translated word for a property instead.
static QString captionOf(const Property& p) {
  const QString type = p.propertyType ? propertyTypeText(p) : translate("property");
  return type + ' ' + QString::fromStdString(p.propertyName);
}

QString unitCaption(const std::optional<std::string>& propertyId, const PropertyMap& properties) {
  if (!propertyId) return QStringLiteral("Unit");
  auto it = properties.find(*propertyId);
  return it == properties.end() ? QStringLiteral("Unit") : captionOf(*it->second);
}

QString propertyCaption(const std::string& pagePropertyId, const PropertyMap& properties,
                        const std::function<QString(const std::string&)>& propertyNameFor) {
  auto it = properties.find(pagePropertyId);
  if (it != properties.end()) return captionOf(*it->second);
  // Without a callback the raw id is the last resort, so the caption still tells pages apart.
  return propertyNameFor ? propertyNameFor(pagePropertyId) : QString::fromStdString(pagePropertyId);
}

// The year folder comes from the contract's start, so exporting the same contract in a later year
// still names the same folder. The ledger of all contracts uses today's year instead.
ReportFileTarget singleContractLedgerTarget(const QString& tenantName, const QString& unit, const QString& root,
                                            const DateTime& contractStart) {
  return {"Ledger_" + sanitizeFileName(tenantName) + '_' + sanitizeFileName(unit),
          {QStringLiteral("Managed Properties"), root, QStringLiteral("Tenant Records"), tenantName,
           QString::number(calendarYearOfDate(contractStart))}};
}

ReportFileTarget allContractsLedgerTarget(const QString& root, const QString& pagePropertyName,
                                          const QString& pagePropertyCaption, const DateTime& today) {
  QString name = "Ledger_All_" + sanitizeFileName(root);
  // The page's caption is added only when its name differs from the root's, so a root page does
  // not repeat itself in the file name.
  if (root != pagePropertyName) name += '_' + sanitizeFileName(pagePropertyCaption);
  return {name, {QStringLiteral("Managed Properties"), root, QStringLiteral("Occupancy History"),
                 QString::number(calendarYearOfDate(today))}};
}

// Month 1 of 2017 reads "1/2017" after the translated title.
QString periodReportTitle(ReportPeriodKind kind, const DateTime& periodDate) {
  const QString year = QString::number(calendarYearOfDate(periodDate));
  if (kind == ReportPeriodKind::monthly)
    return translate("monthlyReport") + ' ' + QString::number(calendarMonthOf(periodDate)) + '/' + year;
  return translate("yearlyReport") + ' ' + year;
}

// The words stay untranslated, so the name does not change with the language. The parts are joined
// by underscores because a slash would separate folders: "Monthly_Report_2017_1".
QString periodReportFileName(ReportPeriodKind kind, const DateTime& periodDate) {
  const QString year = QString::number(calendarYearOfDate(periodDate));
  if (kind == ReportPeriodKind::monthly) return "Monthly_Report_" + year + '_' + QString::number(calendarMonthOf(periodDate));
  return "Yearly_Report_" + year;
}

}  // namespace tenvora

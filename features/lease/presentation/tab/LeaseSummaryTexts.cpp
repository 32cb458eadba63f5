/*
 * Turns the summary card's inputs into its mode and row texts, and derives the names and folders
 * that contract documents are stored under. These are free functions without shared state; a row
 * whose term is unset shows the translated "notSet".
 */
#include "features/lease/presentation/tab/LeaseSummaryTexts.h"

#include <QFileInfo>
#include <QUrl>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateDisplay.h"
#include "core/calendar/EthiopianDate.h"
#include "core/l10n/Translate.h"
#include "features/lease/domain/ContractDocuments.h"

namespace tenvora {

LeaseSummaryMode leaseSummaryModeOf(const LeaseSummaryInputs& inputs) {
  // The order decides: without a unit nothing else counts, and an open lease wins over the tenant
  // flag, so a lease with hasTenant false still shows its terms.
  if (!inputs.active()) return LeaseSummaryMode::noUnit;
  if (inputs.hasOpenLease) return LeaseSummaryMode::terms;
  return inputs.hasTenant ? LeaseSummaryMode::fillInLease : LeaseSummaryMode::noTenant;
}

QString summaryStartText(const LeaseSummaryInputs& inputs) {
  return inputs.startDate ? formatAppDate(*inputs.startDate) : translate("notSet");
}

QString summaryDurationText(const LeaseSummaryInputs& inputs) {
  // A fixed end date wins over the month count: with both set, the row shows "until" and the date.
  if (inputs.endDate) return translate("until") + " " + formatAppDate(*inputs.endDate);
  if (inputs.durationMonths) return QString::number(*inputs.durationMonths) + " " + translate("months");
  return translate("notSet");
}

QString summaryCycleText(const LeaseSummaryInputs& inputs) {
  if (!inputs.paymentCycle) return translate("notSet");
  return translate("every") + " " + QString::number(*inputs.paymentCycle) + " " + translate("month");
}

QString downloadBaseName(const std::optional<QByteArray>& picked, const std::optional<QString>& documentPath) {
  // A fresh pick wins over the saved path, and its name follows from the content of its bytes.
  if (picked)
    return contractDocumentKindOf(*picked) == ContractDocumentKind::pdf ? QStringLiteral("contract")
                                                                         : QStringLiteral("contract_image");
  if (!documentPath || documentPath->isEmpty()) return QStringLiteral("contract");
  const QUrl url(*documentPath);
  // For a web address only the decoded path counts, which keeps the query out of the name.
  // "/files/lease%20a.v2.pdf?x=1" gives "lease a.v2", as only the last ending is cut.
  const QString path = url.scheme().startsWith("http") ? url.path(QUrl::FullyDecoded) : *documentPath;
  const QString base = QFileInfo(path).completeBaseName();
  return base.isEmpty() ? QStringLiteral("contract") : base;
}

const LeaseRecord* activeLeaseOf(const std::vector<LeaseRecord>& leases, const std::string& propertyId) {
  // The first match in list order wins. The pointer refers into `leases`, so it is valid only
  // while that vector lives unchanged; no match gives null.
  for (const auto& lease : leases)
    if (lease.contract.propertyId == propertyId && !lease.contract.contractEndedOn) return &lease;
  return nullptr;
}

QString leaseTenantName(const std::optional<TenantModel>& tenant, const QString& fallback) {
  if (!tenant) return fallback;
  // Trimming removes the space left behind when there is no last name.
  return (QString::fromStdString(tenant->tenantFirstName) + " " +
          QString::fromStdString(tenant->tenantLastName.value_or("")))
      .trimmed();
}

QStringList leaseFolder(const QString& rootName, const QString& tenantName, int year) {
  return {QStringLiteral("Managed Properties"), rootName, QStringLiteral("Tenant Records"), tenantName,
          QString::number(year)};
}

int calendarDayOfMonth(const DateTime& date) {
  if (!ethiopianCalendarEnabled()) return date.day();
  return toEthiopianDate(date).day;
}

}  // namespace tenvora

#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "core/foundation/DateTime.h"
#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

class FlagNotifier;

// The lease summary card's inputs, all filled by the lease tab.
struct LeaseSummaryInputs {
  QString propertyId;
  bool hasTenant = false;
  std::optional<DateTime> startDate;
  std::optional<int> durationMonths;
  std::optional<DateTime> endDate;
  std::optional<int> paymentCycle;
  std::optional<double> rentPrice;
  bool hasOpenLease = false;
  std::optional<QString> documentPath;
  std::optional<QByteArray> pickedDocument;

  bool active() const { return !propertyId.isEmpty(); }
  bool inactive() const { return !active() || !hasTenant || !hasOpenLease; }
  bool hasDocument() const { return pickedDocument.has_value() || (documentPath && !documentPath->isEmpty()); }
  bool documentPathIsPdf() const { return documentPath && documentPath->toLower().endsWith(".pdf"); }
  // A tap opens or closes the lease form only for a unit with a tenant or an open lease.
  bool tapToggles() const { return active() && (hasTenant || hasOpenLease); }
  bool operator==(const LeaseSummaryInputs&) const = default;
};

// What the terms panel shows.
enum class LeaseSummaryMode { noUnit, noTenant, fillInLease, terms };
LeaseSummaryMode leaseSummaryModeOf(const LeaseSummaryInputs& inputs);

// The rows of the terms summary (the rent row is formatted by the currency display).
QString summaryStartText(const LeaseSummaryInputs& inputs);
QString summaryDurationText(const LeaseSummaryInputs& inputs);
QString summaryCycleText(const LeaseSummaryInputs& inputs);

// The file name, before the date and the ending, of a downloaded contract document.
QString downloadBaseName(const std::optional<QByteArray>& picked, const std::optional<QString>& documentPath);

// The unit's open lease among the loaded ones.
const LeaseRecord* activeLeaseOf(const std::vector<LeaseRecord>& leases, const std::string& propertyId);
// First and last name joined and trimmed; `fallback` without a tenant.
QString leaseTenantName(const std::optional<TenantModel>& tenant, const QString& fallback);
// "Managed Properties", root name, "Tenant Records", tenant name, year.
QStringList leaseFolder(const QString& rootName, const QString& tenantName, int year);
// The day of the month in the active calendar (Ethiopian day when that calendar is on).
int calendarDayOfMonth(const DateTime& date);

}  // namespace tenvora

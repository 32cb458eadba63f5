#pragma once
#include <QString>

#include <memory>
#include <optional>
#include <vector>

#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/reminders/domain/ReminderViews.h"

namespace tenvora {

// One collected payment of a period with what it belongs to, read in place in the ledger it came from, which
// the row keeps alive: a long year costs a few pointers a row, not copies of its records.
struct HistoryRow {
  std::shared_ptr<const LedgerData> ledger;
  const PaymentModel* paymentRecord = nullptr;
  const AgreementModel* agreementRecord = nullptr;
  const ContractModel* contractRecord = nullptr;
  const TenantModel* tenantRecord = nullptr;  // none: the placeholder
  double amount = 0.0;
  DateTime paymentDate;
  std::optional<PropertyType> propertyType;

  const PaymentModel& payment() const;
  const AgreementModel& agreement() const;
  const ContractModel& contract() const;
  const TenantModel& tenant() const;  // first name "Tenant" when the ledger has none
  bool operator==(const HistoryRow& o) const;
};

// Everything the worker reads: the ledger and the units as the screen holds them, never changed once made,
// and the period's values copied.
struct HistoryRequest {
  std::shared_ptr<const LedgerData> ledger;
  bool isMonthly = true;
  DateTime month;
  DateTime year;
  QString searchText;
  bool ethiopianCalendar = false;
  std::shared_ptr<const PropertiesById> propertiesById;
};

HistoryRequest historyRequestOf(std::shared_ptr<const LedgerData> ledger, bool isMonthly, const DateTime& month,
                                const DateTime& year, const QString& searchText,
                                std::shared_ptr<const PropertiesById> propertiesById);

// The period's dated payments that have an agreement and a contract, narrowed by the search, oldest first.
// Sets the calendar flag of the calling thread from the request first.
std::vector<HistoryRow> computeHistoryRows(const HistoryRequest& request);

}  // namespace tenvora

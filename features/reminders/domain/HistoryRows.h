#pragma once
#include <QString>

#include <optional>
#include <vector>

#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/reminders/domain/ReminderViews.h"

namespace tenvora {

// One collected payment of a period with what it belongs to.
struct HistoryRow {
  PaymentModel payment;
  AgreementModel agreement;
  ContractModel contract;
  TenantModel tenant;  // first name "Tenant" when the ledger has none
  double amount = 0.0;
  DateTime paymentDate;
  std::optional<PropertyType> propertyType;
  bool operator==(const HistoryRow&) const = default;
};

// Everything the worker reads, copied: it shares nothing with the screen.
struct HistoryRequest {
  std::vector<PaymentModel> payments;
  std::vector<AgreementModel> agreements;
  std::vector<ContractModel> contracts;
  std::vector<TenantModel> tenants;
  bool isMonthly = true;
  DateTime month;
  DateTime year;
  QString searchText;
  bool ethiopianCalendar = false;
  PropertiesById propertiesById;
};

HistoryRequest historyRequestOf(const LedgerData& ledger, bool isMonthly, const DateTime& month, const DateTime& year,
                                const QString& searchText, const PropertiesById& propertiesById);

// The period's dated payments that have an agreement and a contract, narrowed by the search, oldest first.
// Sets the calendar flag of the calling thread from the request first.
std::vector<HistoryRow> computeHistoryRows(const HistoryRequest& request);

}  // namespace tenvora

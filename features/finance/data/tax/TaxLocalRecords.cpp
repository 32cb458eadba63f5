#include "features/finance/data/tax/TaxLocalRecords.h"

#include "core/data/repository/DataRepository.h"
#include "core/foundation/AppLog.h"
#include "features/property/domain/VisibleProperties.h"

namespace tenvora {

std::vector<PropertyLog> localExpenseLogs(DataRepository& repository, const VisibleProperties& visible) {
  auto logs = onVisible(repository.get<PropertyLog>({Condition::eq("logType", std::string("expense"))}), visible);
  if (!logs) {
    appLog("Tax: could not read the expense logs: " + logs.failure().message, LogLevel::error);
    return {};
  }
  return std::move(logs).value();
}

std::vector<Payment> localPayments(DataRepository& repository, const VisibleProperties& visible) {
  auto payments = onVisible(repository.get<Payment>(), visible);
  if (!payments) {
    appLog("Tax: could not read the payments: " + payments.failure().message, LogLevel::error);
    return {};
  }
  return std::move(payments).value();
}

}  // namespace tenvora

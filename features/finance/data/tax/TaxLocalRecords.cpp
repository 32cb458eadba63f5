#include "features/finance/data/tax/TaxLocalRecords.h"

#include "core/data/repository/DataRepository.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

std::vector<PropertyLog> localExpenseLogs(DataRepository& repository) {
  auto logs = repository.get<PropertyLog>({Condition::eq("logType", std::string("expense"))});
  if (!logs) {
    appLog("Tax: could not read the expense logs: " + logs.failure().message, LogLevel::error);
    return {};
  }
  return std::move(logs).value();
}

std::vector<Payment> localPayments(DataRepository& repository) {
  auto payments = repository.get<Payment>();
  if (!payments) {
    appLog("Tax: could not read the payments: " + payments.failure().message, LogLevel::error);
    return {};
  }
  return std::move(payments).value();
}

}  // namespace tenvora

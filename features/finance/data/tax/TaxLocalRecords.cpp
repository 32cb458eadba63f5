/*
 * Reads the tax records through the user's visible rows, logging a failed read and passing the
 * failure on to the caller.
 */
#include "features/finance/data/tax/TaxLocalRecords.h"

#include "core/foundation/AppLog.h"
#include "features/property/domain/VisibleProperties.h"

namespace tenvora {

Result<std::vector<PropertyLog>> localExpenseLogs(const VisibleProperties& visible) {
  // The type is matched in the query, so other logs are not returned; payments below are read
  // without a condition.
  auto logs = visible.rows<PropertyLog>({Condition::eq("logType", std::string("expense"))});
  if (!logs) appLog("Tax: could not read the expense logs: " + logs.failure().message, LogLevel::error);
  return logs;
}

Result<std::vector<Payment>> localPayments(const VisibleProperties& visible) {
  auto payments = visible.rows<Payment>();
  if (!payments) appLog("Tax: could not read the payments: " + payments.failure().message, LogLevel::error);
  return payments;
}

}  // namespace tenvora

#pragma once
#include <QCoroTask>

#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Enums.h"
#include "core/foundation/Result.h"
#include "features/property/domain/PropertyLogModel.h"

namespace tenvora {

// Reads and writes of property logs; every failure is a server failure with the error's text.
class PropertyLogRepository {
 public:
  virtual ~PropertyLogRepository() = default;
  // Newest createdAt first; with neither filter every log of every node.
  virtual QCoro::Task<Result<std::vector<PropertyLogModel>>> getLogs(std::optional<LogType> logType,
                                                                     std::optional<std::string> propertyId) = 0;
  virtual QCoro::Task<Result<PropertyLogEntity>> addLog(PropertyLogEntity log) = 0;
  virtual QCoro::Task<Result<PropertyLogModel>> updateLog(PropertyLogEntity log) = 0;
  // An unknown id is no failure.
  virtual QCoro::Task<VoidResult> deleteLog(std::string logId) = 0;
  virtual QCoro::Task<Result<PropertyLogModel>> resolveLog(std::string logId) = 0;
  virtual QCoro::Task<Result<PropertyLogModel>> reopenLog(std::string logId) = 0;
};

}  // namespace tenvora

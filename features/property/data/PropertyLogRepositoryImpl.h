#pragma once
#include <memory>

#include "core/data/repository/DataRepository.h"
#include "core/foundation/Clock.h"
#include "features/property/domain/PropertyLogRepository.h"
#include "features/property/domain/VisibleProperties.h"

namespace tenvora {

// Logs in the local store, their backend writes queued; reads answer the visible properties' logs only. Every error is logged "PropertyLogRepo Error: " at
// error level and answered as a server failure carrying its text.
class PropertyLogRepositoryImpl final : public PropertyLogRepository {
 public:
  PropertyLogRepositoryImpl(std::shared_ptr<DataRepository> data, std::shared_ptr<const VisibleProperties> visible,
                            std::shared_ptr<Clock> clock = systemClock());

  QCoro::Task<Result<std::vector<PropertyLogModel>>> getLogs(std::optional<LogType> logType,
                                                             std::optional<std::string> propertyId) override;
  QCoro::Task<Result<PropertyLogEntity>> addLog(PropertyLogEntity log) override;
  QCoro::Task<Result<PropertyLogModel>> updateLog(PropertyLogEntity log) override;
  QCoro::Task<VoidResult> deleteLog(std::string logId) override;
  QCoro::Task<Result<PropertyLogModel>> resolveLog(std::string logId) override;
  QCoro::Task<Result<PropertyLogModel>> reopenLog(std::string logId) override;

 private:
  Failure guardFailure(const std::string& operation, const std::string& message) const;
  QCoro::Task<Result<PropertyLogModel>> store(const char* operation, PropertyLogModel log);
  Result<std::optional<PropertyLog>> findLog(const std::string& logId);
  QCoro::Task<Result<PropertyLogModel>> changeResolution(const char* operation, std::string logId, bool resolve);

  std::shared_ptr<DataRepository> data_;
  std::shared_ptr<const VisibleProperties> visible_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace tenvora

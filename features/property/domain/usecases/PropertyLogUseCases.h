/*
 * Wraps the log operations of a property in small callable objects, one per operation. Each holds
 * a shared pointer to the repository, and calling it returns a task that finishes when the
 * repository call does. The objects keep no state between calls, and failures travel inside the
 * returned result.
 */
#pragma once
#include <memory>

#include "features/property/domain/PropertyLogRepository.h"

namespace tenvora {

// Each forwards to the repository and returns its result unchanged.
class GetPropertyLogsUseCase {
 public:
  explicit GetPropertyLogsUseCase(std::shared_ptr<PropertyLogRepository> r) : repository_(std::move(r)) {}
  // Arguments are taken by value, so they live in the coroutine's frame and outlast a caller's
  // temporaries while the task is suspended.
  QCoro::Task<Result<std::vector<PropertyLogModel>>> operator()(std::optional<std::string> propertyId,
                                                                std::optional<LogType> logType) {
    // The repository takes the type first and the property second, the reverse of this call's
    // order.
    co_return co_await repository_->getLogs(logType, std::move(propertyId));
  }

 private:
  // The task does not copy this pointer, so the use case or another owner must keep the repository
  // alive until the task ends.
  std::shared_ptr<PropertyLogRepository> repository_;
};

class AddPropertyLogUseCase {
 public:
  explicit AddPropertyLogUseCase(std::shared_ptr<PropertyLogRepository> r) : repository_(std::move(r)) {}
  // Gives back an entity, whereas update, resolve and reopen give back a PropertyLogModel.
  QCoro::Task<Result<PropertyLogEntity>> operator()(PropertyLogEntity log) {
    co_return co_await repository_->addLog(std::move(log));
  }

 private:
  std::shared_ptr<PropertyLogRepository> repository_;
};

class UpdatePropertyLogUseCase {
 public:
  explicit UpdatePropertyLogUseCase(std::shared_ptr<PropertyLogRepository> r) : repository_(std::move(r)) {}
  QCoro::Task<Result<PropertyLogModel>> operator()(PropertyLogEntity log) {
    co_return co_await repository_->updateLog(std::move(log));
  }

 private:
  std::shared_ptr<PropertyLogRepository> repository_;
};

class DeletePropertyLogUseCase {
 public:
  explicit DeletePropertyLogUseCase(std::shared_ptr<PropertyLogRepository> r) : repository_(std::move(r)) {}
  QCoro::Task<VoidResult> operator()(std::string logId) { co_return co_await repository_->deleteLog(std::move(logId)); }

 private:
  std::shared_ptr<PropertyLogRepository> repository_;
};

class ResolvePropertyLogUseCase {
 public:
  explicit ResolvePropertyLogUseCase(std::shared_ptr<PropertyLogRepository> r) : repository_(std::move(r)) {}
  // Needs only the id; the changed log comes back in the result.
  QCoro::Task<Result<PropertyLogModel>> operator()(std::string logId) {
    co_return co_await repository_->resolveLog(std::move(logId));
  }

 private:
  std::shared_ptr<PropertyLogRepository> repository_;
};

class ReopenPropertyLogUseCase {
 public:
  explicit ReopenPropertyLogUseCase(std::shared_ptr<PropertyLogRepository> r) : repository_(std::move(r)) {}
  QCoro::Task<Result<PropertyLogModel>> operator()(std::string logId) {
    co_return co_await repository_->reopenLog(std::move(logId));
  }

 private:
  std::shared_ptr<PropertyLogRepository> repository_;
};

}  // namespace tenvora

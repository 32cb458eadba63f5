/*
 * Wraps the operations of a shared SyncRepository as separate callables, so a caller can be given
 * one of them without the rest; arguments and results pass through unchanged.
 */
#pragma once
#include <memory>
#include <string>

#include "features/sync/domain/SyncRepository.h"

namespace tenvora {

class SyncUseCase {
 public:
  explicit SyncUseCase(std::shared_ptr<SyncRepository> r) : r_(std::move(r)) {}
  // This is a coroutine that reaches the repository through the object, so the object must outlive
  // the task it returns.
  QCoro::Task<SyncResult> operator()() { co_return co_await r_->sync(); }

 private:
  std::shared_ptr<SyncRepository> r_;
};

class QuarantineQueueUseCase {
 public:
  explicit QuarantineQueueUseCase(std::shared_ptr<SyncRepository> r) : r_(std::move(r)) {}
  QCoro::Task<VoidResult> operator()(std::string userId) { co_return co_await r_->quarantineQueue(std::move(userId)); }

 private:
  std::shared_ptr<SyncRepository> r_;
};

class RestoreQueueUseCase {
 public:
  explicit RestoreQueueUseCase(std::shared_ptr<SyncRepository> r) : r_(std::move(r)) {}
  QCoro::Task<VoidResult> operator()(std::string userId) { co_return co_await r_->restoreQueue(std::move(userId)); }

 private:
  std::shared_ptr<SyncRepository> r_;
};

}  // namespace tenvora

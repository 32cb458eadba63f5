#pragma once
#include <memory>

#include "core/data/repository/DataRepository.h"
#include "core/data/sync/SyncRun.h"
#include "features/sync/domain/SyncRepository.h"

namespace tenvora {

// The repository's backup run and queue hand-over; nothing raises past it.
class SyncRepositoryImpl final : public SyncRepository {
 public:
  SyncRepositoryImpl(std::shared_ptr<DataRepository> repository, std::shared_ptr<SyncRun> run)
      : repository_(std::move(repository)), run_(std::move(run)) {}

  // Success only when the run sent everything it loaded; a partial run is a failure with its count.
  QCoro::Task<SyncResult> sync() override;
  QCoro::Task<VoidResult> quarantineQueue(std::string userId) override;
  QCoro::Task<VoidResult> restoreQueue(std::string userId) override;

 private:
  std::shared_ptr<DataRepository> repository_;
  std::shared_ptr<SyncRun> run_;
};

}  // namespace tenvora

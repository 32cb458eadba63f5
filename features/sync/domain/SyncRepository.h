#pragma once
#include <QCoroTask>

#include <string>

#include "core/data/sync/SyncResult.h"
#include "core/foundation/Result.h"

namespace tenvora {

// Backup, quarantine and restore of the offline queue: the backup's outcome as it happened, the
// hand-over's as failure values (always server failures).
class SyncRepository {
 public:
  virtual ~SyncRepository() = default;
  virtual QCoro::Task<SyncResult> sync() = 0;
  virtual QCoro::Task<VoidResult> quarantineQueue(std::string userId) = 0;
  virtual QCoro::Task<VoidResult> restoreQueue(std::string userId) = 0;
};

}  // namespace tenvora

#pragma once
#include <QCoroTask>

#include <string>

#include "core/foundation/Result.h"

namespace tenvora {

// Backup, quarantine and restore of the offline queue, as failure values (always server failures).
class SyncRepository {
 public:
  virtual ~SyncRepository() = default;
  virtual QCoro::Task<VoidResult> sync() = 0;
  virtual QCoro::Task<VoidResult> quarantineQueue(std::string userId) = 0;
  virtual QCoro::Task<VoidResult> restoreQueue(std::string userId) = 0;
};

}  // namespace tenvora

#pragma once
#include <QCoroTask>

#include "features/version/domain/AppVersion.h"

namespace tenvora {

// The newest row for this platform, or a ServerFailure with the reason.
class AppVersionRepository {
 public:
  virtual ~AppVersionRepository() = default;
  virtual QCoro::Task<Result<AppVersion>> getLatestVersion() = 0;
};

}  // namespace tenvora

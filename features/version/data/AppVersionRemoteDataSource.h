#pragma once
#include <QCoroTask>

#include <memory>

#include "core/backend/BackendResult.h"
#include "core/platform/PlatformName.h"
#include "features/version/domain/AppVersionRepository.h"

namespace tenvora {

class BackendClient;

// The newest "app_versions" row of this platform.
class AppVersionRemoteDataSource {
 public:
  virtual ~AppVersionRemoteDataSource() = default;
  // A backend error (no row included) as such; a row that cannot be read as a decode error.
  virtual QCoro::Task<BackendResult<AppVersion>> fetchLatestVersion() = 0;
};

class AppVersionRemoteDataSourceImpl final : public AppVersionRemoteDataSource {
 public:
  static constexpr const char* kPlatform = kPlatformName;
  explicit AppVersionRemoteDataSourceImpl(std::shared_ptr<BackendClient> backend) : backend_(std::move(backend)) {}
  QCoro::Task<BackendResult<AppVersion>> fetchLatestVersion() override;

 private:
  std::shared_ptr<BackendClient> backend_;
};

class AppVersionRepositoryImpl final : public AppVersionRepository {
 public:
  explicit AppVersionRepositoryImpl(std::shared_ptr<AppVersionRemoteDataSource> remote) : remote_(std::move(remote)) {}
  QCoro::Task<Result<AppVersion>> getLatestVersion() override;

 private:
  std::shared_ptr<AppVersionRemoteDataSource> remote_;
};

}  // namespace tenvora

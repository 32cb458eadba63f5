#pragma once
#include <QCoroTask>

#include <functional>
#include <memory>
#include <string>

#include "features/version/domain/AppVersionRepository.h"

namespace tenvora {

// The running package's version text and build number text.
struct RunningBuild {
  std::string version;
  std::string buildNumber;
};
using RunningBuildReader = std::function<Result<RunningBuild>()>;

// This build's version and build number, from the application and the build settings.
Result<RunningBuild> readRunningBuild();

// The status rule: kill switch, then below the minimum, then a forced newer build, then a newer build.
VersionCheckResult decideVersionStatus(const AppVersion& latest, const RunningBuild& running);

class CheckAppVersionUseCase {
 public:
  explicit CheckAppVersionUseCase(std::shared_ptr<AppVersionRepository> repository,
                                  RunningBuildReader readBuild = readRunningBuild)
      : repository_(std::move(repository)), readBuild_(std::move(readBuild)) {}

  QCoro::Task<Result<VersionCheckResult>> operator()();

 private:
  std::shared_ptr<AppVersionRepository> repository_;
  RunningBuildReader readBuild_;
};

}  // namespace tenvora

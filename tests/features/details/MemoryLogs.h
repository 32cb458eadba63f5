/*
 * Replaces the stored log repository by a plain vector that a test can fill and inspect, and puts
 * a real PropertyLogBloc on top. Calls from the bloc pass through the use cases to the same vector
 * the test holds.
 */
#pragma once
// The logs of the log panels' tests, held in memory, and a log holder over them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/property/domain/PropertyLogRepository.h"
#include "features/property/domain/usecases/PropertyLogUseCases.h"
#include "features/property/presentation/PropertyLogBloc.h"

namespace tenvora::test {

// Logs held in memory; writes fail while `failWrites` is set.
class MemoryLogs final : public PropertyLogRepository {
 public:
  std::vector<PropertyLogModel> logs;
  bool failWrites = false;
  // Both filters are ignored and every held log is returned, so a test puts in just those it wants
  // listed.
  QCoro::Task<Result<std::vector<PropertyLogModel>>> getLogs(std::optional<LogType>, std::optional<std::string>) override {
    co_return std::vector<PropertyLogModel>(logs);  // a copy: the promise would move from a named member
  }
  // Appends without looking for an equal id. With failWrites set it returns before the append,
  // leaving the vector as it was.
  QCoro::Task<Result<PropertyLogEntity>> addLog(PropertyLogEntity log) override {
    if (failWrites) co_return Failure::server("PropertyLogRepo Error: disk full");
    logs.push_back(log);
    co_return log;
  }
  QCoro::Task<Result<PropertyLogModel>> updateLog(PropertyLogEntity log) override { co_return log; }
  QCoro::Task<VoidResult> deleteLog(std::string) override { co_return VoidResult{}; }
  QCoro::Task<Result<PropertyLogModel>> resolveLog(std::string id) override { co_return mark(id, true); }
  QCoro::Task<Result<PropertyLogModel>> reopenLog(std::string id) override { co_return mark(id, false); }

 private:
  // Replaces the first log with this id in place, so its position is kept. An unknown id gives a
  // failure and changes nothing.
  Result<PropertyLogModel> mark(const std::string& id, bool resolved) {
    for (auto& l : logs)
      if (l.logId == id) {
        l = resolved ? l.copyWith({.resolvedAt = DateTime::local(2026, 2, 1)}) : l.copyWith({.clearResolvedAt = true});
        return l;
      }
    return Failure::server("no " + id);
  }
};

// The six use cases share one repository, so a log added through one is seen by the next load.
inline std::shared_ptr<PropertyLogBloc> logBlocOver(std::shared_ptr<MemoryLogs> repo) {
  return std::make_shared<PropertyLogBloc>(PropertyLogUseCases{
      std::make_shared<GetPropertyLogsUseCase>(repo), std::make_shared<AddPropertyLogUseCase>(repo),
      std::make_shared<UpdatePropertyLogUseCase>(repo), std::make_shared<DeletePropertyLogUseCase>(repo),
      std::make_shared<ResolvePropertyLogUseCase>(repo), std::make_shared<ReopenPropertyLogUseCase>(repo)});
}

}  // namespace tenvora::test

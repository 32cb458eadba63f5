#pragma once
#include <QCoroTask>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Enums.h"
#include "core/foundation/Result.h"
#include "features/finance/domain/summary/SummaryCountModel.h"

namespace tenvora {

// The counts of every visible node of one type, computed from the local store.
class SummaryCountSource {
 public:
  virtual ~SummaryCountSource() = default;
  virtual QCoro::Task<Result<std::vector<SummaryCountModel>>> computeCounts(PropertyType type) = 0;
};

// The portfolio's totals; clearCache has nothing to clear (no totals are stored).
class TotalCountsSource {
 public:
  virtual ~TotalCountsSource() = default;
  virtual QCoro::Task<Result<SummaryCountTotalModel>> getTotalAssetCounts(CountType type) = 0;
  virtual QCoro::Task<> clearCache() = 0;
};

// Registered under "remote" and "local" beside the repositories; they have no operations.
class SummaryCountRemoteSource {};
class SummaryCountLocalSource {};
class TotalCountsRemoteSource {};
class TotalCountsLocalSource {};

class GetPropertyCountsUseCase {
 public:
  explicit GetPropertyCountsUseCase(std::shared_ptr<SummaryCountSource> source) : source_(std::move(source)) {}
  // The id is carried along and not used: every node of the type is counted.
  QCoro::Task<Result<std::vector<SummaryCountModel>>> operator()(PropertyType type,
                                                                 std::optional<std::string> propertyId = {}) {
    (void)propertyId;
    return source_->computeCounts(type);
  }

 private:
  std::shared_ptr<SummaryCountSource> source_;
};

class GetTotalAssetCountsUseCase {
 public:
  explicit GetTotalAssetCountsUseCase(std::shared_ptr<TotalCountsSource> source) : source_(std::move(source)) {}
  QCoro::Task<Result<SummaryCountTotalModel>> operator()(CountType type) { return source_->getTotalAssetCounts(type); }
  QCoro::Task<> clearCache() { return source_->clearCache(); }

 private:
  std::shared_ptr<TotalCountsSource> source_;
};

}  // namespace tenvora

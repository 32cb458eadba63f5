#pragma once
#include <memory>

#include "features/finance/domain/summary/SummaryCountSources.h"

namespace tenvora {

class DataRepository;
class PropertyRepository;
class UserSession;

// Per-node counts over the visible tree, computed on every call from the local store.
class SummaryCountRepository final : public SummaryCountSource {
 public:
  SummaryCountRepository(std::shared_ptr<DataRepository> data, std::shared_ptr<UserSession> session,
                         std::shared_ptr<PropertyRepository> properties);
  QCoro::Task<Result<std::vector<SummaryCountModel>>> computeCounts(PropertyType type) override;

 private:
  std::shared_ptr<DataRepository> data_;
  std::shared_ptr<UserSession> session_;
  std::shared_ptr<PropertyRepository> properties_;
};

// The portfolio's totals, computed on every call from the local store.
class SummaryCountTotalsRepository final : public TotalCountsSource {
 public:
  SummaryCountTotalsRepository(std::shared_ptr<DataRepository> data, std::shared_ptr<UserSession> session,
                               std::shared_ptr<PropertyRepository> properties);
  QCoro::Task<Result<SummaryCountTotalModel>> getTotalAssetCounts(CountType type) override;
  QCoro::Task<> clearCache() override;

 private:
  std::shared_ptr<DataRepository> data_;
  std::shared_ptr<UserSession> session_;
  std::shared_ptr<PropertyRepository> properties_;
};

}  // namespace tenvora

#pragma once
#include <QFuture>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/repository/StoreStamp.h"

#include "features/finance/domain/summary/SummaryCountSources.h"

namespace tenvora {

class DataRepository;
class PropertyRepository;
class UserSession;

// Per-node counts over the visible tree, computed from the local store for all types at once, on a worker. A
// request made while a computation over the same store and account is running shares it; a finished one is
// never reused, so a change of the store or the account always gives fresh figures.
class SummaryCountRepository final : public SummaryCountSource {
 public:
  using CountsByType = std::map<PropertyType, std::vector<SummaryCountModel>>;

  SummaryCountRepository(std::shared_ptr<DataRepository> data, std::shared_ptr<UserSession> session,
                         std::shared_ptr<PropertyRepository> properties);
  QCoro::Task<Result<std::vector<SummaryCountModel>>> computeCounts(PropertyType type) override;

  // Test hook: the computations over the whole tree started so far.
  int computationsStarted() const { return shared_->computations; }

 private:
  struct Running {
    std::string account;
    std::optional<StoreStamp> stamp;
    QFuture<Result<CountsByType>> counts;
    int number = 0;
  };
  struct Shared {
    std::optional<Running> running;
    int computations = 0;
  };

  std::shared_ptr<DataRepository> data_;
  std::shared_ptr<UserSession> session_;
  std::shared_ptr<PropertyRepository> properties_;
  std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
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

#pragma once
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "core/foundation/Bloc.h"
#include "core/foundation/Enums.h"
#include "features/finance/domain/summary/SummaryCountSources.h"

namespace tenvora {

class EventBus;

struct LoadTotalCounts {
  CountType countType = CountType::assets;
};
struct ClearTotalCountsCache {};
using TotalSummaryEvent = std::variant<LoadTotalCounts, ClearTotalCountsCache>;

struct TotalSummaryInitial {
  bool operator==(const TotalSummaryInitial&) const = default;
};
struct TotalSummaryLoading {
  bool operator==(const TotalSummaryLoading&) const = default;
};
struct TotalSummaryLoaded {
  SummaryCountTotalModel model;
  bool operator==(const TotalSummaryLoaded&) const = default;
};
struct TotalSummaryError {
  std::string message;
  bool operator==(const TotalSummaryError&) const = default;
};
using TotalSummaryState = std::variant<TotalSummaryInitial, TotalSummaryLoading, TotalSummaryLoaded, TotalSummaryError>;

// The loaded total number of rooms; none in any other state.
std::optional<int> loadedTotalRooms(const TotalSummaryState& state);

// The portfolio's totals, reloaded on property and lease changes once loaded, and forgotten on logout.
class TotalSummaryBloc final : public Bloc<TotalSummaryEvent, TotalSummaryState> {
 public:
  explicit TotalSummaryBloc(std::shared_ptr<GetTotalAssetCountsUseCase> useCase, std::shared_ptr<EventBus> bus = {});
  void close() override;

 protected:
  QCoro::Task<> onEvent(TotalSummaryEvent event) override;

 private:
  QCoro::Task<> load(CountType type, TotalSummaryEvent cause);

  std::shared_ptr<GetTotalAssetCountsUseCase> useCase_;
  std::optional<CountType> lastType_;
  // Bumped on logout, so a load under way for the previous user emits nothing.
  std::uint64_t session_ = 0;
  Subscription dataChanges_;
  Subscription logout_;
};

}  // namespace tenvora

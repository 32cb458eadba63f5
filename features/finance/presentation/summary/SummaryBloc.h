/*
 * Declares the events, states and bloc behind the per-node counts. Callers send a get event per
 * property type and watch the state, which holds either one map for all loaded types or an error
 * text. Refresh and reset are also sent by the bloc itself, from its data change and logout
 * listeners.
 */
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/foundation/Bloc.h"
#include "core/foundation/Enums.h"
#include "features/finance/domain/summary/SummaryCountSources.h"

namespace tenvora {

class EventBus;
class UserSession;

struct GetPropertyCounts {
  PropertyType propertyType = PropertyType::site;
  std::optional<std::string> propertyId;
};
struct RefreshPropertyCounts {};
struct ResetSummary {};
using SummaryEvent = std::variant<GetPropertyCounts, RefreshPropertyCounts, ResetSummary>;

struct SummaryCountsLoaded {
  // Keyed by property id and shared by all types, so a load replaces only the entries of its own
  // type.
  std::map<std::string, SummaryCountModel> counts;
  bool operator==(const SummaryCountsLoaded&) const = default;
};
struct SummaryError {
  std::string message;
  bool operator==(const SummaryError&) const = default;
};
using SummaryState = std::variant<SummaryCountsLoaded, SummaryError>;

// The per-node counts of the types asked for since sign-in, recomputed on property and lease changes and
// wiped on logout.
class SummaryBloc final : public Bloc<SummaryEvent, SummaryState> {
 public:
  SummaryBloc(std::shared_ptr<EventBus> bus, std::shared_ptr<GetPropertyCountsUseCase> useCase,
              std::shared_ptr<UserSession> session);
  void close() override;

  // In the order of first request, without duplicates; empty again after a reset.
  const std::vector<PropertyType>& requestedTypes() const { return requested_; }

 protected:
  QCoro::Task<> onEvent(SummaryEvent event) override;

 private:
  // Takes the event by value because it is still needed after the suspension.
  QCoro::Task<> loadTypeCounts(PropertyType type, SummaryEvent cause);
  bool signedIn() const;

  std::shared_ptr<GetPropertyCountsUseCase> useCase_;
  std::shared_ptr<UserSession> session_;
  std::vector<PropertyType> requested_;
  std::uint64_t resets_ = 0;  // a load begun before a reset lands nowhere
  Subscription dataChanges_;
  Subscription logout_;
};

}  // namespace tenvora

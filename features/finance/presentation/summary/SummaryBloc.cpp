/*
 * Keeps the property counts per node for each type that was asked for. A get event records its
 * type and loads it; property and lease changes queue a refresh that loads all recorded types
 * again; a logout queues a reset that empties both. Loads suspend in the use case, so each one
 * compares the reset counter before and after and merges its result into the state as it is by
 * then.
 */
#include "features/finance/presentation/summary/SummaryBloc.h"

#include <QString>

#include <algorithm>
#include <vector>

#include "core/foundation/DataChangeNotifier.h"
#include "core/foundation/EnumNames.h"
#include "core/foundation/EventBus.h"
#include "features/auth/domain/AuthEvents.h"
#include "features/auth/domain/UserSession.h"

namespace tenvora {
namespace {
// Matches on the wording, in any letter case, so "User Not Authenticated" counts. A failure text
// without either phrase is treated as an ordinary error.
bool mentionsSignedOut(const std::string& message) {
  const std::string m = QString::fromStdString(message).toLower().toStdString();
  return m.find("unauthorized") != std::string::npos || m.find("not authenticated") != std::string::npos;
}
}  // namespace

SummaryBloc::SummaryBloc(std::shared_ptr<EventBus> bus, std::shared_ptr<GetPropertyCountsUseCase> useCase,
                         std::shared_ptr<UserSession> session)
    : Bloc(SummaryCountsLoaded{}), useCase_(std::move(useCase)), session_(std::move(session)) {
  // The holder lives in a shared pointer from its first event on; the listeners reach it through a weak one.
  dataChanges_ = DataChangeNotifier::instance().changes([this](const DataChange& change) {
    const DataType kind = change.type;
    if (kind != DataType::property && kind != DataType::lease) return;
    if (change.paymentsOnly) return;  // no count holds a payment
    if (isClosed()) return;
    if (!signedIn()) {
      consoleLine("SummaryBloc: User not logged in, skipping refresh.");
      return;
    }
    consoleLine("SummaryBloc: Data change detected (" + std::string(enumName(kind)) + "). Refreshing...");
    add(RefreshPropertyCounts{});
  });
  if (bus) {
    logout_ = bus->on<UserLoggedOutEvent>([this](const UserLoggedOutEvent&) {
      if (isClosed()) return;
      consoleLine("SummaryBloc: Security event (Logout) received. Wiping state.");
      add(ResetSummary{});
    });
  }
}

// The subscriptions go first, so no listener adds an event to a bloc that is closing.
void SummaryBloc::close() {
  dataChanges_.reset();
  logout_.reset();
  Bloc::close();
}

// A missing session counts as signed out.
bool SummaryBloc::signedIn() const { return session_ && session_->user().has_value(); }

QCoro::Task<> SummaryBloc::onEvent(SummaryEvent event) {
  if (const auto* get = std::get_if<GetPropertyCounts>(&event)) {
    if (!signedIn()) {
      consoleLine("SummaryBloc: Blocked GetPropertyCounts - User not logged in.");
      co_return;
    }
    const PropertyType type = get->propertyType;
    // Recorded before the load, so a type whose first load fails is still picked up by the next
    // refresh. The search keeps each type in the list once.
    if (std::find(requested_.begin(), requested_.end(), type) == requested_.end()) requested_.push_back(type);
    co_await loadTypeCounts(type, event);
  } else if (std::holds_alternative<RefreshPropertyCounts>(event)) {
    if (!signedIn() || requested_.empty()) co_return;
    // Started together, the types share one computation over the tree.
    const auto types = requested_;
    // A QCoro task starts running when it is called, so all loads are under way before the first
    // is awaited. The loop walks a copy, since requested_ may change while they are suspended.
    std::vector<QCoro::Task<>> loads;
    loads.reserve(types.size());
    for (PropertyType type : types) loads.push_back(loadTypeCounts(type, event));
    for (auto& load : loads) co_await load;
  } else {
    // Raising the counter makes loads still suspended drop their results instead of filling the
    // state again after the wipe.
    ++resets_;
    requested_.clear();
    emitFor(event, SummaryCountsLoaded{});
  }
}

QCoro::Task<> SummaryBloc::loadTypeCounts(PropertyType type, SummaryEvent cause) {
  const std::uint64_t resets = resets_;
  auto result = co_await (*useCase_)(type, std::nullopt);
  if (isClosed() || resets != resets_) co_return;
  if (!result.ok()) {
    const std::string& message = result.failure().message;
    // A sign-out during the read is no error to show; the state stays as it is.
    if (mentionsSignedOut(message)) co_return;
    // Counts already shown stay: a read that failed says nothing about them.
    const auto* loaded = std::get_if<SummaryCountsLoaded>(&state());
    if (loaded && !loaded->counts.empty()) {
      consoleLine("SummaryBloc: Counts kept after a failed read: " + message);
      co_return;
    }
    emitFor(cause, SummaryError{message});
    co_return;
  }
  SummaryCountsLoaded next;
  // Read after the await, so counts that a parallel load has merged meanwhile are kept. After an
  // error the map starts empty.
  if (const auto* loaded = std::get_if<SummaryCountsLoaded>(&state())) next = *loaded;
  // Old entries of this type go first; otherwise a node that no longer appears in the result would
  // keep its last count.
  std::erase_if(next.counts, [type](const auto& entry) { return entry.second.propertyType == type; });
  for (auto& model : result.value()) {
    std::string id = model.propertyId;
    next.counts[id] = std::move(model);
  }
  emitFor(cause, std::move(next));
}

}  // namespace tenvora

/*
 * Loads the total counts for one count type at a time and remembers that type for later reloads.
 * Events reach load(), which shows the loading state, awaits the use case and emits the totals or
 * the error. Logout bumps a session number, and a load that finds it changed ends silently.
 */
#include "features/finance/presentation/summary/TotalSummaryBloc.h"

#include "core/foundation/AppLog.h"

#include "core/foundation/DataChangeNotifier.h"
#include "core/foundation/EventBus.h"
#include "features/auth/domain/AuthEvents.h"

namespace tenvora {

std::optional<int> loadedTotalRooms(const TotalSummaryState& state) {
  if (const auto* loaded = std::get_if<TotalSummaryLoaded>(&state)) return loaded->model.totalRooms;
  return std::nullopt;
}

TotalSummaryBloc::TotalSummaryBloc(std::shared_ptr<GetTotalAssetCountsUseCase> useCase, std::shared_ptr<EventBus> bus)
    : Bloc(TotalSummaryInitial{}), useCase_(std::move(useCase)) {
  dataChanges_ = DataChangeNotifier::instance().changes([this](const DataChange& change) {
    // Until a first load has named a type there is nothing to refresh; the same holds after a
    // logout.
    if (isClosed() || !lastType_) return;
    if (change.type != DataType::property && change.type != DataType::lease) return;
    if (change.paymentsOnly) return;  // no total holds a payment
    consoleLine("TotalSummaryBloc detected a data change. Refreshing total counts.");
    add(LoadTotalCounts{*lastType_});
  });
  if (bus) {
    logout_ = bus->on<UserLoggedOutEvent>([this](const UserLoggedOutEvent&) {
      if (isClosed()) return;
      // Done right in the listener, not through an event, so the old totals are gone before a
      // suspended load resumes.
      ++session_;
      lastType_.reset();
      emit(TotalSummaryInitial{});
    });
  }
}

void TotalSummaryBloc::close() {
  dataChanges_.reset();
  logout_.reset();
  Bloc::close();
}

QCoro::Task<> TotalSummaryBloc::onEvent(TotalSummaryEvent event) {
  if (const auto* load = std::get_if<LoadTotalCounts>(&event)) {
    // Remembered before the outcome is known, so a data change after a failed load tries again.
    lastType_ = load->countType;
    co_await this->load(load->countType, event);
    co_return;
  }
  // The cache must be empty before the reload below, or the use case could answer with the old
  // totals.
  co_await useCase_->clearCache();
  if (isClosed()) co_return;
  consoleLine("Cache cleared successfully");
  if (!lastType_) {
    emitFor(event, TotalSummaryInitial{});
    co_return;
  }
  co_await this->load(*lastType_, event);
}

QCoro::Task<> TotalSummaryBloc::load(CountType type, TotalSummaryEvent cause) {
  const std::uint64_t session = session_;
  // This replaces totals already shown, so loadedTotalRooms() returns none while a reload runs.
  emitFor(cause, TotalSummaryLoading{});
  auto result = co_await (*useCase_)(type);
  if (isClosed() || session != session_) co_return;
  if (result.ok()) {
    emitFor(cause, TotalSummaryLoaded{result.value()});
  } else {
    emitFor(cause, TotalSummaryError{result.failure().message});
  }
}

}  // namespace tenvora

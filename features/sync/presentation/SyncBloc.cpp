/*
 * Turns sync events into use case calls and reports how they ended. The event's type selects a
 * handler: a backup moves from SyncInProgress to SyncSucceeded or SyncFailed, while the two queue
 * moves emit no state and write their outcome to the console.
 */
#include "features/sync/presentation/SyncBloc.h"

namespace tenvora {

SyncBloc::SyncBloc(SyncUseCase sync, QuarantineQueueUseCase quarantine, RestoreQueueUseCase restore,
                   DataChangeNotifier& notifier)
    : Bloc(SyncInitial{}),
      sync_(std::move(sync)),
      quarantine_(std::move(quarantine)),
      restore_(std::move(restore)),
      notifier_(notifier) {}

QCoro::Task<> SyncBloc::onEvent(SyncEvent event) {
  // The event lives in this coroutine's frame, so the references given to the handler hold until
  // the awaited handler has finished.
  co_await std::visit([&](const auto& e) { return handle(event, e); }, event);
}

QCoro::Task<> SyncBloc::handle(const SyncEvent& event, const SyncRequested&) {
  const SyncEvent held = event;  // the caller's copy may go while the run is awaited
  emitFor(held, SyncInProgress{});
  const SyncResult result = co_await sync_();
  // With total 5 and queued 2, three jobs left the queue and listeners are told; with queued still
  // 5 nothing moved, so only the failure is emitted.
  if (!result.success) {
    // Jobs that left the queue changed what the server holds and what screens mark as still to send.
    if (result.partial && result.queued < result.total) notifyChanged();
    emitFor(held, SyncFailed{result.message, result.kind, result.total, result.queued, result.refused});
    co_return;
  }
  notifyChanged();
  emitFor(held, SyncSucceeded{SyncAction::sync});
}

void SyncBloc::notifyChanged() {
  notifier_.notify(DataType::property);
  notifier_.notify(DataType::lease);
  notifier_.notify(DataType::tenant);
}

QCoro::Task<> SyncBloc::handle(const SyncEvent&, const QuarantineQueueRequested& e) {
  // Copied before the await because the message below still needs it afterwards.
  const std::string userId = e.userId;
  auto result = co_await quarantine_(userId);
  if (result) consoleLine("SUCCESS: Queue quarantined for user " + userId + ".");
  else consoleLine("ERROR: Failed to quarantine queue: " + result.failure().message);
}

QCoro::Task<> SyncBloc::handle(const SyncEvent&, const RestoreQueueRequested& e) {
  const std::string userId = e.userId;
  auto result = co_await restore_(userId);
  if (result) consoleLine("SUCCESS: Queue restored for user " + userId + ".");
  else consoleLine("ERROR: Failed to restore queue: " + result.failure().message);
}

}  // namespace tenvora

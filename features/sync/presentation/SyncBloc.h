#pragma once
#include <memory>

#include "core/foundation/Bloc.h"
#include "core/foundation/DataChangeNotifier.h"
#include "features/sync/domain/SyncUseCases.h"
#include "features/sync/presentation/SyncEvent.h"
#include "features/sync/presentation/SyncState.h"

namespace tenvora {

// Starts backups and moves an account's unsent queue aside and back. After a backup that sent anything (a
// successful one, or an incomplete one of which some jobs left the queue) it tells the rest of the system
// that properties, leases and tenants may have changed. Events run side by side; the
// repository's sync lock orders the runs.
class SyncBloc final : public Bloc<SyncEvent, SyncState> {
 public:
  SyncBloc(SyncUseCase sync, QuarantineQueueUseCase quarantine, RestoreQueueUseCase restore,
           DataChangeNotifier& notifier = DataChangeNotifier::instance());

 protected:
  QCoro::Task<> onEvent(SyncEvent event) override;

 private:
  QCoro::Task<> handle(const SyncEvent& event, const SyncRequested&);
  QCoro::Task<> handle(const SyncEvent& event, const QuarantineQueueRequested& e);
  QCoro::Task<> handle(const SyncEvent& event, const RestoreQueueRequested& e);
  void notifyChanged();

  SyncUseCase sync_;
  QuarantineQueueUseCase quarantine_;
  RestoreQueueUseCase restore_;
  DataChangeNotifier& notifier_;
};

}  // namespace tenvora

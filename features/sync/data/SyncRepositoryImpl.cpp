/*
 * Carries out the backup and the queue moves by handing them to the run and the repository, and
 * turns what comes back into a logged value. Each method holds its awaits inside a try, so an
 * exception derived from std::exception becomes a failed result and callers check the result
 * instead of catching.
 */
#include "features/sync/data/SyncRepositoryImpl.h"

#include "core/foundation/AppLog.h"

namespace tenvora {

QCoro::Task<SyncResult> SyncRepositoryImpl::sync() {
  try {
    const SyncResult result = co_await run_->sync([](int done, int total) {
      appLog("Sync progress: " + std::to_string(done) + " of " + std::to_string(total) + " operations complete.",
             LogLevel::debug);
    });
    if (result.success) {
      appLog("Sync process completed successfully.", LogLevel::info);
    } else {
      // A partial run is still a failure to the caller; only its log level is milder.
      appLog("Sync process failed: " + result.message, result.partial ? LogLevel::warning : LogLevel::error);
    }
    co_return result;
  } catch (const std::exception& e) {
    const std::string message = std::string("A critical error occurred while trying to sync: ") + e.what();
    appLog(message, LogLevel::error);
    co_return SyncResult::failed(message);
  }
}

QCoro::Task<VoidResult> SyncRepositoryImpl::quarantineQueue(std::string userId) {
  try {
    auto done = co_await repository_->quarantineQueue(userId);
    // Rethrown as an exception so that a failure value and a raised error leave by the same catch,
    // with one prefix and one log line.
    if (!done) throw std::runtime_error(done.failure().message);
    co_return VoidResult{};
  } catch (const std::exception& e) {
    const std::string message = std::string("Failed to quarantine and clear queue: ") + e.what();
    appLog(message, LogLevel::error);
    co_return Failure::server(message);
  }
}

QCoro::Task<VoidResult> SyncRepositoryImpl::restoreQueue(std::string userId) {
  try {
    co_await repository_->restoreQuarantinedQueue(userId);
    co_return VoidResult{};
  } catch (const std::exception& e) {
    const std::string message = std::string("Failed to restore quarantined queue: ") + e.what();
    appLog(message, LogLevel::error);
    co_return Failure::server(message);
  }
}

}  // namespace tenvora

/*
 * Holds a run to its time limit by checking a shared deadline before each backend call and each
 * pause. The remote wrapper and the pause wrapper share one SyncDeadline, so the first check that
 * finds the limit passed also turns away the later ones. Checks happen only at the start: a
 * request or pause already under way is not cut short.
 */
#include "core/data/sync/SyncDeadline.h"

#include "core/data/sync/SyncResult.h"

namespace tenvora {

void SyncDeadline::start(std::chrono::milliseconds limit) {
  end_ = clock_->nowUtc().add(std::chrono::duration_cast<std::chrono::microseconds>(limit));
  running_ = true;
  // Clearing the flag lets the same object serve the next run; stop() leaves it set, so the caller
  // can still ask afterwards whether the deadline ended the run.
  tripped_ = false;
}

bool SyncDeadline::expired() {
  if (tripped_) return true;
  // The limit itself counts as expired: started at 10:00:00 with 5000 ms, this is false at
  // 10:00:04.999 and true at 10:00:05.
  if (!running_ || clock_->nowUtc().isBefore(end_)) return false;
  tripped_ = true;
  return true;
}

// Status 0 makes classifySyncError answer transient, so a refused call is never mistaken for a
// permanent rejection of the row.
SyncFailure DeadlineRemote::refusal() { return SyncFailure::noAnswer(SyncResult::kTimedOut, true); }

QCoro::Task<RemoteResult<Done>> DeadlineRemote::upsert(std::string table, Json rows, std::string onConflict) {
  if (deadline_->expired()) co_return refusal();
  co_return co_await inner_->upsert(std::move(table), std::move(rows), std::move(onConflict));
}

QCoro::Task<RemoteResult<Json>> DeadlineRemote::remove(std::string table, std::string keyColumn,
                                                       std::vector<std::string> ids) {
  if (deadline_->expired()) co_return refusal();
  co_return co_await inner_->remove(std::move(table), std::move(keyColumn), std::move(ids));
}

QCoro::Task<RemoteResult<Json>> DeadlineRemote::selectIn(std::string table, std::string columns,
                                                         std::string keyColumn, std::vector<std::string> ids) {
  if (deadline_->expired()) co_return refusal();
  co_return co_await inner_->selectIn(std::move(table), std::move(columns), std::move(keyColumn), std::move(ids));
}

QCoro::Task<RemoteResult<Json>> DeadlineRemote::probe(std::string table) {
  if (deadline_->expired()) co_return refusal();
  co_return co_await inner_->probe(std::move(table));
}

QCoro::Task<RemoteResult<std::string>> DeadlineRemote::upload(std::string bucket, std::string path,
                                                              std::string bytes, std::string contentType) {
  if (deadline_->expired()) co_return refusal();
  co_return co_await inner_->upload(std::move(bucket), std::move(path), std::move(bytes), std::move(contentType));
}

QCoro::Task<RemoteResult<Done>> DeadlineRemote::removeObjects(std::string bucket, std::vector<std::string> paths) {
  if (deadline_->expired()) co_return refusal();
  co_return co_await inner_->removeObjects(std::move(bucket), std::move(paths));
}

SyncPause deadlinePause(SyncPause inner, std::shared_ptr<SyncDeadline> deadline) {
  return [inner = std::move(inner), deadline = std::move(deadline)](std::chrono::milliseconds wait) -> QCoro::Task<> {
    if (deadline->expired()) co_return;
    co_await inner(wait);
  };
}

}  // namespace tenvora

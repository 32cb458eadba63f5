#pragma once
#include <chrono>
#include <memory>

#include "core/data/sync/SyncPorts.h"
#include "core/foundation/Clock.h"

namespace tenvora {

// The time limit of one run, read from the injected clock. Once it has passed, every backend call of the run
// is refused before it leaves the device and every pause ends at once, so the run stops between batches;
// `tripped` tells that it stopped the run.
class SyncDeadline {
 public:
  explicit SyncDeadline(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

  void start(std::chrono::milliseconds limit);
  void stop() { running_ = false; }
  // True once the limit has passed in a running window; the first true trips the deadline.
  bool expired();
  bool tripped() const { return tripped_; }

 private:
  std::shared_ptr<Clock> clock_;
  DateTime end_;
  bool running_ = false;
  bool tripped_ = false;
};

// The sync's backend calls, each refused without a request once the run's deadline has passed.
class DeadlineRemote final : public SyncRemote {
 public:
  DeadlineRemote(std::shared_ptr<SyncRemote> inner, std::shared_ptr<SyncDeadline> deadline)
      : inner_(std::move(inner)), deadline_(std::move(deadline)) {}

  QCoro::Task<RemoteResult<Done>> upsert(std::string table, Json rows, std::string onConflict) override;
  QCoro::Task<RemoteResult<Json>> remove(std::string table, std::string keyColumn,
                                         std::vector<std::string> ids) override;
  QCoro::Task<RemoteResult<Json>> selectIn(std::string table, std::string columns, std::string keyColumn,
                                           std::vector<std::string> ids) override;
  QCoro::Task<RemoteResult<Json>> probe(std::string table) override;
  QCoro::Task<RemoteResult<std::string>> upload(std::string bucket, std::string path, std::string bytes,
                                                std::string contentType) override;
  QCoro::Task<RemoteResult<Done>> removeObjects(std::string bucket, std::vector<std::string> paths) override;
  std::string storageEndpoint() const override { return inner_->storageEndpoint(); }

 private:
  static SyncFailure refusal();
  std::shared_ptr<SyncRemote> inner_;
  std::shared_ptr<SyncDeadline> deadline_;
};

// A pause that ends at once after the deadline.
SyncPause deadlinePause(SyncPause inner, std::shared_ptr<SyncDeadline> deadline);

}  // namespace tenvora

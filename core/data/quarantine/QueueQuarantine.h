#pragma once
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/data/queue/OfflineRequestQueue.h"
#include "core/data/repository/ConditionalHttpClient.h"
#include "core/foundation/Result.h"

namespace tenvora {

// Which of `ids` the backend has in `table` (a read of `keyColumn` filtered by "in"), through the main
// backend client; a failure when the backend gave no answer.
using RemoteExistenceCheck = std::function<QCoro::Task<Result<std::set<std::string>>>(
    std::string table, std::string keyColumn, std::vector<std::string> ids)>;
// Whether the local store holds the record of a backend table with that key; a failure when it cannot tell.
using LocalExistenceCheck = std::function<Result<bool>(const std::string& table, const std::string& id)>;

// Sets a user's unsent queue aside in a file when another user signs in, and takes it back at that user's
// next sign-in. Callers run both under the repository's lock, one after the other.
class QueueQuarantine {
 public:
  struct Deps {
    std::shared_ptr<OfflineRequestQueue> queue;
    std::shared_ptr<ConditionalHttpClient> client;
    std::string backendUrl;
    QString productFolder;
    LocalExistenceCheck existsLocally;
    RemoteExistenceCheck existsRemotely;
  };
  explicit QueueQuarantine(Deps deps) : d_(std::move(deps)) {}

  // Moves the rows of `userId` (and rows without owner) into the user's file, merged with an earlier file of
  // that user, and then deletes exactly the rows written. When the file cannot be written the queue is kept.
  // Database errors reach the caller.
  void quarantineQueue(const std::string& userId);
  // Deletes every row of HttpJobs.
  void clearQueue();
  // Puts the still meaningful rows of the user's file back into the queue and deletes the file. Never fails:
  // a refused file, or one that cannot be checked now, stays for a later sign-in.
  QCoro::Task<> restoreQuarantinedQueue(std::string userId);
  // The rows to keep: upserts whose record still exists locally, deletes of ids the backend still has.
  // A failure when any existence check got no answer.
  QCoro::Task<Result<std::vector<QueueRow>>> validateQuarantinedRequests(std::vector<QueueRow> rows);

 private:
  Deps d_;
};

}  // namespace tenvora

#pragma once
#include <QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/data/models/StoredRecord.h"
#include "core/data/queue/QueuedRecords.h"
#include "core/foundation/Result.h"

namespace tenvora {

class DataRepository;

// The span of a refresh from its backend read to its local write, during which it may suspend (downloads,
// further reads) while the user edits and the sync sends. Opened before the read, it holds every record with
// a queued request at that moment and every record a request is queued for while it lives: such a record
// was pending at some moment in between, keeps its local state (not written, purged or swept by the refresh)
// and is read again by the next refresh. It is the one check a refresh asks about pending records. Live in the
// refresh's own frame; never outlives `data`.
class RefreshWindow {
 public:
  explicit RefreshWindow(DataRepository& data);
  RefreshWindow(const RefreshWindow&) = delete;
  RefreshWindow& operator=(const RefreshWindow&) = delete;

  // Whether the record may have a local edit the backend copy read in this window lacks. A record without an
  // id, and every record while the queue cannot be read, counts as touched.
  bool touched(const std::string& table, const std::optional<std::string>& id) const;
  // Touched, or named as a parent by a queued request, which the sync sends only while its parents are here:
  // such a record is never purged (it may be written, when it is not touched).
  bool spared(const std::string& table, const std::optional<std::string>& id) const;
  bool spared(const StoredRecord& record) const;
  // Whether no record of the table is spared: a refresh then need not look for local records it keeps.
  bool sparesNone(const std::string& table) const;

  // The refresh's every change of the store, the queue and the record folders: in one write transaction,
  // takes in what the queue holds now, checks that the account that opened the window is still the signed-in
  // one, and only then runs `writes`; `afterCommit` (file removals) runs once they are committed, before
  // anything else can run. Answers whether they ran: false when a sign-out or account switch came in between
  // or the queue could not be read (nothing written); a failure of `writes` keeps nothing.
  Result<bool> settle(const std::function<VoidResult()>& writes, const std::function<void()>& afterCommit = {});
  // The same for a refresh of thousands of rows: the account is checked here, `writes` runs on the store's
  // worker (DataRepository::onStoreWorker) with what the queue holds taken in under its write lock, and
  // `afterCommit` back here. `writes` may use the repository and this window only.
  // Both functions live in the caller's frame until this returns.
  QCoro::Task<Result<bool>> settleOnWorker(const std::function<VoidResult()>& writes,
                                           const std::function<void()>& afterCommit);

 private:
  void noteQueued();
  bool accountHolds();
  void lose(const std::exception& e);

  DataRepository& data_;
  std::shared_ptr<RecordJournal> journal_;
  std::optional<std::string> account_;
  bool known_ = true;
};

// Test-only: a window that protects nothing (no record touched or spared, settle() without its account check),
// so that a test can show what it protects.
struct RefreshWindowHooks {
  bool protectNothing = false;
};
RefreshWindowHooks& refreshWindowHooks();

}  // namespace tenvora

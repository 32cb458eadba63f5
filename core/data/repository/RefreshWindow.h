#pragma once
#include <exception>
#include <memory>
#include <optional>
#include <string>

#include "core/data/queue/QueuedRecords.h"

namespace tenvora {

class DataRepository;

// The span of a refresh from its backend read to its local write, during which it may suspend (downloads,
// further reads) while the user edits and the sync sends. Opened before the read, it holds every record with
// a queued request at that moment and every record a request is queued for while it lives: such a record
// was pending at some moment in between, keeps its local state (not written, purged or swept by the refresh)
// and is read again by the next refresh. Live in the refresh's own frame; never outlives `data`.
class RefreshWindow {
 public:
  explicit RefreshWindow(DataRepository& data);
  RefreshWindow(const RefreshWindow&) = delete;
  RefreshWindow& operator=(const RefreshWindow&) = delete;

  // Whether the record may have a local edit the backend copy read in this window lacks. A record without an
  // id, and every record while the queue cannot be read, counts as touched.
  bool touched(const std::string& table, const std::optional<std::string>& id) const;

  // Call inside the write transaction, with no suspension between it and the writes: takes in what the queue
  // holds now and checks that the account that opened the window is still the signed-in one. False: the
  // refresh writes nothing (a sign-out or account switch came in between, or the queue could not be read).
  bool settle();

 private:
  void noteQueued();
  void lose(const std::exception& e);

  DataRepository& data_;
  std::shared_ptr<RecordJournal> journal_;
  std::optional<std::string> account_;
  bool known_ = true;
};

}  // namespace tenvora

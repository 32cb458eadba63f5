#pragma once
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tenvora {

// One record of a backend table: ("tenants", id). An id of "*" stands for every record of the table.
using RecordKey = std::pair<std::string, std::string>;
inline constexpr std::string_view kAnyRecord = "*";

// The records a queued request writes (its key filter and the key of every row of its body; a request of a
// table whose records it does not name stands for the whole table) and those it needs to be sent: the parents
// each row names (parentReferencesOf).
struct QueuedRecords {
  std::vector<RecordKey> written;
  std::vector<RecordKey> needed;
};
QueuedRecords recordsOfQueuedRequest(std::string_view url, const std::optional<std::string>& body);

// The records requests were queued for while it lives; the queue adds to every live journal.
// Read on the store's worker thread while the UI thread's queue notes into it.
class RecordJournal {
 public:
  void note(const QueuedRecords& records) {
    std::lock_guard lock(mutex_);
    written_.insert(records.written.begin(), records.written.end());
    needed_.insert(records.needed.begin(), records.needed.end());
  }
  // Written by a queued request.
  bool holds(const std::string& table, const std::string& id) const {
    std::lock_guard lock(mutex_);
    return written_.count({table, id}) > 0 || written_.count({table, std::string(kAnyRecord)}) > 0;
  }
  // Written, or named as a parent, by a queued request.
  bool needs(const std::string& table, const std::string& id) const {
    if (holds(table, id)) return true;
    std::lock_guard lock(mutex_);
    return needed_.count({table, id}) > 0;
  }
  // Whether any record of the table is written or needed by a queued request.
  bool namesAny(const std::string& table) const {
    std::lock_guard lock(mutex_);
    auto named = [&](const std::set<RecordKey>& keys) {
      const auto it = keys.lower_bound({table, std::string()});
      return it != keys.end() && it->first == table;
    };
    return named(written_) || named(needed_);
  }

 private:
  mutable std::mutex mutex_;
  std::set<RecordKey> written_;
  std::set<RecordKey> needed_;
};

}  // namespace tenvora

#pragma once
#include <memory>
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
class RecordJournal {
 public:
  void note(const QueuedRecords& records) {
    written_.insert(records.written.begin(), records.written.end());
    needed_.insert(records.needed.begin(), records.needed.end());
  }
  // Written by a queued request.
  bool holds(const std::string& table, const std::string& id) const {
    return written_.count({table, id}) > 0 || written_.count({table, std::string(kAnyRecord)}) > 0;
  }
  // Written, or named as a parent, by a queued request.
  bool needs(const std::string& table, const std::string& id) const {
    return holds(table, id) || needed_.count({table, id}) > 0;
  }

 private:
  std::set<RecordKey> written_;
  std::set<RecordKey> needed_;
};

}  // namespace tenvora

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

// The records a queued request writes: its key filter, and the key of every row of its body. A request of a
// table whose records it does not name (no key filter, no keyed body) stands for the whole table.
std::vector<RecordKey> recordsOfQueuedRequest(std::string_view url, const std::optional<std::string>& body);

// The records requests were queued for while it lives; the queue adds to every live journal.
class RecordJournal {
 public:
  void note(std::vector<RecordKey> keys) {
    for (auto& k : keys) keys_.insert(std::move(k));
  }
  bool holds(const std::string& table, const std::string& id) const {
    return keys_.count({table, id}) > 0 || keys_.count({table, std::string(kAnyRecord)}) > 0;
  }

 private:
  std::set<RecordKey> keys_;
};

}  // namespace tenvora

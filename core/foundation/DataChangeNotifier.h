#pragma once
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Enums.h"

namespace tenvora {

// The records a write of this application touched, by id. Empty: not known (a sync, a remote refresh, a change
// from elsewhere), which a listener answers with a full reload.
struct ChangedIds {
  std::set<std::string> contracts;
  std::set<std::string> agreements;
  std::set<std::string> payments;
  std::set<std::string> tenants;
  std::set<std::string> logs;

  bool empty() const {
    return contracts.empty() && agreements.empty() && payments.empty() && tenants.empty() && logs.empty();
  }
  bool operator==(const ChangedIds&) const = default;
};

struct DataChange {
  DataType type = DataType::property;
  ChangedIds ids;
  // Only payments were written: the units, their contracts, agreements and tenants, and so every count of
  // them, are as they were. The ids name the contracts and agreements the payments belong to.
  bool paymentsOnly = false;
  bool operator==(const DataChange&) const = default;
};

// The process-wide channel of the kind of data that just changed, with the ids a local write touched.
class DataChangeNotifier {
 public:
  static DataChangeNotifier& instance();
  void notify(DataType type, ChangedIds ids = {}) { channel_.publish(DataChange{type, std::move(ids)}); }
  void notify(DataChange change) { channel_.publish(std::move(change)); }
  [[nodiscard]] Subscription stream(std::function<void(const DataType&)> listener) {
    return channel_.subscribe([listener = std::move(listener)](const DataChange& c) { listener(c.type); });
  }
  [[nodiscard]] Subscription changes(std::function<void(const DataChange&)> listener) {
    return channel_.subscribe(std::move(listener));
  }

 private:
  Broadcast<DataChange> channel_;
};

}  // namespace tenvora

#pragma once
#include <functional>
#include <memory>

#include "core/foundation/Broadcast.h"
#include "core/foundation/Enums.h"

namespace tenvora {

// The process-wide channel of the kind of data that just changed.
class DataChangeNotifier {
 public:
  static DataChangeNotifier& instance();
  void notify(DataType type) { channel_.publish(type); }
  [[nodiscard]] Subscription stream(std::function<void(const DataType&)> listener) {
    return channel_.subscribe(std::move(listener));
  }

 private:
  Broadcast<DataType> channel_;
};

}  // namespace tenvora

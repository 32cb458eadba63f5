#pragma once
#include <functional>
#include <memory>

#include "core/foundation/AppEvent.h"
#include "core/foundation/Broadcast.h"

namespace tenvora {

// The process-wide channel of account events. Delivery is asynchronous; nothing is replayed.
class EventBus {
 public:
  static std::shared_ptr<EventBus> instance();

  // Logs "EventBus: Publishing <type>" and delivers in a later turn of the event loop.
  void publish(std::shared_ptr<const AppEvent> event);
  template <class E, class... Args>
  void publishNew(Args&&... args) { publish(std::make_shared<const E>(std::forward<Args>(args)...)); }

  [[nodiscard]] Subscription stream(std::function<void(const std::shared_ptr<const AppEvent>&)> listener) {
    return channel_.subscribe(std::move(listener));
  }
  // Only events of type T (or a subtype).
  template <class T>
  [[nodiscard]] Subscription on(std::function<void(const T&)> listener) {
    return channel_.subscribe([listener = std::move(listener)](const std::shared_ptr<const AppEvent>& e) {
      if (auto typed = dynamic_cast<const T*>(e.get())) listener(*typed);
    });
  }

 private:
  Broadcast<std::shared_ptr<const AppEvent>> channel_;
};

}  // namespace tenvora

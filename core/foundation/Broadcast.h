#pragma once
#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace tenvora {

// Ends a subscription when destroyed (or on reset()).
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& o) noexcept : cancel_(std::exchange(o.cancel_, nullptr)) {}
  Subscription& operator=(Subscription&& o) noexcept {
    if (this != &o) { reset(); cancel_ = std::exchange(o.cancel_, nullptr); }
    return *this;
  }
  ~Subscription() { reset(); }
  void reset() {
    if (cancel_) std::exchange(cancel_, nullptr)();
  }
  bool active() const { return static_cast<bool>(cancel_); }

 private:
  std::function<void()> cancel_;
};

// Post a call to a later turn of the UI thread's event loop.
inline void postToEventLoop(std::function<void()> fn) {
  QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

// A broadcast channel with asynchronous delivery: publish() returns at once, every listener
// subscribed at delivery time receives the value in a later turn, in publication order.
// Nothing is stored or replayed.
template <class T>
class Broadcast {
 public:
  using Listener = std::function<void(const T&)>;

  Broadcast() : state_(std::make_shared<State>()) {}
  Broadcast(const Broadcast&) = delete;
  Broadcast& operator=(const Broadcast&) = delete;

  [[nodiscard]] Subscription subscribe(Listener listener) {
    const auto id = state_->nextId++;
    state_->listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
    std::weak_ptr<State> weak = state_;
    return Subscription([weak, id] {
      if (auto s = weak.lock()) s->listeners.erase(id);
    });
  }

  void publish(T value) {
    std::weak_ptr<State> weak = state_;
    postToEventLoop([weak, value = std::move(value)] {
      auto s = weak.lock();
      if (!s) return;
      // Copy so listeners may (un)subscribe while being called.
      auto snapshot = s->listeners;
      for (auto& [id, fn] : snapshot) {
        if (s->listeners.count(id)) (*fn)(value);
      }
    });
  }

  size_t listenerCount() const { return state_->listeners.size(); }

 private:
  struct State {
    std::map<std::uint64_t, std::shared_ptr<Listener>> listeners;
    std::uint64_t nextId = 0;
  };
  std::shared_ptr<State> state_;
};

}  // namespace tenvora

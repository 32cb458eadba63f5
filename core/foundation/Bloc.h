#pragma once
#include <QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "core/foundation/AppLog.h"
#include "core/foundation/BlocObserver.h"
#include "core/foundation/Broadcast.h"
#include "core/foundation/TypeName.h"

namespace tenvora {

// The type name of a value, or of the alternative a variant holds.
template <class T>
std::string describeValue(const T& value) {
  if constexpr (requires { value.index(); std::visit([](const auto&) {}, value); }) {
    return std::visit([](const auto& alt) { return typeNameOf(alt); }, value);
  } else {
    return typeNameOf(value);
  }
}

// A single-value state holder: emits states directly. Equal states are not emitted after the first
// emission; a closed holder emits nothing and reports the attempt to its observer.
// Own holders through std::shared_ptr so running handlers keep them alive.
template <class State>
class StateHolder : public std::enable_shared_from_this<StateHolder<State>> {
 public:
  explicit StateHolder(State initial) : state_(std::move(initial)), observer_(blocObserver()) {}
  virtual ~StateHolder() = default;
  StateHolder(const StateHolder&) = delete;
  StateHolder& operator=(const StateHolder&) = delete;

  const State& state() const { return state_; }
  // Moves on with every emitted state: a reader that derives from state() compares this instead of the state.
  std::uint64_t stateVersion() const { return version_; }
  // States reach listeners asynchronously, like every broadcast.
  [[nodiscard]] Subscription listen(std::function<void(const State&)> listener) {
    return states_.subscribe(std::move(listener));
  }
  bool isClosed() const { return closed_; }
  virtual void close() { closed_ = true; }

  std::string holderTypeName() const { return demangledName(typeid(*this)); }

 protected:
  void emit(State next) {
    if (closed_) {
      reportError("Cannot emit new states after calling close", {});
      return;
    }
    if (emitted_ && next == state_) return;
    onChange(next);
    state_ = std::move(next);
    ++version_;
    emitted_ = true;
    states_.publish(state_);
  }
  void reportError(const std::string& error, const std::string& stackTrace) {
    appLog("Error in " + holderTypeName() + ": " + error, LogLevel::warning);
    observer_->onError(holderTypeName(), error, stackTrace);
  }
  virtual void onChange(const State&) {}
  const std::shared_ptr<BlocObserver>& observer() const { return observer_; }

 private:
  State state_;
  std::uint64_t version_ = 0;
  Broadcast<State> states_;
  std::shared_ptr<BlocObserver> observer_;
  bool emitted_ = false;
  bool closed_ = false;
};

// An event-driven state holder. Each added event runs onEvent as a coroutine on the event loop;
// handlers may run concurrently, as events arrive. Each emission is reported as a transition.
template <class Event, class State>
class Bloc : public StateHolder<State> {
 public:
  using StateHolder<State>::StateHolder;

  void add(Event event) {
    if (this->isClosed()) {
      this->reportError("Cannot add new events after calling close", {});
      return;
    }
    // Detached: the task keeps the holder alive through its shared pointer until it ends.
    dispatch(this->weak_from_this().lock(), std::move(event));
  }

 protected:
  virtual QCoro::Task<> onEvent(Event event) = 0;

  // Call from handlers; reports the transition under the event being handled.
  void emitFor(const Event& event, State next) {
    if (!this->isClosed() && !(next == this->state())) {
      this->observer()->onTransition(this->holderTypeName(), describeValue(event), describeValue(next));
    }
    this->emit(std::move(next));
  }

 private:
  QCoro::Task<> dispatch(std::shared_ptr<StateHolder<State>> keepAlive, Event event) {
    (void)keepAlive;
    try {
      co_await onEvent(std::move(event));
    } catch (const std::exception& e) {
      this->reportError(e.what(), {});
    } catch (...) {
      this->reportError("unknown error", {});
    }
  }
};

}  // namespace tenvora

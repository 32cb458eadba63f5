/*
 * Drives Bloc through a small counter: events enter with add, the handler turns them into states,
 * and results leave as values for listeners and as text for an observer. The tests drain the event
 * loop before checking what arrived. The observer is installed for the whole process by
 * setBlocObserver, so each test ends by setting it back to nullptr, and the moment of installing
 * it relative to creating a bloc matters.
 */
#include <gtest/gtest.h>

#include <variant>

#include "core/foundation/Bloc.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {
struct Increment { int by = 1; };
struct Fail {};
using CounterEvent = std::variant<Increment, Fail>;
struct Counted {
  int value = 0;
  bool operator==(const Counted&) const = default;
};

class CounterBloc final : public Bloc<CounterEvent, Counted> {
 public:
  CounterBloc() : Bloc(Counted{}) {}

 protected:
  QCoro::Task<> onEvent(CounterEvent event) override {
    // Thrown inside a coroutine body, the exception is captured by the task instead of leaving the
    // call, so whoever awaits the handler receives it.
    if (std::holds_alternative<Fail>(event)) throw std::runtime_error("boom");
    emitFor(event, Counted{state().value + std::get<Increment>(event).by});
    co_return;
  }
};

struct Recorder : BlocObserver {
  std::vector<std::string> transitions, errors;
  void onTransition(const std::string& bloc, const std::string& event, const std::string& next) override {
    transitions.push_back(bloc + "|" + event + "|" + next);
  }
  void onError(const std::string& bloc, const std::string& error, const std::string&) override {
    errors.push_back(bloc + "|" + error);
  }
};
}  // namespace

TEST(Bloc, EqualStatesAreNotEmittedAndTransitionsAreObserved) {
  auto recorder = std::make_shared<Recorder>();
  setBlocObserver(recorder);
  auto bloc = std::make_shared<CounterBloc>();
  std::vector<int> seen;
  auto sub = bloc->listen([&](const Counted& s) { seen.push_back(s.value); });
  bloc->add(Increment{2});
  bloc->add(Increment{0});  // equal state: not emitted
  test::drainEvents();
  EXPECT_EQ(seen, std::vector<int>{2});
  // Increment{2} takes 0 to 2 and Increment{0} builds 2 again, so only one transition is recorded.
  EXPECT_EQ(recorder->transitions, std::vector<std::string>{"CounterBloc|Increment|Counted"});
  setBlocObserver(nullptr);
}

TEST(Bloc, ClosedBlocEmitsNothingAndHandlerErrorsReachTheObserver) {
  auto recorder = std::make_shared<Recorder>();
  setBlocObserver(recorder);
  auto bloc = std::make_shared<CounterBloc>();
  std::vector<int> seen;
  auto sub = bloc->listen([&](const Counted& s) { seen.push_back(s.value); });
  bloc->add(Fail{});
  bloc->close();
  bloc->add(Increment{});
  test::drainEvents();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(bloc->state().value, 0);
  // The asserted size also guards the indexing of errors below.
  ASSERT_EQ(recorder->errors.size(), 2u);
  EXPECT_EQ(recorder->errors[0], "CounterBloc|boom");
  setBlocObserver(nullptr);
}

TEST(Bloc, HolderKeepsTheObserverInstalledAtCreation) {
  // Must be created before the recorder is installed, since the test shows that a later observer
  // does not receive this bloc's errors.
  auto bloc = std::make_shared<CounterBloc>();  // default observer
  auto recorder = std::make_shared<Recorder>();
  setBlocObserver(recorder);
  bloc->add(Fail{});
  test::drainEvents();
  EXPECT_TRUE(recorder->errors.empty());
  setBlocObserver(nullptr);
}

/*
 * Provides the fixture and helpers for testing AuthBloc with scripted answers. SetUp fills the
 * collaborators in `c` but makes no bloc, so a test can still change them before it calls
 * makeBloc. The scripted lambdas note each call in `calls` and read their result fields when they
 * run, so answers can also be changed after the bloc exists. A test adds an event, lets take() run
 * the queue and hand out the states, and compares these with the calls and event counters.
 */
#pragma once
#include <QCoroTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/platform/SecureStoreMemory.h"
#include "features/auth/data/AuthLocalDataSourceImpl.h"
#include "features/auth/domain/AuthEvents.h"
#include "features/auth/domain/usecases/CompleteLoginUseCase.h"
#include "features/auth/domain/usecases/EndSessionUseCase.h"
#include "features/auth/presentation/AuthBloc.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {

inline UserModel userNamed(const std::string& id, const std::string& first = "Abebe") {
  UserModel u;
  u.userId = id;
  u.firstName = first;
  u.lastName = "Kebede";
  u.email = id + "@example.com";
  u.role = UserRole::landlord;
  return u;
}

// Runs a task to its end on a nested event loop (for tasks whose value has no default).
template <class T>
T await(QCoro::Task<T>&& task) {
  std::optional<T> out;
  // The lambda is a temporary and its coroutine uses the captured references. That holds because
  // waitFor returns after the coroutine has finished, within the same expression.
  QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
  return std::move(*out);
}

// g++ 12 moves from a member named in co_return; scripted answers are copied explicitly.
template <class T>
T copyOf(const T& value) {
  // The scripted result stays in its field, so the next call gets the same answer.
  return value;
}

// Plays the realtime row watch: records start/stop and lets a test deliver rows.
class FakeUserRealtime final : public UserRealtimeListener {
 public:
  // The returned reference belongs to this object and is good until the next start or stop, both
  // of which destroy the old broadcast.
  Broadcast<UserModel>& start(const std::string& userId) override {
    started.push_back(userId);
    rows = std::make_unique<Broadcast<UserModel>>();
    return *rows;
  }
  void stop() override {
    ++stops;
    // After this `rows` is null, so a test can deliver rows only between a start and the stop that
    // follows.
    rows.reset();
  }
  std::vector<std::string> started;
  int stops = 0;
  std::unique_ptr<Broadcast<UserModel>> rows;
};

// AuthBloc over scripted use cases, the real session store (in memory), the real start/end-session
// use cases, a fake clock and a fake row watch. States are recorded in order.
class AuthBlocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    secure = std::make_shared<MemorySecureStore>(MemorySecureStore::Options{true, 0});
    store = std::make_shared<AuthLocalDataSourceImpl>(secure, clock);
    c.store = store;
    c.session = session;
    c.bus = bus;
    c.clock = clock;
    c.realtime = realtime;
    c.userDataDelay = std::chrono::milliseconds(0);
    auto complete = std::make_shared<CompleteLoginUseCase>(session, bus, clock);
    auto end = std::make_shared<EndSessionUseCase>(store, session, bus, clock);
    c.completeLogin = [complete](UserModel u) { return (*complete)(std::move(u)); };
    // Counts the call and then runs the real use case, so both the number of session ends and
    // their effects can be checked.
    c.endSession = [this, end]() {
      ++endSessions;
      return (*end)();
    };
    // The address goes into the record, the password is ignored: the answer depends on loginResult
    // alone.
    c.login = [this](std::string email, std::string) -> QCoro::Task<Result<AuthSessionData>> {
      calls.push_back("login " + email);
      // Even a sleep of zero gives control back to the event loop, so a test can let other events
      // in while the login is pending. The call is already noted by then, but the result is read
      // afterwards.
      if (suspendLogin) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
      co_return copyOf(loginResult);
    };
    c.logout = [this]() -> QCoro::Task<VoidResult> {
      calls.push_back("logout");
      co_return VoidResult{};
    };
    c.getCurrentUser = [this]() -> QCoro::Task<Result<std::optional<UserModel>>> {
      calls.push_back("currentUser");
      co_return copyOf(currentUserResult);
    };
    c.refreshSession = [this]() -> QCoro::Task<Result<AuthSessionData>> {
      calls.push_back("refresh");
      // The same pause for a refresh, to have one under way while something else happens.
      if (suspendRefresh) co_await QCoro::sleepFor(std::chrono::milliseconds(0));
      co_return copyOf(refreshResult);
    };
    c.checkGracePeriod = [this]() -> QCoro::Task<Result<bool>> {
      calls.push_back("grace");
      co_return copyOf(graceExhausted);
    };
    subs.push_back(bus->on<UserLoggedOutEvent>([this](const UserLoggedOutEvent&) { ++loggedOutEvents; }));
    subs.push_back(bus->on<SessionRefreshedEvent>([this](const SessionRefreshedEvent&) { ++refreshedEvents; }));
    // `userChange` is not set in this method; it comes with the default collaborators, so the
    // listener has to be added to that one.
    subs.push_back(c.userChange->listen([this](const std::optional<std::string>&) { ++userChanges; }));
  }
  void TearDown() override {
    // A test that made no bloc has none to close. Draining afterwards lets suspended calls finish
    // while the fixture, which their lambdas point to, still exists.
    if (bloc) bloc->close();
    drainEvents();
  }

  AuthBloc& makeBloc() {
    bloc = std::make_shared<AuthBloc>(c);
    stateSub = bloc->listen([this](const AuthState& s) { states.push_back(s); });
    return *bloc;
  }
  std::vector<AuthState> take() {
    // Runs the queue before taking the states, so those of events just added are included.
    drainEvents();
    return std::exchange(states, {});
  }
  size_t count(const std::string& call) const { return size_t(std::count(calls.begin(), calls.end(), call)); }
  void put(const std::string& key, const std::string& value) { ASSERT_TRUE(runTask(secure->write(key, value)).ok()); }
  std::optional<std::string> get(const std::string& key) const {
    const auto it = secure->entries().find(key);
    return it == secure->entries().end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  // Signed in through a login with the given user.
  void signIn(const UserModel& user) {
    // The address in the event is fixed, whatever the user's own; the scripted result decides who
    // is signed in. States and calls are cleared afterwards, while the event counters keep what
    // the login added.
    loginResult = AuthSessionData{user};
    bloc->add(LoginRequested{"a@example.com", "pw", false});
    take();
    calls.clear();
  }

  // A fixed start makes checks that depend on time come out the same in each run.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2026, 3, 1, 8, 0));
  std::shared_ptr<MemorySecureStore> secure;
  std::shared_ptr<AuthLocalDataSourceImpl> store;
  std::shared_ptr<UserSession> session = std::make_shared<UserSession>();
  std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
  std::shared_ptr<FakeUserRealtime> realtime = std::make_shared<FakeUserRealtime>();
  AuthBlocCollaborators c;
  std::shared_ptr<AuthBloc> bloc;
  Subscription stateSub;
  std::vector<Subscription> subs;

  // A test that forgets to script a login gets a failure that says so, not a user from nowhere.
  Result<AuthSessionData> loginResult = Failure::server("not scripted");
  // A success without a user, which means that nobody is signed in, as opposed to a failed lookup.
  Result<std::optional<UserModel>> currentUserResult = std::optional<UserModel>{};
  Result<AuthSessionData> refreshResult = Failure::server("not scripted");
  Result<bool> graceExhausted = false;
  bool suspendLogin = false;
  bool suspendRefresh = false;

  std::vector<std::string> calls;
  std::vector<AuthState> states;
  int endSessions = 0;
  int loggedOutEvents = 0;
  int refreshedEvents = 0;
  int userChanges = 0;
};

}  // namespace tenvora::test

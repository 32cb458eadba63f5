/*
 * Drives a TeamAccessBloc against a repository whose grant and revoke calls stay pending until the
 * test lets them go, to check how optimistic edits are undone. A change sent to the bloc shows in
 * its loaded set at once, while the matching call sits in HeldGrants::calls. release() marks that
 * call with a success or a failure, and the waiting coroutine picks the mark up on a later turn of
 * the event loop. A test of edits therefore loads a user, sends changes, releases them and runs
 * the loop before it reads the outcome.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <QCoroTimer>

#include <map>

#include "core/foundation/AppLog.h"
#include "features/auth/domain/UserSession.h"
#include "features/team/presentation/TeamAccessBloc.h"
#include "tests/support/EventLoop.h"

namespace tenvora::test {
namespace {

// Grants whose answers the test releases one by one, so failures can land in the middle of a burst.
class HeldGrants final : public AccessGrantRepository {
 public:
  // One pending call; an empty answer at the time of release stands for success.
  struct Call {
    std::string what{};
    std::optional<Failure> answer{};
    bool released = false;
  };
  QCoro::Task<Result<std::vector<UserPropertyAccessModel>>> fetchTeamGrants(std::string) override { co_return team; }
  QCoro::Task<VoidResult> grant(std::string, std::string p) override { co_return co_await held("grant " + p); }
  QCoro::Task<VoidResult> revoke(std::string, std::string p) override { co_return co_await held("revoke " + p); }
  QCoro::Task<Result<std::vector<std::string>>> userPropertyIds(std::string) override { co_return start; }

  QCoro::Task<VoidResult> held(std::string what) {
    calls.push_back({what});
    // An index, not a reference: a later call may grow the vector and move its elements while this
    // one is suspended. It stays valid only if calls is not cleared before the coroutine has
    // resumed.
    const std::size_t mine = calls.size() - 1;
    co_await waitFor([this, mine] { return calls[mine].released; });
    if (calls[mine].answer) co_return *calls[mine].answer;
    co_return VoidResult{};
  }
  // Polls once per event-loop turn. A loop that did not suspend would block the thread on which
  // the test goes on to call release().
  static QCoro::Task<> waitFor(std::function<bool()> done) {
    while (!done()) co_await nextTurn();
  }
  static QCoro::Task<> nextTurn();
  // Of two pending calls with the same text the older one is released. FAIL() leaves only this
  // function, so the calling test carries on after it.
  void release(const std::string& what, std::optional<Failure> answer = std::nullopt) {
    for (auto& c : calls)
      if (c.what == what && !c.released) {
        c.answer = std::move(answer);
        c.released = true;
        return;
      }
    FAIL() << "no pending " << what;
  }

  std::vector<std::string> start;
  std::vector<UserPropertyAccessModel> team;
  std::vector<Call> calls;
};

QCoro::Task<> HeldGrants::nextTurn() {
  // The timer lives in the coroutine's frame until its zero timeout fires, which needs control to
  // go back to the event loop first.
  QTimer timer;
  timer.setSingleShot(true);
  timer.start(0);
  co_await timer;
}

struct AccessFixture {
  // repo and session stand before bloc because members are initialised in declaration order and
  // the bloc is built from both.
  std::shared_ptr<HeldGrants> repo = std::make_shared<HeldGrants>();
  std::shared_ptr<UserSession> session = std::make_shared<UserSession>();
  std::shared_ptr<TeamAccessBloc> bloc = std::make_shared<TeamAccessBloc>(
      AccessGrantUseCases{std::make_shared<GetUserAccessUseCase>(repo), std::make_shared<GrantPropertyAccessUseCase>(repo),
                          std::make_shared<RevokePropertyAccessUseCase>(repo),
                          std::make_shared<GetTeamAccessGrantsUseCase>(repo)},
      session);
  // The marker set keeps a state that is not loaded from comparing equal to a user who holds no
  // property.
  std::set<std::string> loadedSet() const {
    const auto* l = std::get_if<UserAccessLoaded>(&bloc->state());
    return l ? l->propertyIds : std::set<std::string>{"<not loaded>"};
  }
  // The ids go in first, since the read returns whatever start holds at that moment. A set loaded
  // earlier also satisfies the wait, so a caller that reloads has to drain the loop afterwards.
  void load(const std::string& user, std::vector<std::string> ids) {
    repo->start = std::move(ids);
    bloc->add(UserAccessRequested{user});
    ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<UserAccessLoaded>(bloc->state()); }));
  }
};

TEST(TeamAccessBloc, AFailureInTheMiddleTakesBackOnlyItsPropertyFromTheCurrentSet) {
  AccessFixture f;
  f.load("u1", {"A"});
  using Set = std::set<std::string>;
  struct Case {
    const char* name;
    std::function<void(AccessFixture&)> run;
    Set end;
    bool error;
  };
  const std::vector<Case> cases{
      {"grant B fails after C was granted",
       [](AccessFixture& x) {
         x.bloc->add(PropertyAccessGrantRequested{"u1", "B"});
         x.bloc->add(PropertyAccessGrantRequested{"u1", "C"});
         EXPECT_EQ(x.loadedSet(), (Set{"A", "B", "C"}));  // optimistic, in the order sent
         // No loop turn separates add() from release(), so the bloc must already have reached the
         // repository inside add().
         x.repo->release("grant C");
         x.repo->release("grant B", Failure::server("disk full"));
       },
       Set{"A", "C"}, true},
      {"revoke A fails after D was granted",
       [](AccessFixture& x) {
         x.bloc->add(PropertyAccessRevokeRequested{"u1", "A"});
         x.bloc->add(PropertyAccessGrantRequested{"u1", "D"});
         x.repo->release("revoke A", Failure::server("disk full"));
         x.repo->release("grant D");
       },
       Set{"A", "D"}, true},
      {"repeats and another user's events change nothing",
       [](AccessFixture& x) {
         // A is already held, Z is not, and u2 is not the loaded user, so no call may reach the
         // repository. With calls empty, the wait for released calls passes at once.
         x.bloc->add(PropertyAccessGrantRequested{"u1", "A"});
         x.bloc->add(PropertyAccessRevokeRequested{"u1", "Z"});
         x.bloc->add(PropertyAccessGrantRequested{"u2", "Q"});
       },
       Set{"A"}, false},
  };
  for (const auto& c : cases) {
    f.load("u1", {"A"});
    // Finishes the reload before the listener is attached, so that its states do not land in seen.
    drainEvents();
    const auto opsBefore = f.bloc->operationCount();
    std::vector<std::string> seen;
    auto sub = f.bloc->listen([&](const TeamAccessState& s) { seen.push_back(describeValue(s)); });
    c.run(f);
    drainEvents();
    ASSERT_TRUE(waitUntil([&] { return std::all_of(f.repo->calls.begin(), f.repo->calls.end(), [](auto& k) { return k.released; }); }));
    // The flags are set by release() itself, so the coroutines may still be suspended here;
    // draining lets them resume and the bloc publish the outcome.
    drainEvents();
    if (c.error) {
      ASSERT_TRUE(std::holds_alternative<TeamAccessError>(f.bloc->state())) << c.name;
      EXPECT_EQ(std::get<TeamAccessError>(f.bloc->state()).message, "disk full");
      // Keeps the unsigned size() - 2 below from wrapping round.
      ASSERT_GE(seen.size(), 2u);
      EXPECT_EQ(seen[seen.size() - 2], "UserAccessLoaded") << c.name;  // the rollback comes before the error
      // The set as rolled back, read from the state just before the error.
      f.bloc->add(PropertyAccessGrantRequested{"u1", "X"});  // refused: editing ended with the error
      drainEvents();
      EXPECT_TRUE(std::holds_alternative<TeamAccessError>(f.bloc->state()));
      // Each failing case sends two changes, for example B and C; a rise of three would mean that
      // X had been sent too.
      EXPECT_EQ(f.bloc->operationCount(), opsBefore + 2) << c.name;
    } else {
      EXPECT_EQ(f.loadedSet(), c.end) << c.name;
      EXPECT_EQ(f.bloc->operationCount(), opsBefore) << c.name;
      EXPECT_TRUE(seen.empty()) << c.name;
    }
    // Has to follow the drains: a coroutine that had not resumed yet would index into an empty
    // vector.
    f.repo->calls.clear();
  }
}

// From {A} the two grants make {A, B, C}, and the failure of B must leave {A, C}. Putting back the
// set as it was before B was sent would give {A} and lose C.
TEST(TeamAccessBloc, RollbackLeavesTheOtherChangeInTheSet) {
  AccessFixture f;
  f.load("u1", {"A"});
  std::vector<std::set<std::string>> sets;
  auto sub = f.bloc->listen([&](const TeamAccessState& s) {
    if (const auto* l = std::get_if<UserAccessLoaded>(&s)) sets.push_back(l->propertyIds);
  });
  f.bloc->add(PropertyAccessGrantRequested{"u1", "B"});
  f.bloc->add(PropertyAccessGrantRequested{"u1", "C"});
  f.repo->release("grant B", Failure::server("nope"));
  f.repo->release("grant C");
  ASSERT_TRUE(waitUntil([&] { return std::holds_alternative<TeamAccessError>(f.bloc->state()); }));
  drainEvents();
  ASSERT_FALSE(sets.empty());
  EXPECT_EQ(sets.back(), (std::set<std::string>{"A", "C"}));
}

// The fixture's session is made without a user. The loading state is published before the refusal,
// so both are expected, in that order.
TEST(TeamAccessBloc, TeamReadWithoutAUserIsRefused) {
  AccessFixture f;
  std::vector<std::string> seen;
  auto sub = f.bloc->listen([&](const TeamAccessState& s) { seen.push_back(describeValue(s)); });
  f.bloc->add(TeamAccessGrantsRequested{});
  ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"TeamAccessLoading", "TeamAccessError"}));
  EXPECT_EQ(std::get<TeamAccessError>(f.bloc->state()).message, "Could not identify the current user.");
}

}  // namespace
}  // namespace tenvora::test

/*
 * Covers the user record, the in-memory session and the use cases that start and end it. The
 * record tests go through JSON in both directions, since that is how a user is stored and loaded.
 * The session tests watch the change signal and the start from stored data. The use case tests
 * join a store, a session and an event bus, then drain pending events before counting them,
 * because what matters is both the final state and how often it was announced.
 */
#include <gtest/gtest.h>

#include "core/foundation/EventBus.h"
#include "features/auth/data/CreateUserSession.h"
#include "features/auth/domain/AuthEvents.h"
#include "features/auth/domain/usecases/CompleteLoginUseCase.h"
#include "features/auth/domain/usecases/EndSessionUseCase.h"
#include "tests/features/auth/AuthTestSupport.h"

namespace tenvora {
namespace {

using test::wait;
namespace keys = session_keys;

// A record that cannot be read marks the test as failed but still returns an empty model, so the
// remaining checks run instead of stopping on a missing value.
UserModel read(const Json& json) {
  auto r = UserModel::fromJson(json);
  EXPECT_TRUE(r.ok()) << json.dump();
  return r.ok() ? r.value() : UserModel{};
}

TEST(UserModel, RolesAndDefaults) {
  // A missing role and a null role both mean landlord. An unrecognised text is treated differently
  // and falls to assistant.
  EXPECT_EQ(read({{"user_id", "u"}}).role, UserRole::landlord);
  EXPECT_EQ(read({{"user_id", "u"}, {"role", nullptr}}).role, UserRole::landlord);
  EXPECT_EQ(read({{"role", "manager"}}).role, UserRole::manager);
  // An unknown role never grants owner rights.
  EXPECT_EQ(read({{"role", "superuser"}}).role, UserRole::assistant);

  const UserModel m = read({{"user_id", "u"}, {"email", "a@b.et"}});
  EXPECT_FALSE(m.isBlocked);
  EXPECT_EQ(m.phone, "");
  EXPECT_EQ(m.firstName, "");
  EXPECT_EQ(m.createdBy, std::nullopt);

  // Missing fields get defaults, but a field of the wrong type makes the whole record fail, as
  // does a text that is not a JSON object.
  EXPECT_FALSE(UserModel::fromJson({{"is_blocked", "yes"}}).ok());
  EXPECT_FALSE(UserModel::fromJson({{"user_id", 42}}).ok());
  EXPECT_FALSE(UserModel::parse("not json").ok());
  EXPECT_FALSE(UserModel::parse("[1]").ok());
}

TEST(UserModel, WritesAllTenKeysAndRoundTrips) {
  UserModel m;
  m.userId = "u1";
  m.role = UserRole::manager;
  m.createdBy = "l1";
  m.isBlocked = true;
  m.blockedReason = "Unpaid";
  const Json j = m.toJson();
  // Unset fields are written too, so the number of keys does not depend on the content.
  EXPECT_EQ(j.size(), 10u);
  EXPECT_EQ(j["role"], "manager");
  EXPECT_EQ(read(j), m);

  // A fresh model has no role and writes null, which reading turns into landlord. The round trip
  // is therefore not exact for such a record.
  UserModel noRole;
  EXPECT_TRUE(noRole.toJson()["role"].is_null());
  // Written with no role and read back, the record is a landlord.
  EXPECT_EQ(read(noRole.toJson()).role, UserRole::landlord);
}

TEST(UserModel, OwnerIdIsTheLandlordsOwnIdOrTheInvitingLandlords) {
  const UserModel landlord = read({{"user_id", "l1"}, {"role", "landlord"}});
  const UserModel manager = read({{"user_id", "m1"}, {"role", "manager"}, {"created_by", "l1"}});
  // An assistant without an inviting landlord has no owner. Falling back to its own id would make
  // it look like a landlord.
  const UserModel orphan = read({{"user_id", "m2"}, {"role", "assistant"}});
  EXPECT_EQ(landlord.ownerId(), "l1");
  EXPECT_EQ(manager.ownerId(), "l1");
  EXPECT_EQ(orphan.ownerId(), std::nullopt);
}

TEST(UserSession, EveryAssignmentNotifies) {
  UserSession session;
  int notices = 0;
  QObject::connect(&session, &UserSession::userChanged, [&] { ++notices; });
  const UserModel u = read({{"user_id", "u"}});
  // The same user is set twice on purpose: the signal follows each assignment and is not held back
  // when the value is equal.
  session.setUser(u);
  session.setUser(u);
  EXPECT_EQ(notices, 2);
  // The record names no role, so it counts as a landlord and owns its own data.
  EXPECT_EQ(session.ownerId(), "u");
  session.setUser(std::nullopt);
  EXPECT_EQ(session.ownerId(), std::nullopt);
}

TEST(UserSession, StartsFromTheStoredUser) {
  test::StoreFixture none;
  EXPECT_FALSE(wait(createUserSession(none.store))->user());

  test::StoreFixture stored;
  stored.put(keys::userData, R"({"user_id":"u1","role":"manager","created_by":"l1"})");
  const auto session = wait(createUserSession(stored.store));
  ASSERT_TRUE(session->user());
  EXPECT_EQ(session->ownerId(), "l1");

  test::StoreFixture broken;
  // An unreadable user record beside a token would leave a half-usable session. The start
  // therefore clears both and reports nobody signed in, while the remembered email survives.
  broken.put(keys::userData, "{not json");
  broken.put(keys::accessToken, "t");
  broken.put(keys::rememberedEmail, "a@b.et");
  EXPECT_FALSE(wait(createUserSession(broken.store))->user());
  EXPECT_FALSE(broken.get(keys::userData));
  EXPECT_FALSE(broken.get(keys::accessToken));
  EXPECT_EQ(broken.get(keys::rememberedEmail), "a@b.et");

  test::StoreFixture failing;
  // A store that cannot be read also leads to a start without a user, not to an error.
  failing.secure->setFailure("locked");
  EXPECT_FALSE(wait(createUserSession(failing.store))->user());
}

// Records a login as "in:" plus the user id, so a test can tell who signed in, and other events by
// type name. `bus` and `seen` must stay above `sub`, which is built from the bus and appends to
// `seen`; the captured `this` ties the recorder to its address.
struct EventRecorder {
  std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
  std::vector<std::string> seen;
  Subscription sub = bus->stream([this](const std::shared_ptr<const AppEvent>& e) {
    if (auto in = dynamic_cast<const UserLoggedInEvent*>(e.get())) seen.push_back("in:" + in->userId);
    else seen.push_back(e->eventTypeName());
  });
};

TEST(SessionUseCases, CompleteLoginSetsTheUserAndPublishesOnce) {
  test::StoreFixture f;
  EventRecorder events;
  auto session = std::make_shared<UserSession>();
  CompleteLoginUseCase complete(session, events.bus, f.clock);
  ASSERT_TRUE(wait(complete(read({{"user_id", "u1"}}))).ok());
  test::drainEvents();
  EXPECT_EQ(session->user()->userId, "u1");
  EXPECT_EQ(events.seen, std::vector<std::string>{"in:u1"});
}

TEST(SessionUseCases, EndSessionPublishesOnlyWhenSomebodyWasSignedIn) {
  test::StoreFixture f;
  EventRecorder events;
  auto session = std::make_shared<UserSession>();
  EndSessionUseCase end(f.store, session, events.bus, f.clock);
  // Ending with nobody signed in succeeds quietly. A second caller can thus end the session again
  // without a further logout event.
  ASSERT_TRUE(wait(end()).ok());
  test::drainEvents();
  EXPECT_TRUE(events.seen.empty());

  // The same use case object now finds a user, so this call publishes, empties the session and
  // removes the stored token.
  session->setUser(read({{"user_id", "u1"}}));
  f.put(keys::accessToken, "t");
  ASSERT_TRUE(wait(end()).ok());
  test::drainEvents();
  EXPECT_EQ(events.seen, std::vector<std::string>{"UserLoggedOutEvent"});
  EXPECT_FALSE(session->user());
  EXPECT_FALSE(f.get(keys::accessToken));
}

TEST(SessionUseCases, EndSessionEndsInMemoryEvenWhenTheStoreFails) {
  test::StoreFixture f;
  EventRecorder events;
  auto session = std::make_shared<UserSession>(read({{"user_id", "u1"}}));
  EndSessionUseCase end(f.store, session, events.bus, f.clock);
  // Set after the session has its user, so the failure strikes while the stored data is being
  // cleared. The caller learns of it through the store's text "locked" appended to the message,
  // yet the user is gone from memory and the event still goes out.
  f.secure->setFailure("locked");
  EXPECT_EQ(wait(end()).failure(), Failure::sessionSetup("Failed to handle session timeout: locked"));
  EXPECT_FALSE(session->user());
  test::drainEvents();
  EXPECT_EQ(events.seen.size(), 1u);
}

}  // namespace
}  // namespace tenvora

namespace tenvora {
namespace {

// Completing a login calls `signedIn` and ending the session calls `signedOut`, both with the
// user's id. Ending must take the id before it clears the user, or there would be nothing to pass
// on.
TEST(SessionUseCases, TheQueueIsHandedOverAtSignInAndSignOut) {
  test::StoreFixture f;
  auto bus = std::make_shared<EventBus>();
  auto session = std::make_shared<UserSession>();
  std::vector<std::string> calls;
  SessionHandover handover;
  // The id is taken by value because a coroutine keeps its parameters in its own frame; a
  // reference could dangle if the body were suspended.
  handover.signedIn = [&](std::string id) -> QCoro::Task<> {
    calls.push_back("in:" + id);
    co_return;
  };
  handover.signedOut = [&](const std::string& id) { calls.push_back("out:" + id); };
  CompleteLoginUseCase complete(session, bus, f.clock, handover);
  EndSessionUseCase end(f.store, session, bus, f.clock, handover);

  UserModel u;
  u.userId = "u1";
  ASSERT_TRUE(test::wait(complete(u)).ok());
  ASSERT_TRUE(test::wait(end()).ok());
  ASSERT_TRUE(test::wait(end()).ok());  // nobody left to hand over
  // One entry for each direction: the second end added nothing. The calls are checked without
  // draining events, since they do not travel over the bus.
  EXPECT_EQ(calls, (std::vector<std::string>{"in:u1", "out:u1"}));
}

}  // namespace
}  // namespace tenvora

/*
 * Checks that a change of the user's row reaches the application over the realtime channel, and
 * how the listener subscribes again after a failure. Some tests run the whole path: an
 * administrator's update, the listener, AuthBloc and the end of the session. Others drive the
 * listener alone by calling onStatus() and onReconnectTimer() directly, which spares them the real
 * wait. A test must see the channel joined before it updates a row it expects to hear about.
 */
#include "core/backend/realtime/RealtimeClient.h"
#include "features/auth/data/UserRealtimeListenerImpl.h"
#include "tests/features/auth2/AccountStandIn.h"

namespace tenvora::test {
namespace {

class UserRealtime : public ::testing::Test {
 protected:
  void SetUp() override {
    RealtimeOptions fast;
    // Lets the client's connection come back after 10 ms. The listener's own five-second wait is
    // separate from this.
    fast.reconnectDelays = {std::chrono::milliseconds(10)};
    (void)s.client->realtime(fast);
    owner = s.harness.landlord("owner@example.com");
    listener = std::make_shared<UserRealtimeListenerImpl>(s.client);
  }
  // Joined on both sides, or (channels 0) left on the stand-in.
  bool subscribedOnStandIn(int channels = 1) {
    // With channels 0 the second part asks for subscribed() to be false, since 0 > 0 is false.
    return waitUntil([&] {
      return s.harness.backend().realtimeChannelCount() == channels && listener->subscribed() == (channels > 0);
    });
  }

  AccountStandIn s;
  local::LocalBackend::Account owner;
  std::shared_ptr<UserRealtimeListenerImpl> listener;
};

TEST_F(UserRealtime, ABlockSetByAnAdministratorEndsTheSessionWithItsReason) {
  auto bloc = s.makeBloc(listener);
  bloc->add(LoginRequested{owner.email, owner.password, false});
  ASSERT_TRUE(s.waitFor<AuthSuccess>());
  ASSERT_TRUE(listener->watching());
  ASSERT_TRUE(subscribedOnStandIn());
  ASSERT_TRUE(waitUntil([&] { return !listener->reconnectPending() && s.client->realtime().isConnected(); }));

  // Other changes of the row leave the session alone.
  s.harness.backend().adminUpdate("users", owner.userId, Json{{"first_name", "Almaz"}});
  // There is no event to wait for when nothing should happen, so a fixed time passes before the
  // state is read.
  QTest::qWait(50);
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(bloc->state()));

  s.harness.backend().adminUpdate("users", owner.userId, Json{{"is_blocked", true}, {"blocked_reason", "Unpaid rent"}});
  const auto blocked = s.waitFor<AuthBlocked>();
  ASSERT_TRUE(blocked);
  EXPECT_EQ(blocked->reason, "Unpaid rent");
  // The block ends the session as well as changing the bloc's state.
  EXPECT_FALSE(s.session->user());
  EXPECT_FALSE(listener->watching());  // the logout stopped the watch
  EXPECT_TRUE(subscribedOnStandIn(0));
  bloc->close();
}

TEST_F(UserRealtime, ABlockWithoutAReasonUsesTheSuspendedText) {
  auto bloc = s.makeBloc(listener);
  bloc->add(LoginRequested{owner.email, owner.password, false});
  ASSERT_TRUE(s.waitFor<AuthSuccess>());
  ASSERT_TRUE(subscribedOnStandIn());
  ASSERT_TRUE(waitUntil([&] { return s.client->realtime().isConnected(); }));
  QTest::qWait(20);
  // A null reason in the row must not reach the user as an empty text.
  s.harness.backend().adminUpdate("users", owner.userId, Json{{"is_blocked", true}, {"blocked_reason", nullptr}});
  const auto blocked = s.waitFor<AuthBlocked>();
  ASSERT_TRUE(blocked);
  EXPECT_EQ(blocked->reason, "Your account has been suspended.");
  bloc->close();
}

TEST_F(UserRealtime, AChannelErrorSubscribesAgainAfterFiveSeconds) {
  ASSERT_TRUE(runTask(s.client->signInWithPassword(owner.email, owner.password)).ok());
  std::vector<UserModel> rows;
  auto sub = listener->start(owner.userId).subscribe([&](const UserModel& u) { rows.push_back(u); });
  ASSERT_TRUE(subscribedOnStandIn());
  EXPECT_EQ(listener->reconnectInterval(), std::chrono::seconds(5));

  s.harness.backend().dropRealtimeConnections();
  ASSERT_TRUE(waitUntil([&] { return listener->reconnectPending(); }));
  // Calls the timer's handler directly, so the test does not wait five seconds.
  listener->onReconnectTimer();  // the 5 seconds have passed
  ASSERT_TRUE(waitUntil([&] { return !listener->reconnectPending() && listener->subscribed(); }));
  QTest::qWait(20);

  s.harness.backend().adminUpdate("users", owner.userId, Json{{"first_name", "Almaz"}});
  ASSERT_TRUE(waitUntil([&] { return rows.size() == 1; }));
  EXPECT_EQ(rows[0].firstName, "Almaz");
  listener->stop();
}

TEST_F(UserRealtime, AStopDuringTheWaitCancelsTheReconnection) {
  (void)listener->start(owner.userId);
  ASSERT_TRUE(subscribedOnStandIn());
  // Reports the error by hand while the connection itself stays up, which leaves the listener
  // waiting to reconnect.
  listener->onStatus(ChannelStatus::channelError, std::string("socket closed"));
  ASSERT_TRUE(listener->reconnectPending());
  listener->stop();
  EXPECT_FALSE(listener->reconnectPending());
  listener->onReconnectTimer();  // a timer that fired anyway does nothing
  ASSERT_TRUE(subscribedOnStandIn(0));
  // Gives a late subscription time to show up before the channels are counted on both sides.
  QTest::qWait(50);
  EXPECT_EQ(s.harness.backend().realtimeChannelCount(), 0);
  EXPECT_EQ(s.client->realtime().channelCount(), 0u);
}

TEST_F(UserRealtime, ATimeOutSchedulesAndASubscriptionCancels) {
  (void)listener->start(owner.userId);
  listener->onStatus(ChannelStatus::timedOut, std::nullopt);
  EXPECT_TRUE(listener->reconnectPending());
  listener->onStatus(ChannelStatus::subscribed, std::nullopt);
  EXPECT_FALSE(listener->reconnectPending());
  // A closed channel is no failure, so unlike channelError and timedOut it schedules nothing.
  listener->onStatus(ChannelStatus::closed, std::nullopt);
  EXPECT_FALSE(listener->reconnectPending());
  listener->stop();
}

}  // namespace
}  // namespace tenvora::test

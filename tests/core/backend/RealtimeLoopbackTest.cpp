#include "core/backend/realtime/RealtimeClient.h"
#include "tests/core/backend/Loopback.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
// The single 10 ms reconnect delay keeps the tests that lose their connection short.
RealtimeOptions fastOptions() {
  RealtimeOptions o;
  o.reconnectDelays = {std::chrono::milliseconds(10)};
  o.joinTimeout = std::chrono::milliseconds(2000);
  return o;
}
}  // namespace

TEST_F(Loopback, UpdateOfOwnUsersRowReachesTheSubscriberAndSurvivesADrop) {
  auto& realtime = client->realtime(fastOptions());
  std::vector<Json> rows;
  std::vector<ChannelStatus> statuses;
  auto channel = realtime.channel("public:users:id=eq." + owner.userId);
  channel->onRowChange(RowChangeEvent::update, "public", "users", "user_id=eq." + owner.userId,
                       [&](const RowChange& c) { rows.push_back(c.record); });
  // Row filters travel with the join in this protocol, so the handler above is registered before
  // subscribing.
  channel->subscribe([&](ChannelStatus s, std::optional<std::string>) { statuses.push_back(s); });
  ASSERT_TRUE(waitUntil([&] { return channel->isSubscribed(); }));

  harness->backend().adminUpdate("users", owner.userId, Json{{"is_blocked", true}, {"blocked_reason", "Unpaid"}});
  ASSERT_TRUE(waitUntil([&] { return rows.size() == 1; }));
  EXPECT_EQ(rows[0]["is_blocked"], true);
  EXPECT_EQ(rows[0]["blocked_reason"], "Unpaid");

  // Another user's row is not delivered.
  const auto other = harness->landlord("other@example.com");
  // There is no wait here, but a wrong delivery would still show: it would shift the later
  // entries, and rows[2] below would not be the renamed row.
  harness->backend().adminUpdate("users", other.userId, Json{{"first_name", "Z"}});

  harness->backend().dropRealtimeConnections();
  ASSERT_TRUE(waitUntil([&] { return std::count(statuses.begin(), statuses.end(), ChannelStatus::channelError) == 1; }));
  // The count is 2 because the first join is included. Waiting for the second one means the next
  // update is made while the channel is joined again.
  ASSERT_TRUE(waitUntil([&] { return std::count(statuses.begin(), statuses.end(), ChannelStatus::subscribed) == 2; }));

  // Unblocked again, the user writes the own row.
  harness->backend().adminUpdate("users", owner.userId, Json{{"is_blocked", false}, {"blocked_reason", nullptr}});
  ASSERT_TRUE(waitUntil([&] { return rows.size() == 2; }));
  auto renamed = runTask(client->rest().update(RestQuery("users").eq("user_id", owner.userId), Json{{"first_name", "Almaz"}}));
  ASSERT_TRUE(renamed.ok());
  ASSERT_TRUE(waitUntil([&] { return rows.size() == 3; }));
  EXPECT_EQ(rows[2]["first_name"], "Almaz");

  realtime.removeChannel(channel);
  // The closed status must arrive within removeChannel, since no events run between the two lines.
  // The server learns of it later, hence the wait below.
  EXPECT_EQ(statuses.back(), ChannelStatus::closed);
  ASSERT_TRUE(waitUntil([&] { return harness->backend().realtimeChannelCount() == 0; }));
}

TEST_F(Loopback, UnansweredHeartbeatReconnects) {
  auto& realtime = client->realtime(fastOptions());
  int subscribed = 0;
  auto channel = realtime.channel("public:users");
  channel->onRowChange(RowChangeEvent::update, "public", "users", "user_id=eq." + owner.userId, [](const RowChange&) {});
  // The comparison adds 1 for a subscribed status and 0 for the others, so errors during the
  // outage do not disturb the count.
  channel->subscribe([&](ChannelStatus s, std::optional<std::string>) { subscribed += s == ChannelStatus::subscribed; });
  ASSERT_TRUE(waitUntil([&] { return subscribed == 1; }));
  harness->backend().stop();  // the server goes silent; the socket is dropped
  // Heartbeats are sent by hand instead of waiting for a timer. Two in a row, with the server
  // stopped and no events run between them, mean that the first is still unanswered when the
  // second is due.
  realtime.sendHeartbeat();
  realtime.sendHeartbeat();
  ASSERT_TRUE(harness->backend().start());
  ASSERT_TRUE(waitUntil([&] { return subscribed == 2; }));
  realtime.stop();
  EXPECT_EQ(realtime.channelCount(), 0u);
}

TEST_F(Loopback, JoinWithAForgedTokenIsRefused) {
  BackendClient forged(harness->config(), harness->http(), clock);
  // This is a copy, so changing the token leaves the fixture's own client with its valid session.
  // The extra letter is the one difference from a session that may join.
  AuthSession s = *client->currentSession();
  s.accessToken += "x";
  forged.restoreSession(s);
  std::optional<ChannelStatus> status;
  auto channel = forged.realtime(fastOptions()).channel("public:users");
  channel->onRowChange(RowChangeEvent::update, "public", "users", "", [](const RowChange&) {});
  channel->subscribe([&](ChannelStatus st, std::optional<std::string>) { status = st; });
  ASSERT_TRUE(waitUntil([&] { return status.has_value(); }));
  EXPECT_EQ(*status, ChannelStatus::channelError);
}

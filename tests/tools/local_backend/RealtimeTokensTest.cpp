// Stand-in realtime over time and deletes: a channel ends when its caller's token expires, unless a new
// token came; a deleted row reaches those who could read it, as its key.
#include "tests/tools/local_backend/StandIn.h"

using namespace tenvora;
using namespace tenvora::test;

// Outside an anonymous namespace: the test classes derived from it have linkage.
class RealtimeOverTime : public StandIn {
 protected:
  // Joins the properties channel with the token; answers the join reply's status.
  std::string join(RawSocket& socket, bool v2, const std::string& token) {
    const Json payload = {{"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"schema", "public"},
                                                                         {"table", "properties"}}})}}},
                          {"access_token", token}};
    socket.sendText(frameText(v2, "1", "1", kTopic, "phx_join", payload));
    return frameOf(socket.next(), v2).payload.value("status", "");
  }
  // The next frame after a heartbeat's answer: none came in between when it is the answer itself.
  Frame nextBeforeHeartbeat(RawSocket& socket, bool v2) {
    socket.sendText(frameText(v2, nullptr, "hb", "phoenix", "heartbeat", Json::object()));
    return frameOf(socket.next(), v2);
  }
  void addProperty(const std::string& id) {
    ASSERT_TRUE(runTask(client->rest().upsert(RestQuery("properties"), property(id, owner.userId))).ok());
  }
  static constexpr auto kTopic = "realtime:public:properties";
};

TEST_F(RealtimeOverTime, AChannelEndsWhenItsTokenExpiresUnlessANewOneCame) {
  for (const bool v2 : {false, true}) {
    SCOPED_TRACE(v2 ? "2.0.0" : "1.0.0");
    client = signIn(owner);  // a token of an hour from now
    RawSocket expiring(harness->config(), v2 ? "2.0.0" : "1.0.0");
    RawSocket renewed(harness->config(), v2 ? "2.0.0" : "1.0.0");
    ASSERT_EQ(join(expiring, v2, *client->accessToken()), "ok");
    ASSERT_EQ(join(renewed, v2, *client->accessToken()), "ok");

    clock->advance(std::chrono::minutes(50));
    ASSERT_TRUE(runTask(client->refreshSession()).ok());
    renewed.sendText(frameText(v2, "1", "2", kTopic, "access_token", Json{{"access_token", *client->accessToken()}}));
    EXPECT_EQ(nextBeforeHeartbeat(renewed, v2).ref, "hb");
    clock->advance(std::chrono::minutes(11));  // the first token is past its hour
    // Noticed at the next frame (a timer would notice it too).
    expiring.sendText(frameText(v2, nullptr, "hb", "phoenix", "heartbeat", Json::object()));
    renewed.sendText(frameText(v2, nullptr, "hb", "phoenix", "heartbeat", Json::object()));
    const Frame system = frameOf(expiring.next(), v2);
    EXPECT_EQ(system.topic, kTopic);
    EXPECT_EQ(system.event, "system");
    EXPECT_EQ(system.payload.value("status", ""), "error");
    EXPECT_EQ(system.payload.value("message", ""), "Token has expired 60 seconds ago");
    const Frame close = frameOf(expiring.next(), v2);
    EXPECT_EQ(close.event, "phx_close");
    EXPECT_EQ(close.ref, "1");
    EXPECT_EQ(frameOf(expiring.next(), v2).ref, "hb");
    EXPECT_EQ(frameOf(renewed.next(), v2).ref, "hb");  // no end for the renewed one

    const std::string id = v2 ? "after-v2" : "after-v1";
    addProperty(id);
    const Frame change = frameOf(renewed.next(), v2);
    EXPECT_EQ(change.event, "postgres_changes");
    EXPECT_EQ(change.payload["data"]["record"].value("property_id", ""), id);
    EXPECT_EQ(nextBeforeHeartbeat(expiring, v2).ref, "hb");  // the ended channel got nothing
    EXPECT_TRUE(expiring.connected());
  }
}

TEST_F(RealtimeOverTime, ADeletedRowReachesItsReadersAsItsKey) {
  addProperty("gone");
  const auto other = harness->landlord("second@example.com");
  auto second = signIn(other);
  RawSocket mine(harness->config(), ""), theirs(harness->config(), "");
  ASSERT_EQ(join(mine, false, *client->accessToken()), "ok");
  ASSERT_EQ(join(theirs, false, *second->accessToken()), "ok");

  ASSERT_TRUE(runTask(client->rest().remove(RestQuery("properties").eq("property_id", "gone"))).ok());
  const Frame change = frameOf(mine.next(), false);
  ASSERT_EQ(change.event, "postgres_changes");
  EXPECT_EQ(change.payload["data"]["type"], "DELETE");
  EXPECT_EQ(change.payload["data"]["old_record"], (Json{{"property_id", "gone"}}));
  EXPECT_EQ(change.payload["data"]["record"], Json::object());
  EXPECT_EQ(nextBeforeHeartbeat(theirs, false).ref, "hb");
}

TEST_F(RealtimeOverTime, SignOutEndsTheSessionsTokensAndChannels) {
  for (const bool v2 : {false, true}) {
    // Signed out, or the password changed from another session (to the same text: a change all the same).
    for (const bool passwordChange : {false, true}) {
      SCOPED_TRACE(std::string(v2 ? "2.0.0" : "1.0.0") + (passwordChange ? ", password change" : ", sign-out"));
      client = signIn(owner);
      auto other = signIn(owner);
      const std::string access = *client->accessToken();
      RawSocket socket(harness->config(), v2 ? "2.0.0" : "1.0.0");
      ASSERT_EQ(join(socket, v2, access), "ok");
      const std::string refresh = client->currentSession()->refreshToken;
      if (passwordChange)
        ASSERT_EQ(raw("PUT", "/auth/v1/user", Json{{"password", owner.password}}.dump(), *other->accessToken()).status,
                  200);
      else
        ASSERT_TRUE(runTask(client->signOut()).ok());
      // At once, not when the token would have expired.
      const Frame system = frameOf(socket.next(), v2);
      EXPECT_EQ(system.event, "system");
      EXPECT_EQ(system.payload.value("status", ""), "error");
      EXPECT_EQ(system.payload.value("message", ""), "Token has been revoked");
      EXPECT_EQ(frameOf(socket.next(), v2).event, "phx_close");
      EXPECT_EQ(raw("GET", "/rest/v1/properties?select=property_id", {}, access).status, 401);
      EXPECT_EQ(raw("POST", "/auth/v1/token?grant_type=refresh_token", Json{{"refresh_token", refresh}}.dump()).status,
                400);
      // A row change afterwards reaches nobody on that channel.
      const std::string id = std::string(v2 ? "o2" : "o1") + (passwordChange ? "c" : "");
      ASSERT_TRUE(runTask(other->rest().upsert(RestQuery("properties"), property(id, owner.userId))).ok());
      EXPECT_EQ(nextBeforeHeartbeat(socket, v2).ref, "hb");
    }
  }
}

// Bodies and frames nested far past any real row, and lengths and counts below zero: each answers 400 in the
// route's own error shape and the stand-in keeps serving.
#include "tests/support/RawHttpExchange.h"
#include "tests/tools/local_backend/StandIn.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
// A JSON text whose arrays nest `depth` deep, written out as text: a tree that deep cannot even be built here.
std::string arrays(int depth) { return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']'); }

// The given members and one more, `into`, whose arrays make the object nest `depth` deep in all.
std::string objectNesting(int depth, const std::string& members, const std::string& into) {
  return "{" + members + (members.empty() ? "" : ",") + "\"" + into + "\":" + arrays(depth - 1) + "}";
}
}  // namespace

class DeepBodies : public StandIn {};

TEST_F(DeepBodies, EveryRouteFamilyRefusesDeepJsonAndKeepsServing) {
  const std::string token = *client->accessToken();
  const std::string anon = harness->config().anonKey;
  ASSERT_EQ(raw("POST", "/rest/v1/properties", property("p1", owner.userId).dump(), token).status, 201);
  struct Route {
    std::string name, method, target, bearer, members, into;
    int worked;
  };
  const std::string row = R"("property_id":"p2","user_id":")" + owner.userId + R"(","parent_id":"p1")";
  const Route routes[] = {
      {"REST upsert", "POST", "/rest/v1/properties?on_conflict=property_id", token, row, "owners", 201},
      {"REST update", "PATCH", "/rest/v1/properties?property_id=eq.p1", token, R"("property_name":"n")", "owners", 204},
      {"remote procedure", "POST", "/rest/v1/rpc/get_refresh_config", anon, "", "nested", 200},
      // A function takes texts only: even the shallow nesting is refused, for its type.
      {"server function", "POST", "/functions/v1/forgot-password", anon, R"("email":"nobody@example.com")", "nested", 400},
      {"auth", "POST", "/auth/v1/token?grant_type=password", anon,
       R"("email":"owner@example.com","password":")" + owner.password + "\"", "nested", 200},
      {"storage removal", "DELETE", "/storage/v1/object/property-files", token, R"("prefixes":["properties/p1/x.jpg"])",
       "nested", 200},
  };
  for (const auto& r : routes) {
    for (const int depth : {10, 1000, 100000}) {
      SCOPED_TRACE(r.name + ", depth " + std::to_string(depth));
      // A JSON column takes the nesting on the REST routes, a member no route reads elsewhere.
      const std::string body = objectNesting(depth, r.members, r.into);
      const auto [status, answer] = rawExact(r.method, r.target, body, r.bearer);
      if (depth == 10) {
        EXPECT_EQ(status, r.worked) << answer;
      } else {
        EXPECT_EQ(status, 400) << answer.substr(0, 300);
        const Json error = Json::parse(answer, nullptr, false);
        EXPECT_TRUE(error.is_object() && !error.empty()) << answer.substr(0, 300);
      }
      EXPECT_EQ(raw("GET", "/rest/v1/properties?select=property_id&property_id=eq.p1", {}, token).status, 200);
    }
  }
  // The JSON column kept what the shallow writes sent.
  for (const auto& p : rows("properties")) EXPECT_EQ(p["owners"].dump(), arrays(9)) << p["property_id"];
}

TEST_F(DeepBodies, RealtimeFramesNestedTooDeepAreMalformedAndTheSocketGoesOn) {
  for (const bool v2 : {false, true}) {
    SCOPED_TRACE(v2 ? "2.0.0" : "1.0.0");
    RawSocket socket(harness->config(), v2 ? "2.0.0" : "1.0.0");
    ASSERT_TRUE(socket.connected());
    const std::string topic = "realtime:public:users";
    const Json join = {{"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"table", "users"}}})}}},
                       {"access_token", *client->accessToken()}};
    int ref = 0;
    for (const int depth : {10, 1000, 100000}) {
      SCOPED_TRACE(depth);
      // The payload's last member carries the nesting; the frame around it adds two levels.
      std::string frame = frameText(v2, "1", std::to_string(++ref), topic, "phx_join", join);
      const size_t payloadEnd = v2 ? frame.rfind('}') : frame.find(R"(,"ref")") - 1;
      frame.insert(payloadEnd, ",\"nested\":" + arrays(depth - 2));
      socket.sendText(frame);
      const Frame reply = frameOf(socket.next(), v2);
      EXPECT_EQ(reply.event, "phx_reply");
      EXPECT_EQ(reply.payload.value("status", ""), depth == 10 ? "ok" : "error") << reply.payload.dump();
      socket.sendText(frameText(v2, nullptr, "hb" + std::to_string(depth), "phoenix", "heartbeat", Json::object()));
      const Frame beat = frameOf(socket.next(), v2);
      EXPECT_EQ(beat.ref, "hb" + std::to_string(depth));
      EXPECT_EQ(beat.payload.value("status", ""), "ok");
    }
  }
}

TEST_F(DeepBodies, CountsAndLengthsBelowZeroAnswer400) {
  const std::string token = *client->accessToken();
  ASSERT_EQ(raw("POST", "/rest/v1/properties", property("p1", owner.userId).dump(), token).status, 201);
  for (const std::string query : {"limit=-1", "offset=-1", "limit=1&offset=-5"}) {
    SCOPED_TRACE(query);
    const HttpResponse r = raw("GET", "/rest/v1/properties?" + query, {}, token);
    EXPECT_EQ(r.status, 400);
    EXPECT_EQ(Json::parse(r.body, nullptr, false).value("code", ""), "PGRST103") << r.body;
  }
  EXPECT_EQ(raw("GET", "/rest/v1/properties?limit=0", {}, token).body, "[]");
  for (const std::string length : {"-1", "-0", "+2", "2x", ""}) {
    SCOPED_TRACE("Content-Length: " + length);
    const std::string request = "PATCH /rest/v1/properties?property_id=eq.p1 HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " +
                                harness->config().anonKey + "\r\nAuthorization: Bearer " + token +
                                "\r\nContent-Length: " + length + "\r\n\r\n{}";
    const auto [status, body] = rawHttpExchange(harness->backend().port(), request);
    EXPECT_EQ(status, 400) << body;
    EXPECT_TRUE(Json::parse(body, nullptr, false).contains("message")) << body;
  }
  EXPECT_EQ(rows("properties").at(0)["property_name"], "P p1");
}

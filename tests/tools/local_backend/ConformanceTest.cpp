// Every request shape our client builds, answered by the stand-in as the hosted service answers it, in our
// encoding and in the one published clients use (blanks as "+").
#include <set>

#include "core/backend/rest/RestRequests.h"
#include "tests/tools/local_backend/StandIn.h"
#include "tools/local_backend/Policies.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
// The two ways a query can write a blank. percent sends the URL as our builders made it, with %20;
// plus passes the query through formEncodeQuery first. Tests loop over both so that each filter
// has to decode to the same value.
enum class Blanks { percent, plus };
const Blanks kEncodings[] = {Blanks::percent, Blanks::plus};

// Each text holds something that means more than itself to the list grammar or the query string:
// commas, brackets, quotes, backslashes, +, %, & and =, then multi-byte letters and outer blanks
// that must not be trimmed. The texts must stay distinct, because the tests count rows by them.
const std::vector<std::string> kAwkwardTexts = {
    "North, Block (A)", "b)c", "say \"hi\"", "back\\slash", "1+1", "50% off", "R&D=yes", "ቤት ቁጥር 5", "  padded  "};

class Conformance : public StandIn {
 protected:
  // Sends a request our client built, with its query as is or re-encoded as published clients do.
  HttpResponse send(HttpRequest r, Blanks blanks) {
    if (blanks == Blanks::plus) {
      const size_t q = r.url.find('?');
      // Only the part after the question mark is re-encoded, since + stands for a blank in a query
      // but for itself in a path. A URL without a query goes out unchanged.
      if (q != std::string::npos) r.url = r.url.substr(0, q + 1) + formEncodeQuery(r.url.substr(q + 1));
    }
    // The headers carry the landlord's current token, so the access rules for that account apply
    // to whatever is sent here.
    setBackendHeaders(r, harness->config(), client->accessToken());
    return runTask(harness->http()->send(r));
  }
  // The status check doesn't stop the test, and a body that isn't JSON becomes a discarded value
  // instead of an exception, so the failing assertion prints the body.
  Json read(const RestQuery& q, Blanks blanks) {
    const HttpResponse r = send(buildSelectRequest(harness->config(), q), blanks);
    EXPECT_EQ(r.status, 200) << r.body;
    return Json::parse(r.body, nullptr, false);
  }
  // A set drops order and repeats, so this shows which rows matched and not how many; the tests
  // compare size() where the count matters.
  std::set<std::string> names(const Json& rows) {
    std::set<std::string> out;
    for (const auto& row : rows) out.insert(row.value("property_name", std::string("?")));
    return out;
  }
  // Ids follow the position in the list, so the first name is always p0, which later steps use as
  // a parent or a key. A failed ASSERT leaves only this helper, and the calling test runs on.
  void addProperties(const std::vector<std::string>& propertyNames) {
    Json batch = Json::array();
    for (size_t i = 0; i < propertyNames.size(); ++i) {
      Json p = property("p" + std::to_string(i), owner.userId);
      p["property_name"] = propertyNames[i];
      batch.push_back(p);
    }
    auto written = runTask(client->rest().upsert(RestQuery("properties"), batch));
    ASSERT_TRUE(written.ok()) << written.error().toString();
  }
};

}  // namespace

TEST_F(Conformance, FilterValuesWithAwkwardTextMatchInBothEncodings) {
  addProperties(kAwkwardTexts);
  // The child is the one row with a parent, which gives isNull and notNull on parent_id different
  // answers.
  auto child = property("child", owner.userId, "p0");
  child["property_name"] = "child";
  ASSERT_TRUE(runTask(client->rest().upsert(RestQuery("properties"), child)).ok());
  // Nine texts and the child make ten rows, so neq on one text must leave nine, and so must isNull
  // on parent_id.
  const size_t all = kAwkwardTexts.size() + 1;
  for (Blanks blanks : kEncodings) {
    SCOPED_TRACE(blanks == Blanks::plus ? "blanks as +" : "blanks as %20");
    for (const auto& text : kAwkwardTexts) {
      SCOPED_TRACE(text);
      const RestQuery eq = RestQuery("properties").eq("property_name", text);
      // The text 1+1 shows why: its plus has to travel as %2B, or the server would read "1 1" and
      // match no row.
      EXPECT_EQ(buildSelectRequest(harness->config(), eq).url.find('+'), std::string::npos) << "a bare + is a blank";
      EXPECT_EQ(names(read(eq, blanks)), std::set<std::string>{text});
      EXPECT_EQ(read(RestQuery("properties").neq("property_name", text), blanks).size(), all - 1);
      // The list mixes the text with a value holding a closing bracket and one that no row has.
      // Where the text is itself b)c, the list names it twice and the expected set shrinks to one
      // name.
      EXPECT_EQ(names(read(RestQuery("properties").in("property_name", {text, "b)c", "absent"}), blanks)),
                (std::set<std::string>{text, "b)c"}));
    }
    EXPECT_EQ(read(RestQuery("properties").isNull("parent_id"), blanks).size(), all - 1);
    EXPECT_EQ(names(read(RestQuery("properties").notNull("parent_id"), blanks)), std::set<std::string>{"child"});
    // An empty list must match nothing; if the filter were dropped instead, all ten rows would
    // come back. The blank after the comma in select must be accepted too.
    EXPECT_EQ(read(RestQuery("properties").select("property_id, property_name").in("property_id", {}), blanks).size(), 0u);
  }
}

TEST_F(Conformance, TypedFiltersInBothEncodings) {
  // Two rows that differ in both columns, so each filter below can pick out exactly one: 4 is the
  // forced update, 3 is not.
  for (int code : {3, 4}) {
    Json row = {{"platform", "windows"}, {"version_code", code}, {"is_force_update", code == 4}};
    harness->backend().adminInsert("app_versions", row);
  }
  const auto codes = [](const Json& rows) {
    std::set<std::int64_t> out;
    // Reading as an integer also checks the type: a version_code answered as a string would throw
    // here.
    for (const auto& r : rows) out.insert(r["version_code"].get<std::int64_t>());
    return out;
  };
  using S = std::set<std::int64_t>;
  for (Blanks blanks : kEncodings) {
    EXPECT_EQ(codes(read(RestQuery("app_versions").eq("version_code", 4), blanks)), S{4});
    EXPECT_EQ(codes(read(RestQuery("app_versions").eq("is_force_update", true), blanks)), S{4});
    EXPECT_EQ(codes(read(RestQuery("app_versions").is("is_force_update", false), blanks)), S{3});
    // List items are given as text, yet they must compare as numbers against an integer column.
    EXPECT_EQ(codes(read(RestQuery("app_versions").in("version_code", {"3", "4"}), blanks)), (S{3, 4}));
    EXPECT_EQ(read(RestQuery("users").eq("is_blocked", false).eq("email", owner.email), blanks).size(), 1u);
  }
  // A value that can't be read as the column's type is an error and not an empty result; 22P02 is
  // PostgreSQL's code for invalid text representation.
  const HttpResponse wrongType = send(buildSelectRequest(harness->config(), RestQuery("app_versions").eq("version_code", "x y")),
                                      Blanks::plus);
  EXPECT_EQ(wrongType.status, 400);
  EXPECT_EQ(Json::parse(wrongType.body, nullptr, false).value("code", ""), "22P02");
}

TEST_F(Conformance, OrderWithNullsLimitAndSingleReads) {
  std::vector<std::pair<std::string, Json>> areas = {{"ten", 10.0}, {"none", nullptr}, {"five", 5.0}};
  Json batch = Json::array();
  for (const auto& [name, area] : areas) {
    Json p = property(name, owner.userId);
    // The name doubles as the id, so the single read further down can be checked by property_id.
    p["property_name"] = name;
    p["property_area"] = area;
    batch.push_back(p);
  }
  ASSERT_TRUE(runTask(client->rest().upsert(RestQuery("properties"), batch)).ok());
  auto order = [](const Json& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r["property_name"]);
    return out;
  };
  using V = std::vector<std::string>;
  // Without a stated place, nulls sort as in PostgreSQL, as if larger than any value: last going
  // up (five, ten, none) and first going down (none, ten, five). The other two rows state the
  // opposite place and must override that.
  const struct {
    bool ascending;
    std::optional<bool> nullsFirst;
    V expected;
  } cases[] = {{true, std::nullopt, {"five", "ten", "none"}}, {true, true, {"none", "five", "ten"}},
               {false, std::nullopt, {"none", "ten", "five"}}, {false, false, {"ten", "five", "none"}}};
  for (Blanks blanks : kEncodings) {
    for (const auto& c : cases)
      EXPECT_EQ(order(read(RestQuery("properties").order("property_area", c.ascending, c.nullsFirst), blanks)), c.expected);
    // The limit counts after sorting. With nulls last, the two rows kept are five and ten, and the
    // one without an area falls off.
    EXPECT_EQ(order(read(RestQuery("properties").order("property_area", true, false).limit(2), blanks)), (V{"five", "ten"}));
  }

  // single needs exactly one row and fails with 406 on none. maybeSingle takes none as an empty
  // success, but more than one is still an error; the last read matches all three rows, since none
  // has a parent.
  auto one = runTask(client->rest().single(RestQuery("properties").eq("property_name", "five")));
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one.value()["property_id"], "five");
  auto none = runTask(client->rest().single(RestQuery("properties").eq("property_name", "absent")));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().status, 406);
  EXPECT_EQ(none.error().code, "PGRST116");
  auto maybeNone = runTask(client->rest().maybeSingle(RestQuery("properties").eq("property_name", "absent")));
  ASSERT_TRUE(maybeNone.ok());
  EXPECT_FALSE(maybeNone.value().has_value());
  auto maybeMany = runTask(client->rest().maybeSingle(RestQuery("properties").isNull("parent_id")));
  ASSERT_FALSE(maybeMany.ok());
  EXPECT_EQ(maybeMany.error().code, "PGRST116");
}

TEST_F(Conformance, WritesProceduresAndFunctions) {
  addProperties({"R&D (old)"});
  const RestQuery byKey = RestQuery("properties").eq("property_id", "p0");
  Json renamed = property("p0", owner.userId);
  renamed["property_name"] = "R&D + \"new\"";
  UpsertOptions merge;
  // The conflict key makes the second write of p0 an update of the stored row, and asking for the
  // representation is what puts that row into merged.value().
  merge.onConflict = "property_id";
  merge.returning = Returning::representation;
  auto merged = runTask(client->rest().upsert(byKey, renamed, merge));
  ASSERT_TRUE(merged.ok()) << merged.error().toString();
  EXPECT_EQ(merged.value()[0]["property_name"], "R&D + \"new\"");
  UpsertOptions ignore = merge;
  // With duplicates ignored, the same key still succeeds but the stored row wins, so the name
  // "ignored" must not show up.
  ignore.ignoreDuplicates = true;
  renamed["property_name"] = "ignored";
  ASSERT_TRUE(runTask(client->rest().upsert(byKey, renamed, ignore)).ok());
  ASSERT_EQ(rows("properties").size(), 1u);
  EXPECT_EQ(rows("properties")[0]["property_name"], "R&D + \"new\"");

  for (Blanks blanks : kEncodings) {
    const RestQuery target = RestQuery("properties").eq("property_name", "R&D + \"new\"");
    const HttpResponse patched = send(buildUpdateRequest(harness->config(), target, Json{{"property_area", 12.5}}), blanks);
    EXPECT_EQ(patched.status, 200) << patched.body;
    EXPECT_EQ(rows("properties")[0]["property_area"], 12.5);
  }
  const HttpResponse removed = send(
      buildDeleteRequest(harness->config(), RestQuery("properties").in("property_name", {"R&D + \"new\""})), Blanks::plus);
  EXPECT_EQ(removed.status, 204);
  EXPECT_TRUE(rows("properties").empty());

  auto config = runTask(client->rest().rpc("get_refresh_config"));
  ASSERT_TRUE(config.ok());
  // 604800 seconds are seven days (7 x 86400).
  EXPECT_EQ(config.value()["grace_period_seconds"], 604800);
  auto status = runTask(client->invokeFunction("check-user-status", Json{{"email", owner.email}}));
  ASSERT_TRUE(status.ok());
  EXPECT_EQ(status.value().body["status"], "LANDLORD_ACCOUNT");
  // Every function and procedure with a written rule is served; an unlisted one is not.
  for (const auto& rule : local::functionRules()) {
    // The empty body may well be refused by the function itself, so the status isn't checked; only
    // the router's own "not found" text would mean the function isn't served.
    const HttpResponse r = raw("POST", "/functions/v1/" + rule.name, "{}", *client->accessToken());
    EXPECT_EQ(r.body.find("Function not found"), std::string::npos) << rule.name;
  }
  // Procedures are held to more: with no session and no arguments each must answer 200.
  for (const auto& rule : local::procedureRules())
    EXPECT_EQ(raw("POST", "/rest/v1/rpc/" + rule.name, "{}").status, 200) << rule.name;
  EXPECT_EQ(raw("POST", "/functions/v1/no-such-function", "{}").status, 404);
  EXPECT_EQ(raw("POST", "/rest/v1/rpc/no_such_procedure", "{}").status, 404);
}

TEST_F(Conformance, MalformedListsAnswerTheParseErrorAndChangeNothing) {
  addProperties({"a", "b"});
  // In turn: no closing bracket, no opening one, an unclosed quote, text after a closing quote, a
  // quote inside a bare item, and an opening bracket inside a bare item.
  const std::string cases[] = {"in.(a", "in.a,b", "in.(\"a)", "in.(\"a\"b)", "in.(a\"b)", "in.(a(b)"};
  for (Blanks blanks : kEncodings) {
    for (const auto& filter : cases) {
      SCOPED_TRACE(filter);
      // A delete makes lenient parsing visible: if "in.(a" were read as the list (a), row a would
      // be gone and the final count would be 1. The filter is appended by hand because the query
      // builder would write a well-formed list.
      HttpRequest r = buildDeleteRequest(harness->config(), RestQuery("properties"));
      r.url += "?property_name=" + percentEncode(filter);
      const HttpResponse answer = send(r, blanks);
      EXPECT_EQ(answer.status, 400);
      EXPECT_EQ(Json::parse(answer.body, nullptr, false).value("code", ""), "PGRST100");
    }
  }
  EXPECT_EQ(rows("properties").size(), 2u);
}

TEST_F(Conformance, StorageObjectsWithAwkwardNames) {
  auto& storage = client->storage();
  // The last name tests the path encoding most: a raw ? would start the query and a raw # the
  // fragment, leaving only "a=b" as the file name.
  const std::vector<std::string> fileNames = {"North, Block (A).jpg", "say \"hi\" 1+1 50% R&D.jpg", "ቤት ቁጥር 5.jpg",
                                              "a=b?c#d.jpg"};
  std::vector<std::string> paths;
  for (const auto& name : fileNames) {
    SCOPED_TRACE(name);
    const std::string path = "properties/p1/" + name;
    paths.push_back(path);
    ASSERT_TRUE(runTask(storage.upload("property-files", path, "bytes of " + name)).ok());
    auto back = runTask(storage.download("property-files", path));
    ASSERT_TRUE(back.ok()) << back.error().toString();
    EXPECT_EQ(back.value(), "bytes of " + name);
    HttpRequest get;
    // This request gets no headers at all, so the public URL must work by itself, without a key or
    // a session.
    get.url = storage.publicUrl("property-files", path);
    EXPECT_EQ(runTask(harness->http()->send(get)).body, "bytes of " + name);
  }
  auto removed = runTask(storage.remove("property-files", paths));
  ASSERT_TRUE(removed.ok());
  // One entry comes back per removed object, so four entries show that each name was stored as an
  // object of its own.
  EXPECT_EQ(removed.value().size(), fileNames.size());

  // Paths that leave their folder never leave the client.
  const int before = harness->backend().requestCount();
  for (const std::string bad : {"properties/p1/../../x.jpg", "properties/p1/a\\b.jpg", "properties//x.jpg", "./x.jpg"}) {
    auto up = runTask(storage.upload("property-files", bad, "x"));
    ASSERT_FALSE(up.ok()) << bad;
    EXPECT_EQ(up.error().code, "InvalidKey");
    EXPECT_FALSE(runTask(storage.download("property-files", bad)).ok());
    // Unlike upload and download, remove doesn't report a bad path as an error; the unchanged
    // request count below shows that it sent nothing either.
    EXPECT_TRUE(runTask(storage.remove("property-files", {bad})).ok());
  }
  EXPECT_EQ(harness->backend().requestCount(), before);
  // Sent anyway, the stand-in refuses them in the storage service's shape.
  const std::string token = *client->accessToken();
  // The path has to be judged after decoding: %2E%2E is "..", %2F is a slash and %5C a backslash,
  // so the encoded forms must be refused like the plain ones.
  for (const std::string bad : {"properties/p1/../../x.jpg", "properties/p1/%2E%2E/%2E%2E/x.jpg", "properties/p1/..%2Fx.jpg", "properties/p1/a%5Cb.jpg",
                                "properties/p1//x.jpg"}) {
    const auto [status, body] = rawExact("POST", "/storage/v1/object/property-files/" + bad, "x", token);
    EXPECT_EQ(status, 400) << bad;
    EXPECT_EQ(Json::parse(body, nullptr, false).value("error", ""), "InvalidKey") << bad;
  }
  // A bulk removal names its objects in the body and not in the URL, so the same path rule has to
  // be applied there.
  EXPECT_EQ(raw("DELETE", "/storage/v1/object/property-files", Json{{"prefixes", {"properties/p1/../x"}}}.dump(), token)
                .status,
            400);
}

TEST_F(Conformance, RealtimeInBothProtocolVersions) {
  const std::string topic = "realtime:public:users:" + owner.userId;
  const Json join = {{"config", {{"postgres_changes", Json::array({{{"event", "UPDATE"}, {"schema", "public"},
                                                                      {"table", "users"},
                                                                      {"filter", "user_id=eq." + owner.userId}}})}}},
                     {"access_token", *client->accessToken()}};
  // The empty version is spoken to in the 1.0.0 framing, since v2 is true for "2.0.0" alone.
  for (const std::string vsn : {"", "1.0.0", "2.0.0"}) {
    SCOPED_TRACE("vsn " + vsn);
    const bool v2 = vsn == "2.0.0";
    RawSocket socket(harness->config(), vsn);
    ASSERT_TRUE(socket.connected());
    socket.sendText(frameText(v2, "1", "1", topic, "phx_join", join));
    Frame reply = frameOf(socket.next(), v2);
    EXPECT_EQ(reply.event, "phx_reply");
    EXPECT_EQ(reply.ref, "1");
    EXPECT_EQ(reply.topic, topic);
    ASSERT_EQ(reply.payload.value("status", ""), "ok") << reply.payload.dump();
    // The server picks this id for the requested listener, and each change lists the ids it is
    // meant for, which is how a client finds the listener to call.
    const Json bindingId = reply.payload["response"]["postgres_changes"][0]["id"];

    // The name includes the version, so each pass writes a different value and an event from
    // another pass can't satisfy the check.
    harness->backend().adminUpdate("users", owner.userId, Json{{"first_name", "Almaz " + vsn}});
    const Frame change = frameOf(socket.next(), v2);
    EXPECT_EQ(change.event, "postgres_changes");
    EXPECT_EQ(change.topic, topic);
    EXPECT_EQ(change.payload["ids"], Json::array({bindingId}));
    EXPECT_EQ(change.payload["data"]["type"], "UPDATE");
    EXPECT_EQ(change.payload["data"]["record"]["first_name"], "Almaz " + vsn);

    // A token change is not answered; the heartbeat after it is, so nothing came in between.
    socket.sendText(frameText(v2, "1", "2", topic, "access_token", Json{{"access_token", *client->accessToken()}}));
    // A heartbeat belongs to the connection and not to a channel, so it has no join reference.
    socket.sendText(frameText(v2, nullptr, "3", "phoenix", "heartbeat", Json::object()));
    reply = frameOf(socket.next(), v2);
    EXPECT_EQ(reply.topic, "phoenix");
    EXPECT_EQ(reply.ref, "3");
    EXPECT_EQ(reply.payload.value("status", ""), "ok");

    socket.sendText(frameText(v2, "1", "4", topic, "phx_leave", Json::object()));
    reply = frameOf(socket.next(), v2);
    EXPECT_EQ(reply.ref, "4");
    EXPECT_EQ(reply.payload.value("status", ""), "ok");
    harness->backend().adminUpdate("users", owner.userId, Json{{"first_name", "after leave"}});
    socket.sendText(frameText(v2, nullptr, "5", "phoenix", "heartbeat", Json::object()));
    // If the channel were still subscribed, the update after the leave would arrive first as
    // postgres_changes; getting reply 5 next shows that nothing was sent for it.
    EXPECT_EQ(frameOf(socket.next(), v2).ref, "5");
  }
}

TEST_F(Conformance, RealtimeRefusalsKeepTheConnection) {
  RawSocket unknown(harness->config(), "3.0.0");
  // An unknown version can't be answered in any agreed framing, so here the connection itself is
  // closed, with the version named in the reason.
  ASSERT_TRUE(waitUntil([&] { return unknown.closed(); }));
  EXPECT_NE(unknown.closeReason().find("vsn=3.0.0"), std::string::npos) << unknown.closeReason();

  const auto joinOf = [&](const std::string& table, const std::string& filter) {
    return Json{{"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"schema", "public"}, {"table", table},
                                                               {"filter", filter}}})}}},
                {"access_token", *client->accessToken()}};
  };
  for (const bool v2 : {false, true}) {
    SCOPED_TRACE(v2 ? "2.0.0" : "1.0.0");
    RawSocket socket(harness->config(), v2 ? "2.0.0" : "1.0.0");
    ASSERT_TRUE(socket.connected());
    // A heartbeat that would be valid in the other version: an object for 2.0.0, an array for
    // 1.0.0. It must be refused, because a connection keeps to the framing it was opened with.
    const std::string otherForm = v2 ? Json{{"topic", "phoenix"}, {"event", "heartbeat"}, {"payload", Json::object()},
                                            {"ref", "9"}}.dump()
                                     : Json::array({nullptr, "9", "phoenix", "heartbeat", Json::object()}).dump();
    // The rest are text that isn't JSON, an array too short to be a frame, and an object without
    // fields. Each gets an error reply on the phoenix topic instead of a closed connection.
    for (const std::string& bad : {otherForm, std::string("not json"), std::string("[1,2]"), std::string("{}")}) {
      socket.sendText(bad);
      const Frame r = frameOf(socket.next(), v2);
      EXPECT_EQ(r.topic, "phoenix") << bad;
      EXPECT_EQ(r.event, "phx_reply") << bad;
      EXPECT_EQ(r.payload.value("status", ""), "error") << bad;
    }
    socket.sendBinary(QByteArray("\x01\x02", 2));
    EXPECT_EQ(frameOf(socket.next(), v2).payload.value("status", ""), "error");
    // An unknown table, an unknown column, and a known column with an operator other than eq.
    const std::pair<std::string, std::string> badJoins[] = {
        {"no_such_table", ""}, {"users", "no_column=eq.1"}, {"users", "user_id=gt.1"}};
    for (const auto& [table, filter] : badJoins) {
      socket.sendText(frameText(v2, "7", "7", "realtime:x", "phx_join", joinOf(table, filter)));
      const Frame r = frameOf(socket.next(), v2);
      // The refusal carries the join's own reference, so a client can tell which request failed.
      // The same reference can be used for all three, since none of these joins takes hold.
      EXPECT_EQ(r.ref, "7");
      EXPECT_EQ(r.payload.value("status", ""), "error") << table << " " << filter;
      EXPECT_FALSE(r.payload["response"].value("reason", "").empty());
    }
    // On a joined channel a token change gets no answer, but on a topic that was never joined it
    // is an error.
    socket.sendText(frameText(v2, "8", "8", "realtime:x", "access_token", Json{{"access_token", "x"}}));
    EXPECT_EQ(frameOf(socket.next(), v2).payload.value("status", ""), "error");  // not joined
    socket.sendText(frameText(v2, nullptr, "10", "phoenix", "heartbeat", Json::object()));
    const Frame alive = frameOf(socket.next(), v2);
    EXPECT_EQ(alive.ref, "10");
    EXPECT_EQ(alive.payload.value("status", ""), "ok");
    EXPECT_TRUE(socket.connected());
    // Refused joins must leave no channel behind, or later changes would be matched against
    // listeners that nobody holds.
    EXPECT_EQ(harness->backend().realtimeChannelCount(), 0);
  }
}

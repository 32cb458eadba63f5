#include "tests/core/backend/Loopback.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
// Without a property the column is sent as JSON null, not as an empty id.
Json tenant(const std::string& id, const std::string& userId, const std::string& name, const std::string& property = "") {
  return Json{{"tenant_id", id}, {"user_id", userId}, {"tenant_first_name", name},
              {"property_id", property.empty() ? Json() : Json(property)}};
}
}  // namespace

TEST_F(Loopback, SelectWithFiltersOrderAndLimit) {
  auto& rest = client->rest();
  ASSERT_TRUE(runTask(rest.upsert(RestQuery("properties"), Json::array({property("p1", owner.userId), property("p2", owner.userId)}))).ok());
  // The parent goes in first, in a request of its own, because parent_id is a foreign key to
  // another property.
  ASSERT_TRUE(runTask(rest.upsert(RestQuery("properties"), property("p3", owner.userId, "p1"))).ok());

  // The false asks for descending order, so p3 comes before p1. The space in the column list must
  // not become part of a column name.
  auto rows = runTask(rest.select(RestQuery("properties").select("property_id, parent_id").in("property_id", {"p1", "p3"}).order("property_id", false)));
  ASSERT_TRUE(rows.ok()) << rows.error().toString();
  ASSERT_EQ(rows.value().size(), 2u);
  EXPECT_EQ(rows.value()[0], (Json{{"property_id", "p3"}, {"parent_id", "p1"}}));

  // p1 and p2 have no parent. Ordering comes before the limit, so the one row kept is p1.
  auto top = runTask(rest.select(RestQuery("properties").isNull("parent_id").order("property_id").limit(1)));
  ASSERT_TRUE(top.ok());
  ASSERT_EQ(top.value().size(), 1u);
  EXPECT_EQ(top.value()[0]["property_id"], "p1");
  EXPECT_EQ(top.value()[0]["owners"], Json::array());  // JSON columns come back as JSON

  auto one = runTask(rest.single(RestQuery("properties").eq("property_id", "p2")));
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one.value()["property_name"], "P p2");
  auto none = runTask(rest.single(RestQuery("properties").eq("property_id", "nope")));
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().status, 406);
  EXPECT_EQ(none.error().code, "PGRST116");
  // No match is an error for single but an empty optional for maybeSingle.
  auto maybe = runTask(rest.maybeSingle(RestQuery("properties").eq("property_id", "nope")));
  ASSERT_TRUE(maybe.ok());
  EXPECT_FALSE(maybe.value().has_value());
  // More than one match remains an error even here: leaving out p1 still matches p2 and p3.
  auto several = runTask(rest.maybeSingle(RestQuery("properties").neq("property_id", "p1")));
  ASSERT_FALSE(several.ok());
  EXPECT_EQ(several.error().code, "PGRST116");
}

TEST_F(Loopback, FilterValueWithCommaParenAndAmpersandMatchesOnlyItself) {
  // Each special character has a meaning in a filter: the comma separates the values of an in
  // list, the parenthesis closes it and the ampersand starts the next query parameter. Sent
  // unescaped, the value could be read as t1 followed by a second filter on t2. Rows with those
  // two ids are inserted as well, so such a mistake would match or delete something visible.
  const std::string tricky = "t1,t2)&tenant_id=t2";
  auto& rest = client->rest();
  ASSERT_TRUE(runTask(rest.upsert(RestQuery("tenants"),
                                  Json::array({tenant(tricky, owner.userId, "Tricky"), tenant("t1", owner.userId, "One"),
                                               tenant("t2", owner.userId, "Two")})))
                  .ok());
  auto byEq = runTask(rest.select(RestQuery("tenants").eq("tenant_id", tricky)));
  ASSERT_TRUE(byEq.ok()) << byEq.error().toString();
  ASSERT_EQ(byEq.value().size(), 1u);
  EXPECT_EQ(byEq.value()[0]["tenant_first_name"], "Tricky");
  auto byIn = runTask(rest.select(RestQuery("tenants").in("tenant_id", {tricky})));
  ASSERT_TRUE(byIn.ok()) << byIn.error().toString();
  ASSERT_EQ(byIn.value().size(), 1u);
  auto removed = runTask(rest.remove(RestQuery("tenants").eq("tenant_id", tricky)));
  ASSERT_TRUE(removed.ok());
  EXPECT_EQ(removed.value().size(), 1u);
  EXPECT_EQ(harness->backend().adminRows("tenants").size(), 2u);
}

TEST_F(Loopback, UpsertMergesUpdateReturnsRowsAndDeleteFilters) {
  auto& rest = client->rest();
  ASSERT_TRUE(runTask(rest.upsert(RestQuery("tenants"), tenant("t1", owner.userId, "Abebe"))).ok());
  // Asking for the representation returns the stored row, which lets the test see a column that
  // the second body did not send.
  UpsertOptions opts;
  opts.onConflict = "tenant_id";
  opts.returning = Returning::representation;
  auto merged = runTask(rest.upsert(RestQuery("tenants").eq("tenant_id", "t1"), Json{{"tenant_id", "t1"}, {"user_id", owner.userId}, {"tenant_phone", "0911"}}, opts));
  ASSERT_TRUE(merged.ok()) << merged.error().toString();
  ASSERT_EQ(merged.value().size(), 1u);
  EXPECT_EQ(merged.value()[0]["tenant_first_name"], "Abebe");  // merged, not replaced
  EXPECT_EQ(merged.value()[0]["tenant_phone"], "0911");

  auto updated = runTask(rest.update(RestQuery("tenants").eq("tenant_id", "t1"), Json{{"business_name", "Shop"}}));
  ASSERT_TRUE(updated.ok());
  ASSERT_EQ(updated.value().size(), 1u);
  EXPECT_EQ(updated.value()[0]["business_name"], "Shop");
  // updateSingle gives the row itself, where update gives an array of rows.
  auto single = runTask(rest.updateSingle(RestQuery("tenants").eq("tenant_id", "t1"), Json{{"business_name", "Shop 2"}}));
  ASSERT_TRUE(single.ok());
  EXPECT_EQ(single.value()["business_name"], "Shop 2");

  // An id without a row is no error for a delete: two ids are asked for and one removed row comes
  // back.
  auto gone = runTask(rest.remove(RestQuery("tenants").in("tenant_id", {"t1", "missing"})));
  ASSERT_TRUE(gone.ok());
  EXPECT_EQ(gone.value().size(), 1u);
  EXPECT_TRUE(harness->backend().adminRows("tenants").empty());
}

TEST_F(Loopback, BackendErrorsKeepCodeAndMessage) {
  auto& rest = client->rest();
  struct Case {
    const char* what;
    RestQuery target;
    Json rows;
    UpsertOptions options;
    int status;
    const char* code;
    const char* messagePart;
  };
  ASSERT_TRUE(runTask(rest.upsert(RestQuery("properties"), property("p1", owner.userId))).ok());
  const auto member = harness->staff("m@example.com", owner.userId);
  // This grant is the first of its pair. The second case below repeats the same user and property
  // under another id, so it is the pair that has to be unique, not just the id.
  ASSERT_TRUE(runTask(rest.upsert(RestQuery("user_property_access"), Json{{"id", member.userId + "_p1"}, {"user_id", member.userId}, {"property_id", "p1"}})).ok());
  std::vector<Case> cases = {
      {"missing parent", RestQuery("property_logs"),
       Json{{"log_id", "l1"}, {"property_id", "absent"}, {"user_id", owner.userId}}, {}, 409, "23503",
       "violates foreign key constraint"},
      {"second grant of one pair", RestQuery("user_property_access"),
       Json{{"id", "other-id"}, {"user_id", member.userId}, {"property_id", "p1"}}, {}, 409, "23505", "duplicate key"},
      {"another owner's row", RestQuery("properties"), property("p9", "someone-else"), {}, 403, "42501",
       "row-level security"},
      {"unknown column", RestQuery("properties"), Json{{"property_id", "p5"}, {"no_such", 1}}, {}, 400, "PGRST204",
       "no_such"},
  };
  // The cases run against the same tables. This works because a refused upsert stores nothing that
  // a later case could trip over.
  for (auto& c : cases) {
    auto r = runTask(rest.upsert(c.target, c.rows, c.options));
    ASSERT_FALSE(r.ok()) << c.what;
    EXPECT_EQ(r.error().kind, BackendErrorKind::http) << c.what;
    EXPECT_EQ(r.error().status, c.status) << c.what;
    EXPECT_EQ(r.error().code, c.code) << c.what;
    EXPECT_NE(r.error().message.find(c.messagePart), std::string::npos) << c.what << ": " << r.error().message;
  }
  // Makes p2 a child of p1, so that deleting p1 would leave a dangling parent and is refused as a
  // foreign key violation.
  auto parentInUse = runTask(rest.upsert(RestQuery("properties"), property("p2", owner.userId, "p1")));
  ASSERT_TRUE(parentInUse.ok());
  auto del = runTask(rest.remove(RestQuery("properties").eq("property_id", "p1")));
  ASSERT_FALSE(del.ok());
  EXPECT_EQ(del.error().code, "23503");
  // p1 and p2 remain: the refused rows p9 and p5 were not stored, and the refused delete kept p1.
  EXPECT_EQ(harness->backend().adminRows("properties").size(), 2u);
}

// The stand-in echoes a bad column or filter in its error; bytes that are not UTF-8 there once ended it.
TEST_F(Loopback, FilterBytesThatAreNotUtf8AreRefusedAndTheStandInGoesOn) {
  auto& rest = client->rest();
  // The bad bytes are tried in a filter's column, in the select list and in a null test. 0xAC is a
  // continuation byte with no lead byte before it, and 0xD6 opens a two-byte character that 0xCD
  // cannot complete.
  for (RestQuery query : {RestQuery("tenants").eq("tenant_id\xAC", "t1"), RestQuery("tenants").select("user_id\xAC"),
                          RestQuery("tenants").isNull("\xD6\xCD")}) {
    auto r = runTask(rest.select(query));
    ASSERT_FALSE(r.ok()) << query.queryString();
    EXPECT_EQ(r.error().status, 400) << query.queryString();
    // This is the code for an undefined column, so the bytes are handled as a name that no column
    // has.
    EXPECT_EQ(r.error().code, "42703") << query.queryString();
  }
  EXPECT_TRUE(runTask(rest.select(RestQuery("tenants"))).ok());
}

TEST_F(Loopback, StaffSeeOnlyGrantedPropertiesAndCannotGrant) {
  auto& rest = client->rest();
  ASSERT_TRUE(runTask(rest.upsert(RestQuery("properties"), Json::array({property("p1", owner.userId), property("p2", owner.userId)}))).ok());
  const auto member = harness->staff("m@example.com", owner.userId);
  ASSERT_TRUE(runTask(rest.upsert(RestQuery("user_property_access"), Json{{"id", member.userId + "_p1"}, {"user_id", member.userId}, {"property_id", "p1"}})).ok());

  auto staffClient = harness->makeClient();
  ASSERT_TRUE(runTask(staffClient->signInWithPassword(member.email, member.password)).ok());
  auto seen = runTask(staffClient->rest().select(RestQuery("properties").select("property_id")));
  ASSERT_TRUE(seen.ok());
  // The landlord owns p1 and p2, but the member's grant covers p1. The other row is left out
  // without an error, while the forbidden write below is refused with one.
  EXPECT_EQ(seen.value(), Json::array({Json{{"property_id", "p1"}}}));
  auto grant = runTask(staffClient->rest().upsert(RestQuery("user_property_access"), Json{{"id", member.userId + "_p2"}, {"user_id", member.userId}, {"property_id", "p2"}}));
  ASSERT_FALSE(grant.ok());
  EXPECT_EQ(grant.error().code, "42501");
  auto anon = harness->makeClient();
  auto anonRows = runTask(anon->rest().select(RestQuery("properties")));
  // Without a session the read still succeeds and gives an empty list, so a caller cannot tell
  // "nothing there" from "not allowed" by the result.
  ASSERT_TRUE(anonRows.ok());
  EXPECT_TRUE(anonRows.value().empty());
}

TEST_F(Loopback, OwnUsersRowKeepsRoleBlockAndOwner) {
  auto& rest = client->rest();
  auto renamed = runTask(rest.updateSingle(RestQuery("users").eq("user_id", owner.userId), Json{{"first_name", "Almaz"}}));
  ASSERT_TRUE(renamed.ok()) << renamed.error().toString();
  EXPECT_EQ(renamed.value()["first_name"], "Almaz");
  // Each protected column is sent in a request of its own, so a refusal of one cannot hide that
  // another is accepted.
  for (const Json& change : {Json{{"role", "manager"}}, Json{{"is_blocked", true}}, Json{{"created_by", "x"}}}) {
    auto r = runTask(rest.update(RestQuery("users").eq("user_id", owner.userId), change));
    ASSERT_FALSE(r.ok()) << change.dump();
    EXPECT_EQ(r.error().code, "42501");
  }
  // The landlord is the one account in this test, so its row is at index 0.
  const Json row = harness->backend().adminRows("users")[0];
  EXPECT_TRUE(row["role"].is_null());
  EXPECT_EQ(row["is_blocked"], false);
}

TEST_F(Loopback, RemoteProcedureAnswersServerTime) {
  auto r = runTask(client->rest().rpc("get_refresh_config", Json::object(), ReadShape::singleObject));
  ASSERT_TRUE(r.ok()) << r.error().toString();
  EXPECT_EQ(r.value()["server_now"], clock->nowUtc().toIso8601());
  // 604800 seconds are 7 days of 86400 seconds.
  EXPECT_EQ(r.value()["grace_period_seconds"], 604800);
  auto missing = runTask(client->rest().rpc("no_such_function"));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().status, 404);
}

TEST_F(Loopback, NetworkFailureTimeoutAndDroppedConnection) {
  auto& rest = client->rest();
  harness->failNext("/rest/v1/tenants", local::FaultRule::Action::hang);
  // The limit is set on this query alone and ends the wait for the hanging answer after 200 ms.
  auto slow = runTask(rest.select(RestQuery("tenants").timeout(std::chrono::milliseconds(200))));
  ASSERT_FALSE(slow.ok());
  EXPECT_EQ(slow.error().kind, BackendErrorKind::timeout);
  EXPECT_NE(slow.error().toString().find("timeout"), std::string::npos);

  // Dropped until cleared: the network client retries a GET once on a reused connection.
  harness->failNext("/rest/v1/tenants", local::FaultRule::Action::drop, -1);
  auto dropped = runTask(rest.select(RestQuery("tenants")));
  ASSERT_FALSE(dropped.ok());
  EXPECT_EQ(dropped.error().kind, BackendErrorKind::network);
  // The drop rule was set to last, so it must go before the next step or that request would be
  // dropped as well.
  harness->backend().clearFaults();

  harness->failNext("/rest/v1/tenants", local::FaultRule::Action::respond, 1, 503);
  auto unavailable = runTask(rest.select(RestQuery("tenants")));
  ASSERT_FALSE(unavailable.ok());
  // A 503 is an answer, so the error carries its status, unlike the failures before it.
  EXPECT_EQ(unavailable.error().status, 503);

  harness->backend().stop();
  auto refused = runTask(rest.select(RestQuery("tenants")));
  ASSERT_FALSE(refused.ok());
  EXPECT_TRUE(refused.error().isNetwork());
  ASSERT_TRUE(harness->backend().start());
  EXPECT_TRUE(runTask(rest.select(RestQuery("tenants"))).ok());
}

TEST_F(Loopback, MissingOrWrongKeyIsRefused) {
  BackendConfig wrong = harness->config();
  wrong.anonKey = "not-the-key";
  // Address and HTTP client are those of the harness and the key alone differs, so the 401 can be
  // put down to the key.
  BackendClient other(wrong, harness->http());
  auto r = runTask(other.rest().select(RestQuery("app_versions")));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().status, 401);
  EXPECT_EQ(r.error().message, "Invalid API key");
}

TEST_F(Loopback, InjectedLatencyPerPath) {
  // The 300 ms delay is longer than the query's 100 ms limit, so the request times out. The final
  // 1 spends the rule on this request, which is why the tenants query at the end is answered in
  // time.
  harness->delay("/rest/v1/tenants", std::chrono::milliseconds(300), 1);
  auto late = runTask(client->rest().select(RestQuery("tenants").timeout(std::chrono::milliseconds(100))));
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().kind, BackendErrorKind::timeout);
  harness->delay("/rest/v1/properties", std::chrono::milliseconds(20), 1);
  EXPECT_TRUE(runTask(client->rest().select(RestQuery("properties"))).ok());  // slow, in time
  EXPECT_TRUE(runTask(client->rest().select(RestQuery("tenants"))).ok());     // other paths unaffected
}

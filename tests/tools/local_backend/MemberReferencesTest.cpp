// A member's road through references and documents over several steps, which the shared rule table (one step a
// case) cannot show: a second grant, a withdrawn grant, the realtime channel and a removed member's old token.
#include "tests/tools/local_backend/StandIn.h"

using namespace tenvora;
using namespace tenvora::test;

class MemberReferences : public StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    // Rooms G and K granted to the manager, H not; a tenant on H and one on K.
    for (const auto& [id, parent] : std::vector<std::pair<std::string, Json>>{{"s", nullptr}, {"G", "s"}, {"H", "s"}, {"K", "s"}})
      ASSERT_TRUE(runTask(client->rest().upsert(RestQuery("properties"), property(id, owner.userId, parent))).ok());
    for (const auto& [id, place] : std::vector<std::pair<std::string, std::string>>{{"tH", "H"}, {"tK", "K"}})
      ASSERT_TRUE(runTask(client->rest().upsert(RestQuery("tenants"), tenant(id, place))).ok());
    manager = harness->staff("manager@example.com", owner.userId);
    for (const std::string room : {"G", "K"}) grant(room);
    member = signIn(manager);
  }
  Json tenant(const std::string& id, const std::string& place) const {
    return {{"tenant_id", id}, {"user_id", owner.userId}, {"property_id", place}, {"tenant_first_name", "T " + id}};
  }
  Json contract(const std::string& id, const std::string& tenantId) const {
    return {{"contract_id", id}, {"user_id", owner.userId}, {"tenant_id", tenantId}, {"property_id", "G"}};
  }
  void grant(const std::string& room) {
    const Json row = {{"id", manager.userId + "_" + room}, {"user_id", manager.userId}, {"property_id", room}};
    ASSERT_TRUE(runTask(client->rest().upsert(RestQuery("user_property_access"), row)).ok());
  }
  int write(const std::string& bearer, const std::string& table, const Json& row) {
    return raw("POST", "/rest/v1/" + table, row.dump(), bearer).status;
  }
  bool reads(const std::string& bearer, const std::string& table, const std::string& keyFilter) {
    const HttpResponse r = raw("GET", "/rest/v1/" + table + "?" + keyFilter, {}, bearer);
    const Json rows = Json::parse(r.body, nullptr, false);
    return r.status == 200 && rows.is_array() && !rows.empty();
  }
  bool stored(const std::string& table, const std::string& key, const std::string& id) {
    for (const auto& row : rows(table))
      if (row.value(key, "") == id) return true;
    return false;
  }
  void renameTenant(const std::string& id, const std::string& name) {
    ASSERT_TRUE(runTask(client->rest().update(RestQuery("tenants").eq("tenant_id", id), {{"tenant_first_name", name}})).ok());
  }
  // The next frame after a heartbeat's answer: none came in between when it is the answer itself.
  static Frame nextBeforeHeartbeat(RawSocket& socket) {
    socket.sendText(frameText(false, nullptr, "hb", "phoenix", "heartbeat", Json::object()));
    return frameOf(socket.next(), false);
  }

  local::LocalBackend::Account manager;
  std::shared_ptr<BackendClient> member;
};

TEST_F(MemberReferences, AContractOpensNoTenantTheMemberDoesNotReadAndNoneAfterItsGrantIsWithdrawn) {
  const std::string token = *member->accessToken();
  // Naming an unread tenant is refused and stores nothing; one read through the second grant may be named.
  EXPECT_EQ(write(token, "lease_contracts", contract("cH", "tH")), 403);
  EXPECT_FALSE(stored("lease_contracts", "contract_id", "cH"));
  EXPECT_FALSE(reads(token, "tenants", "tenant_id=eq.tH"));
  EXPECT_EQ(write(token, "lease_contracts", contract("cK", "tK")), 201);

  // The landlord's own contract on the grant opens its tenant, on the channel too.
  ASSERT_TRUE(runTask(client->rest().upsert(RestQuery("lease_contracts"), contract("cG", "tH"))).ok());
  EXPECT_TRUE(reads(token, "tenants", "tenant_id=eq.tH"));
  RawSocket socket(harness->config(), "");
  const Json join = {{"config", {{"postgres_changes", Json::array({{{"event", "*"}, {"schema", "public"},
                                                                     {"table", "tenants"}}})}}},
                     {"access_token", token}};
  socket.sendText(frameText(false, "1", "1", "realtime:public:tenants", "phx_join", join));
  ASSERT_EQ(frameOf(socket.next(), false).payload.value("status", ""), "ok");
  renameTenant("tH", "Seen");
  const Frame seen = frameOf(socket.next(), false);
  EXPECT_EQ(seen.event, "postgres_changes");
  EXPECT_EQ(seen.payload["data"]["record"].value("tenant_first_name", ""), "Seen");

  // Withdrawn: the contract stays, its tenant is neither read nor sent any more.
  ASSERT_TRUE(runTask(client->rest().remove(RestQuery("user_property_access").eq("property_id", "G"))).ok());
  EXPECT_FALSE(reads(token, "tenants", "tenant_id=eq.tH"));
  renameTenant("tH", "Unseen");
  EXPECT_EQ(nextBeforeHeartbeat(socket).ref, "hb");
  EXPECT_TRUE(reads(token, "tenants", "tenant_id=eq.tK"));  // the other grant still holds
}

TEST_F(MemberReferences, ADocumentIsReadWithASessionOfItsRecordsReadersOnly) {
  const std::string object = "/storage/v1/object/tenant-files/tenants/tK/id/card.jpg";
  ASSERT_TRUE(runTask(client->storage().upload("tenant-files", "tenants/tK/id/card.jpg", "ID")).ok());
  const std::string token = *member->accessToken();
  EXPECT_EQ(raw("GET", object, {}, *client->accessToken()).body, "ID");  // the landlord
  EXPECT_EQ(raw("GET", object, {}, token).body, "ID");                   // the member granted its room
  const HttpResponse open = raw("GET", "/storage/v1/object/public/tenant-files/tenants/tK/id/card.jpg");
  EXPECT_EQ(open.status, 400);  // the storage service's "Object not found"
  EXPECT_NE(open.body, "ID");

  ASSERT_EQ(raw("POST", "/functions/v1/remove-team-member", Json{{"member_id", manager.userId}}.dump(),
                *client->accessToken())
                .status,
            200);
  const HttpResponse removed = raw("GET", object, {}, token);
  EXPECT_NE(removed.status, 200);
  EXPECT_NE(removed.body, "ID");
}

// A withdrawn grant over time, which the shared rule table (one step a case) cannot show: a manager granted floor G
// makes room R and grants itself R as the app does, works in it, the landlord fills R and then withdraws G and R.
// Nothing the manager made gives any of it back; the landlord's new grant does.
#include <tuple>
#include <utility>

#include "tests/tools/local_backend/StandIn.h"

using namespace tenvora;
using namespace tenvora::test;

class RevokedMember : public StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    for (const auto& [id, parent] : std::vector<std::pair<std::string, Json>>{{"s", nullptr}, {"b", "s"}, {"G", "b"}})
      ASSERT_TRUE(runTask(client->rest().upsert(RestQuery("properties"), property(id, owner.userId, parent))).ok());
    manager = harness->staff("manager@example.com", owner.userId);
    grantAs(client, "G");
    member = signIn(manager);
  }
  bool grantAs(const std::shared_ptr<BackendClient>& as, const std::string& node) {
    const Json row = {{"id", manager.userId + "_" + node}, {"user_id", manager.userId}, {"property_id", node}};
    return runTask(as->rest().upsert(RestQuery("user_property_access"), row)).ok();
  }
  bool write(const std::shared_ptr<BackendClient>& as, const std::string& table, Json row) {
    row["user_id"] = owner.userId;
    return runTask(as->rest().upsert(RestQuery(table), Json::array({row}))).ok();
  }
  // The rows of a table the member reads, by key.
  std::size_t memberReads(const std::string& table, const std::string& key, const std::string& id) {
    auto read = runTask(member->rest().select(RestQuery(table).eq(key, id)));
    return read.ok() ? read.value().size() : 0;
  }
  std::string storedName(const std::string& id) {
    for (const auto& row : rows("tenants"))
      if (row.value("tenant_id", "") == id) return row.value("tenant_first_name", "");
    return "(gone)";
  }
  // A tenant on R with its lease, a payment and an ID scan, made by the given client.
  void fillRoom(const std::shared_ptr<BackendClient>& as, const std::string& suffix) {
    const std::string scan = "tenants/t" + suffix + "/id/scan.jpg";
    // The scan goes up before the tenant's row, as the sync sends them.
    ASSERT_TRUE(runTask(as->storage().upload("tenant-files", scan, "scan")).ok());
    ASSERT_TRUE(write(as, "tenants", {{"tenant_id", "t" + suffix}, {"property_id", "R"}, {"tenant_first_name", "T"}}));
    ASSERT_TRUE(write(as, "lease_contracts", {{"contract_id", "c" + suffix}, {"tenant_id", "t" + suffix}, {"property_id", "R"}}));
    ASSERT_TRUE(write(as, "lease_agreements",
                      {{"agreement_id", "a" + suffix}, {"contract_id", "c" + suffix}, {"property_id", "R"}}));
    ASSERT_TRUE(write(as, "lease_payments",
                      {{"payment_id", "p" + suffix}, {"agreement_id", "a" + suffix}, {"property_id", "R"}}));
  }

  local::LocalBackend::Account manager;
  std::shared_ptr<BackendClient> member;
};

TEST_F(RevokedMember, GetsNothingBackThroughWhatItMadeUntilTheLandlordGrantsAgain) {
  // The manager makes R under its floor and grants itself R, then works in it.
  Json room = property("R", owner.userId, "G");
  room["property_type"] = "room";
  ASSERT_TRUE(runTask(member->rest().upsert(RestQuery("properties"), room)).ok());
  ASSERT_TRUE(grantAs(member, "R"));
  fillRoom(member, "M");
  // The landlord adds a tenant, lease, payment and ID scan on R, then withdraws G and R.
  fillRoom(client, "L");
  ASSERT_TRUE(runTask(client->rest().remove(RestQuery("user_property_access").eq("user_id", manager.userId))).ok());

  EXPECT_FALSE(grantAs(member, "R"));
  EXPECT_FALSE(grantAs(member, "G"));
  const std::tuple<std::string, std::string, std::string> unseen[] = {
      {"properties", "property_id", "R"},       {"properties", "property_id", "G"},
      {"tenants", "tenant_id", "tL"},           {"tenants", "tenant_id", "tM"},
      {"lease_contracts", "contract_id", "cL"}, {"lease_agreements", "agreement_id", "aL"},
      {"lease_payments", "payment_id", "pL"},   {"user_property_access", "property_id", "R"}};
  for (const auto& [table, key, id] : unseen) EXPECT_EQ(memberReads(table, key, id), 0u) << table << " " << id;
  auto renamed = runTask(member->rest().update(RestQuery("tenants").eq("tenant_id", "tL"), {{"tenant_first_name", "X"}}));
  EXPECT_TRUE(!renamed.ok() || renamed.value().empty());
  EXPECT_EQ(storedName("tL"), "T");
  EXPECT_FALSE(runTask(member->storage().download("tenant-files", "tenants/tL/id/scan.jpg")).ok());
  EXPECT_FALSE(runTask(member->storage().upload("tenant-files", "tenants/tL/id/scan.jpg", "x")).ok());
  EXPECT_EQ(rows("user_property_access").size(), 0u);

  // The landlord's grant gives it back.
  ASSERT_TRUE(grantAs(client, "R"));
  EXPECT_EQ(memberReads("tenants", "tenant_id", "tL"), 1u);
  EXPECT_TRUE(runTask(member->storage().download("tenant-files", "tenants/tL/id/scan.jpg")).ok());
}

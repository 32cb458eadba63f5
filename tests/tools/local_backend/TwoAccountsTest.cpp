// A second landlord, and a member limited to one property, against the first landlord's rows and files.
#include <set>

#include "core/backend/realtime/RealtimeClient.h"
#include "core/backend/rest/RestRequests.h"
#include "tests/tools/local_backend/StandIn.h"
#include "tools/local_backend/Schema.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
class TwoAccounts : public StandIn {
 protected:
  void SetUp() override {
    StandIn::SetUp();
    member = harness->staff("member@example.com", owner.userId);
    auto& b = harness->backend();
    const std::string a = owner.userId;
    b.adminInsert("properties", property("pA1", a));
    b.adminInsert("properties", property("pA2", a));
    b.adminInsert("property_logs", Json{{"log_id", "lA"}, {"property_id", "pA1"}, {"user_id", a}, {"title", "t"}});
    b.adminInsert("tenants", Json{{"tenant_id", "tA"}, {"user_id", a}, {"property_id", "pA1"}, {"tenant_first_name", "T"}});
    b.adminInsert("lease_contracts",
                  Json{{"contract_id", "cA"}, {"user_id", a}, {"tenant_id", "tA"}, {"property_id", "pA1"}});
    b.adminInsert("lease_agreements", Json{{"agreement_id", "aA"}, {"contract_id", "cA"}, {"user_id", a},
                                           {"property_id", "pA1"}, {"rent_price", 100.0}});
    b.adminInsert("lease_payments", Json{{"payment_id", "payA"}, {"agreement_id", "aA"}, {"user_id", a},
                                         {"property_id", "pA1"}, {"paid_amount", 100.0}});
    b.adminInsert("user_property_access", Json{{"id", member.userId + "_pA1"}, {"user_id", member.userId},
                                               {"property_id", "pA1"}});
    b.adminInsert("summary_counts", Json{{"property_id", "pA1"}, {"user_id", a}, {"property_type", "SITE"}});
    b.adminInsert("summary_count_totals", Json{{"user_id", a}, {"total_count_type", "all"}, {"total_sites", 2}});
    other = harness->landlord("second@example.com");
    second = signIn(other);
  }

  // Every table's rows, to show that nothing changed.
  Json everything() {
    Json all = Json::object();
    for (const auto& t : local::backendTables()) all[t.name] = rows(t.name);
    return all;
  }
  // Every way to write an object: upload with and without upsert, raw and as a form, overwrite, removal.
  void expectEveryWriteRefused(const std::string& bucket, const std::string& path, const std::string& bearer) {
    const std::string form =
        "--b\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\nContent-Type: image/png\r\n\r\nB's\r\n--b--\r\n";
    const std::string url = "/storage/v1/object/" + bucket + "/" + path;
    for (const std::string method : {"POST", "PUT"})
      for (const bool upsert : {false, true})
        for (const bool multipart : {false, true}) {
          HttpHeaders headers{{"Content-Type", multipart ? "multipart/form-data; boundary=b" : "image/png"}};
          if (upsert) headers.push_back({"x-upsert", "true"});
          EXPECT_EQ(raw(method, url, multipart ? form : "B's", bearer, headers).status, 403)
              << method << (upsert ? " upsert" : "") << (multipart ? " form" : " raw");
        }
    EXPECT_EQ(raw("DELETE", "/storage/v1/object/" + bucket, Json{{"prefixes", {path}}}.dump(), bearer).status, 403);
  }

  local::LocalBackend::Account member, other;
  std::shared_ptr<BackendClient> second;
};

struct TableCase {
  std::string table, key, value, column;
  Json changed;
};
}  // namespace

TEST_F(TwoAccounts, SecondLandlordNeitherReadsNorChangesTheFirstOnesRows) {
  const std::string totalsId = std::to_string(rows("summary_count_totals")[0]["id"].get<std::int64_t>());
  const TableCase cases[] = {
      {"properties", "property_id", "pA1", "property_name", "taken"},
      {"property_logs", "log_id", "lA", "title", "taken"},
      {"tenants", "tenant_id", "tA", "tenant_first_name", "taken"},
      {"lease_contracts", "contract_id", "cA", "government_contract_url", "https://x/y.pdf"},
      {"lease_agreements", "agreement_id", "aA", "rent_price", 1.0},
      {"lease_payments", "payment_id", "payA", "paid_amount", 1.0},
      {"user_property_access", "id", member.userId + "_pA1", "updated_at", "2026-01-01T00:00:00Z"},
      {"summary_counts", "property_id", "pA1", "property_type", "ROOM"},
      {"summary_count_totals", "id", totalsId, "total_sites", 99},
      {"users", "user_id", owner.userId, "first_name", "taken"},
  };
  const Json before = everything();
  const std::string token = *second->accessToken();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    const RestQuery byKey = RestQuery(c.table).eq(c.key, c.value);
    // Through our client.
    auto read = runTask(second->rest().select(byKey));
    ASSERT_TRUE(read.ok());
    EXPECT_TRUE(read.value().empty());
    auto updated = runTask(second->rest().update(byKey, Json{{c.column, c.changed}}));
    ASSERT_TRUE(updated.ok());
    EXPECT_TRUE(updated.value().empty());
    auto removed = runTask(second->rest().remove(byKey));
    ASSERT_TRUE(removed.ok());
    EXPECT_TRUE(removed.value().empty());
    Json overwrite = rows(c.table)[0];
    overwrite[c.column] = c.changed;
    for (const std::string& as : {other.userId, owner.userId}) {
      if (overwrite.contains("user_id") && c.table != "users" && c.table != "user_property_access")
        overwrite["user_id"] = as;
      auto upserted = runTask(second->rest().upsert(byKey, overwrite));
      ASSERT_FALSE(upserted.ok());
      EXPECT_EQ(upserted.error().status, 403);
      EXPECT_EQ(upserted.error().code, "42501");
    }
    // Raw, encoded as published clients do.
    const std::string query = formEncodeQuery(byKey.queryString());
    EXPECT_EQ(raw("GET", "/rest/v1/" + c.table + "?" + query, {}, token).body, "[]");
    EXPECT_EQ(raw("PATCH", "/rest/v1/" + c.table + "?" + query, Json{{c.column, c.changed}}.dump(), token,
                  {{"Prefer", "return=representation"}}).body, "[]");
    EXPECT_EQ(raw("DELETE", "/rest/v1/" + c.table + "?" + query, {}, token,
                  {{"Prefer", "return=representation"}}).body, "[]");
    EXPECT_EQ(raw("POST", "/rest/v1/" + c.table, overwrite.dump(), token,
                  {{"Prefer", "resolution=merge-duplicates"}}).status, 403);
  }
  EXPECT_EQ(everything(), before);
}

TEST_F(TwoAccounts, StoredObjectsFollowTheirRecord) {
  auto& mine = client->storage();
  const std::vector<std::pair<std::string, std::string>> objects = {
      {"property-files", "properties/pA1/a.jpg"}, {"tenant-files", "tenants/tA/picture/f.jpg"},
      {"contract-files", "contracts/cA/doc/d.pdf"}, {"property-files", "properties/not-yet-synced/n.jpg"}};
  for (const auto& [bucket, path] : objects) ASSERT_TRUE(runTask(mine.upload(bucket, path, "A's")).ok()) << path;

  auto& theirs = second->storage();
  const std::string token = *second->accessToken();
  for (const auto& [bucket, path] : objects) {
    SCOPED_TRACE(path);
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    auto over = runTask(theirs.upload(bucket, path, "B's"));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().status, 403);
    EXPECT_FALSE(runTask(theirs.upload(bucket, folder + "b.jpg", "B's")).ok());
    auto gone = runTask(theirs.remove(bucket, {folder + "absent.jpg", path}));
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().status, 403);
    auto read = runTask(theirs.download(bucket, path));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, "Object not found");
    expectEveryWriteRefused(bucket, path, token);

    auto still = runTask(mine.download(bucket, path));
    ASSERT_TRUE(still.ok());
    EXPECT_EQ(still.value(), "A's");
    HttpRequest pub;
    pub.url = mine.publicUrl(bucket, path);
    EXPECT_EQ(runTask(harness->http()->send(pub)).body, "A's");  // public reads stay open
  }
  // Outside the record folders nobody writes, the owner included.
  for (const std::string path : {"x.jpg", "properties/x.jpg", "misc/pA1/x.jpg"})
    EXPECT_EQ(runTask(mine.upload("property-files", path, "x")).error().status, 403) << path;
  // The first landlord still manages their own objects.
  ASSERT_TRUE(runTask(mine.upload("property-files", "properties/pA1/a.jpg", "A's new")).ok());
  auto removed = runTask(mine.remove("property-files", {"properties/pA1/a.jpg"}));
  ASSERT_TRUE(removed.ok());
  EXPECT_EQ(removed.value().size(), 1u);
}

TEST_F(TwoAccounts, ARowWithAClaimedIdTakesOverNoFiles) {
  // The first landlord's files go up before their rows; the second inserts rows with those ids.
  const std::vector<std::pair<std::string, std::string>> objects = {{"property-files", "properties/pNew/a.jpg"},
                                                                    {"tenant-files", "tenants/tNew/picture/f.jpg"},
                                                                    {"contract-files", "contracts/cNew/doc/d.pdf"}};
  for (const auto& [bucket, path] : objects) ASSERT_TRUE(runTask(client->storage().upload(bucket, path, "A's")).ok());
  const Json claims[] = {property("pNew", other.userId),
                         {{"tenant_id", "tNew"}, {"user_id", other.userId}, {"property_id", "pNew"}},
                         {{"contract_id", "cNew"}, {"user_id", other.userId}, {"tenant_id", "tNew"}, {"property_id", "pNew"}}};
  const char* tables[] = {"properties", "tenants", "lease_contracts"};
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(runTask(second->rest().upsert(RestQuery(tables[i]), claims[i])).ok()) << tables[i];
  const Json before = harness->backend().adminObjects();

  const std::string token = *second->accessToken();
  for (const auto& [bucket, path] : objects) {
    SCOPED_TRACE(path);
    expectEveryWriteRefused(bucket, path, token);
    expectEveryWriteRefused(bucket, path.substr(0, path.rfind('/') + 1) + "beside.jpg", token);
    auto read = runTask(second->storage().download(bucket, path));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, "Object not found");
  }
  EXPECT_EQ(harness->backend().adminObjects(), before);
}

TEST_F(TwoAccounts, MemberWritesOnlyTheFilesOfGrantedProperties) {
  auto staff = signIn(member);
  auto& storage = staff->storage();
  EXPECT_TRUE(runTask(storage.upload("property-files", "properties/pA1/m.jpg", "m")).ok());
  EXPECT_TRUE(runTask(storage.upload("tenant-files", "tenants/tA/id/m.jpg", "m")).ok());
  EXPECT_TRUE(runTask(storage.download("property-files", "properties/pA1/m.jpg")).ok());
  auto refused = runTask(storage.upload("property-files", "properties/pA2/m.jpg", "m"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().status, 403);
  // The landlord's objects are the member's to manage too, within the grant.
  ASSERT_TRUE(runTask(client->storage().upload("contract-files", "contracts/cA/doc/l.pdf", "l")).ok());
  auto removed = runTask(storage.remove("contract-files", {"contracts/cA/doc/l.pdf"}));
  ASSERT_TRUE(removed.ok());
  EXPECT_EQ(removed.value().size(), 1u);
}

TEST_F(TwoAccounts, RealtimeDeliversOnlyRowsTheSubscriberMayRead) {
  RealtimeOptions fast;
  fast.joinTimeout = std::chrono::milliseconds(2000);
  std::vector<std::string> seen;
  auto channel = second->realtime(fast).channel("public:properties");
  channel->onRowChange(RowChangeEvent::all, "public", "properties", "",
                       [&](const RowChange& c) { seen.push_back(c.record.value("property_id", "")); });
  bool subscribed = false;
  channel->subscribe([&](ChannelStatus s, std::optional<std::string>) { subscribed |= s == ChannelStatus::subscribed; });
  ASSERT_TRUE(waitUntil([&] { return subscribed; }));
  ASSERT_TRUE(runTask(client->rest().update(RestQuery("properties").eq("property_id", "pA1"),
                                            Json{{"property_name", "renamed"}})).ok());
  ASSERT_TRUE(runTask(second->rest().upsert(RestQuery("properties"), property("pB1", other.userId))).ok());
  ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
  EXPECT_EQ(seen, std::vector<std::string>{"pB1"});
}

TEST_F(TwoAccounts, MemberGrantsThemselvesOnlyTheNodesTheyCreate) {
  auto staff = signIn(member);
  Json room = property("room", owner.userId, "pA1");
  room["created_by"] = member.userId;
  ASSERT_TRUE(runTask(staff->rest().upsert(RestQuery("properties"), room)).ok());
  auto grant = [&](const std::string& user, const std::string& propertyId) {
    return runTask(staff->rest().upsert(RestQuery("user_property_access"),
                                        Json{{"id", user + "_" + propertyId}, {"user_id", user}, {"property_id", propertyId}}));
  };
  EXPECT_TRUE(grant(member.userId, "room").ok());
  const auto colleague = harness->staff("colleague@example.com", owner.userId);
  for (const auto& [user, propertyId] : std::vector<std::pair<std::string, std::string>>{
           {member.userId, "pA2"}, {colleague.userId, "room"}}) {
    auto refused = grant(user, propertyId);
    ASSERT_FALSE(refused.ok()) << user << " " << propertyId;
    EXPECT_EQ(refused.error().status, 403);
  }
  auto rooms = runTask(staff->rest().select(RestQuery("properties").eq("property_id", "room")));
  ASSERT_TRUE(rooms.ok());
  EXPECT_EQ(rooms.value().size(), 1u);
}

TEST_F(TwoAccounts, MemberReadsTheWayDownToTheGrantAndTheLeasesOnIt) {
  auto& b = harness->backend();
  const std::string a = owner.userId;
  b.adminInsert("properties", property("site", a));
  b.adminInsert("properties", property("building", a, "site"));
  b.adminInsert("properties", property("room", a, "building"));
  b.adminInsert("properties", property("otherRoom", a, "building"));
  b.adminInsert("user_property_access", Json{{"id", member.userId + "_room"}, {"user_id", member.userId},
                                             {"property_id", "room"}});
  b.adminInsert("property_logs", Json{{"log_id", "onBuilding"}, {"property_id", "building"}, {"user_id", a}});
  b.adminInsert("property_logs", Json{{"log_id", "onRoom"}, {"property_id", "room"}, {"user_id", a}});
  const struct {
    std::string suffix;
    Json property;
  } leases[] = {{"Room", "room"}, {"Unplaced", nullptr}, {"Other", "otherRoom"}};
  for (const auto& l : leases) {
    b.adminInsert("tenants", Json{{"tenant_id", "t" + l.suffix}, {"user_id", a}, {"property_id", nullptr}});
    b.adminInsert("lease_contracts", Json{{"contract_id", "c" + l.suffix}, {"user_id", a}, {"tenant_id", "t" + l.suffix},
                                          {"property_id", l.property}});
    b.adminInsert("lease_agreements", Json{{"agreement_id", "a" + l.suffix}, {"contract_id", "c" + l.suffix},
                                           {"user_id", a}, {"property_id", nullptr}});
    b.adminInsert("lease_payments", Json{{"payment_id", "p" + l.suffix}, {"agreement_id", "a" + l.suffix},
                                         {"user_id", a}, {"property_id", nullptr}});
  }
  auto staff = signIn(member);
  const auto keys = [&](const std::string& table, const std::string& key) {
    std::set<std::string> out;
    auto rows = runTask(staff->rest().select(RestQuery(table)));
    EXPECT_TRUE(rows.ok());
    if (rows.ok())
      for (const auto& r : rows.value()) out.insert(r[key].get<std::string>());
    return out;
  };
  using S = std::set<std::string>;
  EXPECT_EQ(keys("properties", "property_id"), (S{"pA1", "site", "building", "room"}));
  EXPECT_EQ(keys("property_logs", "log_id"), (S{"lA", "onRoom"}));
  EXPECT_EQ(keys("lease_contracts", "contract_id"), (S{"cA", "cRoom", "cUnplaced"}));
  EXPECT_EQ(keys("lease_agreements", "agreement_id"), (S{"aA", "aRoom", "aUnplaced"}));
  EXPECT_EQ(keys("lease_payments", "payment_id"), (S{"payA", "pRoom", "pUnplaced"}));
  EXPECT_EQ(keys("tenants", "tenant_id"), (S{"tA", "tRoom", "tUnplaced"}));

  // What a member reads on the way down is not theirs to change.
  auto renamed = runTask(staff->rest().update(RestQuery("properties").eq("property_id", "building"),
                                              Json{{"property_name", "mine"}}));
  ASSERT_FALSE(renamed.ok());
  EXPECT_EQ(renamed.error().status, 403);
  EXPECT_FALSE(runTask(staff->storage().upload("property-files", "properties/building/x.jpg", "x")).ok());
  EXPECT_TRUE(runTask(staff->storage().upload("property-files", "properties/room/x.jpg", "x")).ok());
}

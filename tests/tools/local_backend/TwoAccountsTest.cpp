// A second landlord against the first landlord's files through our client, and realtime; the rules of rows and
// files for every table and bucket are the shared table of BackendRulesTest.cpp.
#include "core/backend/realtime/RealtimeClient.h"
#include "core/backend/rest/RestRequests.h"
#include "tests/tools/local_backend/StandIn.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
// Sets up a first landlord (owner, through client) with a record of each kind, a staff member of
// theirs, and a second landlord (other, through second) who starts without rows. The tests then
// act as the second and check that the first loses nothing.
class TwoAccounts : public StandIn {
 protected:
  void SetUp() override {
    // The base comes first: the lines after it use its harness and its owner.
    StandIn::SetUp();
    member = harness->staff("member@example.com", owner.userId);
    auto& b = harness->backend();
    const std::string a = owner.userId;
    // The rows form one chain, each naming those before it: property pA1, tenant tA, contract cA,
    // agreement aA, payment payA. They are inserted through the backend's admin door, not through
    // a signed-in client.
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
    // The second landlord gets a client of their own, so both sessions are live side by side in a
    // test.
    other = harness->landlord("second@example.com");
    second = signIn(other);
  }

  HttpResponse storageRaw(const std::string& method, const std::string& path, const std::string& body,
                          const std::string& bearer) {
    return raw(method, "/storage/v1/object/" + path, body, bearer, {{"Content-Type", "application/octet-stream"}});
  }
  // Every way to write an object: upload with and without upsert, raw and as a form, overwrite, removal.
  void expectEveryWriteRefused(const std::string& bucket, const std::string& path, const std::string& bearer) {
    const std::string form =
        "--b\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\nContent-Type: image/png\r\n\r\nB's\r\n--b--\r\n";
    const std::string url = "/storage/v1/object/" + bucket + "/" + path;
    // Two methods, with and without upsert, raw and as a form, make eight uploads; the removal
    // below is the ninth request. Each must end in 403, whether or not the path holds an object,
    // so a duplicate's 400 must not come first.
    for (const std::string method : {"POST", "PUT"})
      for (const bool upsert : {false, true})
        for (const bool multipart : {false, true}) {
          HttpHeaders headers{{"Content-Type", multipart ? "multipart/form-data; boundary=b" : "image/png"}};
          if (upsert) headers.push_back({"x-upsert", "true"});
          EXPECT_EQ(raw(method, url, multipart ? form : "B's", bearer, headers).status, 403)
              << method << (upsert ? " upsert" : "") << (multipart ? " form" : " raw");
        }
    // A removal names the bucket in the URL and the paths in the body, so it is refused on the
    // body's content.
    EXPECT_EQ(raw("DELETE", "/storage/v1/object/" + bucket, Json{{"prefixes", {path}}}.dump(), bearer).status, 403);
  }

  local::LocalBackend::Account member, other;
  std::shared_ptr<BackendClient> second;
};
}  // namespace

TEST_F(TwoAccounts, StoredObjectsFollowTheirRecord) {
  auto& mine = client->storage();
  // The last path belongs to a property that has no row yet. Its file must be as closed to the
  // second landlord as those of synced records.
  const std::vector<std::pair<std::string, std::string>> objects = {
      {"property-files", "properties/pA1/a.jpg"}, {"tenant-files", "tenants/tA/picture/f.jpg"},
      {"contract-files", "contracts/cA/doc/d.pdf"}, {"property-files", "properties/not-yet-synced/n.jpg"}};
  for (const auto& [bucket, path] : objects) ASSERT_TRUE(runTask(mine.upload(bucket, path, "A's")).ok()) << path;

  auto& theirs = second->storage();
  const std::string token = *second->accessToken();
  for (const auto& [bucket, path] : objects) {
    SCOPED_TRACE(path);
    // Keeps the final slash: "tenants/tA/picture/f.jpg" gives "tenants/tA/picture/". The new name
    // tried in that folder shows that the folder is guarded, not just the existing file.
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    auto over = runTask(theirs.upload(bucket, path, "B's"));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().status, 403);
    EXPECT_FALSE(runTask(theirs.upload(bucket, folder + "b.jpg", "B's")).ok());
    // An absent name is put before the real one; the request as a whole must still be refused and
    // not answered for the part that does no harm.
    auto gone = runTask(theirs.remove(bucket, {folder + "absent.jpg", path}));
    ASSERT_FALSE(gone.ok());
    EXPECT_EQ(gone.error().status, 403);
    auto read = runTask(theirs.download(bucket, path));
    ASSERT_FALSE(read.ok());
    // A refused read reads like a missing object, so the answer does not give away that the file
    // exists.
    EXPECT_EQ(read.error().message, "Object not found");
    expectEveryWriteRefused(bucket, path, token);

    // Read back after the refused writes and removals, so one that answered 403 but still took
    // effect is caught.
    auto still = runTask(mine.download(bucket, path));
    ASSERT_TRUE(still.ok());
    EXPECT_EQ(still.value(), "A's");
    HttpRequest pub;
    // The request carries no token. Both sides of the check below are booleans: the content must
    // come back for property-files and must not for the other two buckets.
    pub.url = mine.publicUrl(bucket, path);
    // Property pictures stay open to anyone; tenants' files and contract documents only to a session.
    EXPECT_EQ(runTask(harness->http()->send(pub)).body == "A's", bucket == "property-files");
  }
  // Outside the record folders nobody writes, the owner included.
  for (const std::string path : {"x.jpg", "properties/x.jpg", "misc/pA1/x.jpg"})
    EXPECT_EQ(runTask(mine.upload("property-files", path, "x")).error().status, 403) << path;
  // The first landlord still manages their own objects.
  ASSERT_TRUE(runTask(mine.upload("property-files", "properties/pA1/a.jpg", "A's new")).ok());
  auto removed = runTask(mine.remove("property-files", {"properties/pA1/a.jpg"}));
  ASSERT_TRUE(removed.ok());
  // The removal lists what it removed, here the one object.
  EXPECT_EQ(removed.value().size(), 1u);
}

// Guards against ownership of files being taken from the row alone: a row under the same id,
// inserted later by someone else, must not open files that were already there.
TEST_F(TwoAccounts, ARowWithAClaimedIdTakesOverNoFiles) {
  // The first landlord's files go up before their rows; the second inserts rows with those ids.
  const std::vector<std::pair<std::string, std::string>> objects = {{"property-files", "properties/pNew/a.jpg"},
                                                                    {"tenant-files", "tenants/tNew/picture/f.jpg"},
                                                                    {"contract-files", "contracts/cNew/doc/d.pdf"}};
  for (const auto& [bucket, path] : objects) ASSERT_TRUE(runTask(client->storage().upload(bucket, path, "A's")).ok());
  // Each claim carries the second landlord's user id with the id used in the first landlord's file
  // paths. Entry i belongs to tables[i], so both lists must keep the same order.
  const Json claims[] = {property("pNew", other.userId),
                         {{"tenant_id", "tNew"}, {"user_id", other.userId}, {"property_id", "pNew"}},
                         {{"contract_id", "cNew"}, {"user_id", other.userId}, {"tenant_id", "tNew"}, {"property_id", "pNew"}}};
  const char* tables[] = {"properties", "tenants", "lease_contracts"};
  // These inserts have to succeed, or the refusals below would prove nothing about a claimed id.
  // The property goes first because the other two rows name it.
  for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(runTask(second->rest().upsert(RestQuery(tables[i]), claims[i])).ok()) << tables[i];
  // Taken after the claims and compared at the end, so a changed object and an added beside.jpg
  // both show.
  const Json before = harness->backend().adminObjects();

  const std::string token = *second->accessToken();
  for (const auto& [bucket, path] : objects) {
    SCOPED_TRACE(path);
    expectEveryWriteRefused(bucket, path, token);
    // Also tries a free name in the same folder, for example "properties/pNew/beside.jpg", where
    // there is no existing object whose owner could settle the matter.
    expectEveryWriteRefused(bucket, path.substr(0, path.rfind('/') + 1) + "beside.jpg", token);
    auto read = runTask(second->storage().download(bucket, path));
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message, "Object not found");
  }
  EXPECT_EQ(harness->backend().adminObjects(), before);
}

TEST_F(TwoAccounts, RealtimeDeliversOnlyRowsTheSubscriberMayRead) {
  RealtimeOptions fast;
  // Bounds how long the join may take, so a channel that cannot join reports it soon.
  fast.joinTimeout = std::chrono::milliseconds(2000);
  std::vector<std::string> seen;
  auto channel = second->realtime(fast).channel("public:properties");
  channel->onRowChange(RowChangeEvent::all, "public", "properties", "",
                       [&](const RowChange& c) { seen.push_back(c.record.value("property_id", "")); });
  bool subscribed = false;
  // The |= keeps the flag once set, so a later status cannot clear it again.
  channel->subscribe([&](ChannelStatus s, std::optional<std::string>) { subscribed |= s == ChannelStatus::subscribed; });
  // Nothing is written until the subscription stands; an earlier change could be missed for that
  // reason and not because of the read rule.
  ASSERT_TRUE(waitUntil([&] { return subscribed; }));
  // The change that must stay hidden is made first, and the second landlord's own insert serves as
  // a marker after it. Waiting for the marker avoids a fixed sleep for something that should not
  // arrive.
  ASSERT_TRUE(runTask(client->rest().update(RestQuery("properties").eq("property_id", "pA1"),
                                            Json{{"property_name", "renamed"}})).ok());
  ASSERT_TRUE(runTask(second->rest().upsert(RestQuery("properties"), property("pB1", other.userId))).ok());
  ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
  // Exactly one entry is expected: a pA1 delivered ahead of the marker would make the list differ.
  EXPECT_EQ(seen, std::vector<std::string>{"pB1"});
}


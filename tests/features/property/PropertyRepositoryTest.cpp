#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <thread>

#include "core/backend/rest/KeysetRead.h"
#include "core/data/models/StoredForm.h"
#include "core/data/sync/BackendSyncRemote.h"
#include "core/data/sync/SyncRun.h"
#include "core/foundation/Uuid.h"
#include "tests/features/property/PropertyStandIn.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
const std::string S = "0a000000-0000-4000-8000-000000000001";
const std::string B = "0b000000-0000-4000-8000-000000000002";
const std::string F = "0f000000-0000-4000-8000-000000000003";
const std::string R = "0e000000-0000-4000-8000-000000000004";

class PropertyRefresh : public PropertyStandIn {
 protected:
  // site S > building B > floor F > room R on the backend, with a picture on B and a log on R.
  void seedTree() {
    seed(row(S, "Sunrise", "site"));
    seed(row(B, "Block A", "building", S));
    seed(row(F, "Ground Floor", "floor", B));
    seed(row(R, "001", "room", F));
    auto uploaded = runTask(client->storage().upload("property-files", "properties/" + B + "/a.jpg", "JPEGBYTES"));
    ASSERT_TRUE(uploaded.ok()) << uploaded.error().toString();
    pictureUrl = client->storage().publicUrl("property-files", "properties/" + B + "/a.jpg");
    harness.backend().adminUpdate("properties", B, Json{{"property_picture_urls", Json::array({pictureUrl})}});
    harness.backend().adminInsert("property_logs", Json{{"log_id", "l-1"}, {"property_id", R}, {"user_id", owner.userId},
                                                       {"log_type", "expense"}, {"title", "Paint"}, {"amount", 30},
                                                       {"created_at", "2026-01-02T10:00:00.000Z"}});
  }
  void grantOnBackend(const std::string& member, const std::string& node) {
    harness.backend().adminInsert("user_property_access",
                                  Json{{"id", member + "_" + node}, {"user_id", member}, {"property_id", node}});
  }
  std::string pictureUrl;
};
}  // namespace

TEST_F(PropertyRefresh, FirstRefreshCachesPicturesAndLogsTheSecondDownloadsNothing) {
  seedTree();
  http->count("/storage/v1/object/");
  const auto nodes = refresh();
  EXPECT_EQ(idsOf(nodes), (std::vector<std::string>{F, R, B, S}));  // floors, rooms, then the rest by name
  const QString cached = pictureFolder(B) + "/a.jpg";
  ASSERT_TRUE(QFileInfo::exists(cached));
  const auto& building = *std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.propertyId == B; });
  EXPECT_EQ(building.propertyPictureUrls, (std::vector<std::string>{cached.toStdString()}));
  EXPECT_EQ(http->counts["/storage/v1/object/"], 1);
  EXPECT_EQ(data->get<PropertyLog>().value().size(), 1u);
  // Every local row carries the refresh's time.
  for (const auto& p : stored()) EXPECT_EQ(p.updatedAt, clock->now());

  refresh();
  EXPECT_EQ(http->counts["/storage/v1/object/"], 1);
  EXPECT_EQ(localIds().size(), 4u);
  EXPECT_EQ(runTask(repository->getProperties(user, false)).value(), refresh(false));
}

// The list a fetch hands on is the one the local reload after it reads, whatever form the backend's rows take
// (lists absent, empty or filled, times in UTC), so the reload finds nothing changed.
TEST_F(PropertyRefresh, AFetchFollowedByALocalReloadFindsNothingChanged) {
  seedTree();
  harness.backend().adminUpdate("properties", S, Json{{"owners", Json::array()}, {"property_picture_urls", Json::array()}});
  const auto fetched = refresh();
  ASSERT_EQ(fetched.size(), 4u);
  EXPECT_EQ(fetched, refresh(false));

  struct Off {
    Off() { storedFormHooks().off = true; }
    ~Off() { storedFormHooks().off = false; }
  };
  std::vector<PropertyModel> asSent;
  {
    Off off;
    asSent = refresh();
  }
  EXPECT_NE(asSent, refresh(false));
}

// A refresh writes on a thread of its own: meanwhile the window answers and reads the store as it was; the
// rows appear together with the commit.
TEST_F(PropertyRefresh, WhileARefreshWritesTheWindowReadsTheStoreAsItWas) {
  seedTree();
  refresh();
  auto name = [this] { return data->get<Property>({Condition::eq("propertyId", S)}).value().front().propertyName; };
  std::atomic<bool> written{false}, read{false};
  std::thread::id writer;
  auto task = data->onStoreWorker([&]() -> Result<bool> {
    writer = std::this_thread::get_id();
    auto batch = data->localOnlyBatch([&]() -> VoidResult {
      Property site = data->get<Property>({Condition::eq("propertyId", S)}).value().front();
      site.propertyName = "Renamed";
      if (auto stored = data->upsertLocalOnly(site); !stored) return stored.failure();
      written = true;
      while (!read) std::this_thread::yield();
      return {};
    });
    if (!batch) return batch.failure();
    return true;
  });
  QElapsedTimer limit;
  limit.start();
  while (!written && limit.elapsed() < 20000) QCoreApplication::processEvents();
  ASSERT_TRUE(written);
  EXPECT_EQ(name(), "Sunrise");
  read = true;
  auto ran = runTask(std::move(task));
  ASSERT_TRUE(ran.ok()) << ran.failure().message;
  EXPECT_TRUE(ran.value());
  EXPECT_NE(writer, std::this_thread::get_id());
  EXPECT_EQ(name(), "Renamed");
}

TEST_F(PropertyRefresh, PurgesFollowTheBackendButNeverOnAPartialRead) {
  seedTree();
  refresh();
  // Gone on the backend: purged locally, unless a queued request names it.
  const std::string gone = newUuid(), pending = newUuid();
  ASSERT_TRUE(data->upsertLocalOnly(sampleProperty(owner.userId, gone)).ok());
  saveRecord(*data, sampleLog(owner.userId, "l-pending", pending));
  ASSERT_TRUE(data->upsertLocalOnly(sampleProperty(owner.userId, pending)).ok());

  // A failing middle page: the call fails and nothing local changes.
  http->failAt = std::pair<std::string, int>{"/rest/v1/properties", 2};
  auto failed = runTask(repository->getProperties(user, true));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.failure().kind, FailureKind::server);
  EXPECT_EQ(localIds().size(), 6u);

  refresh();
  auto ids = localIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), gone), 0);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), pending), 1);

  // An empty answer never empties the local store.
  ASSERT_TRUE(runTask(client->rest().remove(RestQuery("property_logs").eq("user_id", owner.userId))).ok());
  for (const auto& id : {R, F, B, S})
    ASSERT_TRUE(runTask(client->rest().remove(RestQuery("properties").eq("property_id", id))).ok());
  const auto before = localIds();
  // Only the node a queued request still has to send is listed: the backend does not know it yet.
  const auto listed = refresh();
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front().propertyId, pending);
  EXPECT_EQ(localIds(), before);
}

// A row removed on the backend between two pages moves no other row out of the read, so nothing that exists is
// purged; paged by offset, as reads once were, the site after it would be.
TEST_F(PropertyRefresh, ARowRemovedBetweenPagesLosesNoOtherRow) {
  std::vector<std::string> sites;
  for (int k = 1; k <= 5; ++k) sites.push_back("0a000000-0000-4000-8000-00000000010" + std::to_string(k));
  for (const bool byOffset : {false, true}) {
    SCOPED_TRACE(byOffset ? "paged by offset" : "paged by key");
    for (const auto& id : sites)
      if (backendRow(harness, "properties", id).is_null()) seed(row(id, "Site", "site"));
    refresh();
    ASSERT_EQ(localIds(), sites);
    keysetReadHooks().pageByOffset = byOffset;
    int pages = 0;
    http->before = [&](const HttpRequest& r) {
      if (r.method == "GET" && r.url.find("/rest/v1/properties") != std::string::npos && ++pages == 2)
        harness.backend().adminDelete("properties", sites.front());
    };
    refresh();
    http->before = nullptr;
    keysetReadHooks().pageByOffset = false;
    // The removed site was read before it went: the next refresh takes it away.
    const auto ids = localIds();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), sites[2]), byOffset ? 0 : 1);
    if (!byOffset) {
      EXPECT_EQ(ids, sites);
    }
  }
}

TEST_F(PropertyRefresh, AnUnsentEditHoldsAgainstAnyBackendCopyAndWithNothingQueuedTheBackendCopyWins) {
  seedTree();
  refresh();  // stamps every row with T
  clock->advance(std::chrono::minutes(5));
  auto local = data->get<Property>({Condition::eq("propertyId", S)}).value().front();
  PropertyModel edited = PropertyModel::fromStoredRecord(local);
  edited.propertyName = "Sunrise Park";
  ASSERT_TRUE(runTask(repository->updateProperty(edited)).ok());
  // Even a later backend copy never replaces an edit the queue still has to send.
  harness.backend().adminUpdate("properties", S,
                                Json{{"property_name", "Sunrise East"},
                                     {"updated_at", clock->now().add(std::chrono::hours(1)).toIso8601()}});
  auto nodes = refresh();
  auto site = *std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.propertyId == S; });
  EXPECT_EQ(site.propertyName, "Sunrise Park");
  EXPECT_EQ(queued("POST"), 1);

  // With nothing queued the backend's copy is taken, however much later the local row's time: a teammate's
  // change stamped before this device's last refresh still arrives.
  ASSERT_TRUE(data->clearQueue().ok());
  harness.backend().adminUpdate("properties", S,
                                Json{{"property_name", "Sunrise East"}, {"updated_at", "2026-01-01T00:00:00.000Z"}});
  clock->advance(std::chrono::hours(2));
  ASSERT_TRUE(data->upsertLocalOnly(edited.toStoredRecord(*clock)).ok());
  nodes = refresh();
  site = *std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.propertyId == S; });
  EXPECT_EQ(site.propertyName, "Sunrise East");
  EXPECT_EQ(data->get<Property>({Condition::eq("propertyId", S)}).value().front().propertyName, "Sunrise East");
}

TEST_F(PropertyRefresh, ANodeDeletedHereStaysDeletedUntilTheSyncSendsTheDelete) {
  seedTree();
  refresh();
  ASSERT_TRUE(runTask(repository->deleteProperty(B)).ok());
  EXPECT_EQ(localIds(), (std::vector<std::string>{S}));
  EXPECT_EQ(queued("DELETE"), 4);  // room log, room, floor, building: one row each

  EXPECT_EQ(idsOf(refresh()), (std::vector<std::string>{S}));
  EXPECT_EQ(localIds(), (std::vector<std::string>{S}));
  EXPECT_EQ(queued("DELETE"), 4);

  // Written anew here, the node loses its delete and the cascade's; what was pending during this refresh is
  // read again by the next one.
  ASSERT_TRUE(data->upsertLocalOnly(sampleProperty(owner.userId, B, S)).ok());
  refresh();
  EXPECT_EQ(queued("DELETE"), 0);
  refresh();
  EXPECT_EQ(localIds().size(), 4u);
  EXPECT_EQ(data->get<PropertyLog>().value().size(), 1u);
  EXPECT_EQ(queued("DELETE"), 0);
}

TEST_F(PropertyRefresh, AFailingLogPullOrDownloadIsOnlyLogged) {
  seedTree();
  http->failAt = std::pair<std::string, int>{"/storage/v1/object/", 1};
  auto nodes = refresh();
  auto building = *std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.propertyId == B; });
  EXPECT_EQ(building.propertyPictureUrls, (std::vector<std::string>{pictureUrl}));  // kept as the URL

  clock->advance(std::chrono::minutes(1));
  http->failAt = std::pair<std::string, int>{"/rest/v1/property_logs", 1};
  harness.backend().adminUpdate("property_logs", "l-1", Json{{"title", "Changed"}});
  EXPECT_EQ(refresh().size(), 4u);
  EXPECT_EQ(data->get<PropertyLog>().value().front().title, "Paint");
}

TEST_F(PropertyRefresh, UnsafeIdsNamesAndHostsNeverReachTheDisk) {
  seed(row("../x", "Evil", "site"));
  seed(row(S, "Sunrise", "site"));
  const std::string storage = remote->storageEndpoint() + "/object/public/property-files/properties/";
  harness.backend().adminUpdate(
      "properties", "../x", Json{{"property_picture_urls", Json::array({storage + "x/a.jpg"})}});
  const std::vector<std::string> urls{storage + S + "/..", storage + S + "/a%3Ab.jpg",
                                      "https://elsewhere.example/property-files/properties/" + S + "/c.jpg",
                                      storage + S + "/con.jpg"};
  harness.backend().adminUpdate("properties", S, Json{{"property_picture_urls", urls}});
  http->count("elsewhere");
  http->count("/storage/");
  auto nodes = refresh();
  ASSERT_EQ(nodes.size(), 2u);
  for (const auto& n : nodes)
    for (const auto& p : *n.propertyPictureUrls) EXPECT_TRUE(p.starts_with("http")) << p;
  EXPECT_EQ(http->counts["/storage/"], 0);
  QDirIterator files(home.path(), QDir::Files, QDirIterator::Subdirectories);
  int written = 0;
  while (files.hasNext()) {
    const QString f = files.next();
    if (!f.endsWith(".db") && !f.contains("-wal") && !f.contains("-shm") && !f.contains("queue")) ++written;
  }
  EXPECT_EQ(written, 0);
  EXPECT_FALSE(QFileInfo::exists(picturesRoot() + "/x"));

  // A removed entry outside the Pictures tree is left on disk.
  QFile outside(home.path() + "/keep.txt");
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.close();
  PropertyModel site = *std::find_if(nodes.begin(), nodes.end(), [](const auto& n) { return n.propertyId == S; });
  ASSERT_TRUE(runTask(repository->updateProperty(site, {}, {outside.fileName().toStdString()})).ok());
  EXPECT_TRUE(outside.exists());
}

TEST_F(PropertyRefresh, ANodeMadeHereAndStillQueuedStaysInTheRefreshedList) {
  // With an empty backend (nothing sent yet) and beside the backend's tree.
  PropertyModel site;
  site.propertyName = "Hilltop";
  site.propertyType = "site";
  const auto first = runTask(repository->createProperty(user, site));
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(idsOf(refresh()), std::vector<std::string>{first.value()});

  seedTree();
  PropertyModel room;
  room.propertyName = "002";
  room.propertyType = "room";
  room.parentId = F;
  const auto second = runTask(repository->createProperty(user, room));
  ASSERT_TRUE(second.ok());
  const auto ids = idsOf(refresh());
  EXPECT_EQ(ids.size(), 6u);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), first.value()), 1);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), second.value()), 1);
}

// A member whose grants are all gone: each granted node goes with its subtree, but not while a record of that
// subtree has an unsent edit, and nothing goes when the member signs out while the grants are read.
TEST_F(PropertyRefresh, AMembersPurgeSparesASubtreeWithAnUnsentEditAndStopsAtASignOut) {
  seedTree();
  const auto manager = harness.staff("manager@example.com", owner.userId);
  for (const auto& node : {B, F}) grantOnBackend(manager.userId, node);
  signIn(manager, UserRole::manager, owner.userId);
  for (const auto& node : {B, F}) ASSERT_TRUE(data->upsertLocalOnly(UserPropertyAccess::make(manager.userId, node)).ok());
  refresh();
  const std::vector<std::string> tree{S, B, F};
  ASSERT_EQ(localIds(), tree);
  auto floor = PropertyModel::fromStoredRecord(data->get<Property>({Condition::eq("propertyId", F)}).value().front());
  floor.propertyName = "Ground";
  ASSERT_TRUE(runTask(repository->updateProperty(floor)).ok());
  for (const auto& node : {B, F}) harness.backend().adminDelete("user_property_access", manager.userId + "_" + node);
  EXPECT_TRUE(refresh().empty());
  EXPECT_EQ(localIds(), tree);  // the floor's edit holds the floor's cascade and the building's

  ASSERT_TRUE(data->clearQueue().ok());
  http->before = [&](const HttpRequest& r) {
    if (r.url.find("/rest/v1/user_property_access") != std::string::npos) signedInId.reset();
  };
  EXPECT_FALSE(runTask(repository->getProperties(user, true)).ok());
  http->before = nullptr;
  EXPECT_EQ(localIds(), tree);
  EXPECT_EQ(data->get<UserPropertyAccess>().value().size(), 2u);

  signedInId = manager.userId;
  EXPECT_TRUE(refresh().empty());
  EXPECT_EQ(localIds(), std::vector<std::string>{S});
  EXPECT_TRUE(data->get<UserPropertyAccess>().value().empty());
}

TEST_F(PropertyRefresh, AManagerSeesExactlyTheGrantsAndTheirAncestorsAndTheirOwnNodesReachTheBackend) {
  const std::string F2 = "0f000000-0000-4000-8000-000000000005";
  seedTree();
  seed(row(F2, "1st Floor", "floor", B));
  const auto manager = harness.staff("manager@example.com", owner.userId);
  for (const auto& node : {B, F}) grantOnBackend(manager.userId, node);
  signIn(manager, UserRole::manager, owner.userId);
  auto nodes = refresh();
  std::vector<std::string> ids = idsOf(nodes);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::string>{S, B, F}));  // not F2, not the room below F

  PropertyModel room;
  room.propertyName = "002";
  room.propertyType = "room";
  room.parentId = F;
  auto created = runTask(repository->createProperty(user, room));
  ASSERT_TRUE(created.ok());
  SyncRunConfig config;
  config.repository = data;
  config.remote = std::make_shared<BackendSyncRemote>(client);
  config.clock = clock;
  config.pause = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
  config.jitter = [] { return 0; };
  SyncRun run(config);
  const SyncResult synced = runTask(run.sync([](int, int) {}));
  EXPECT_TRUE(synced.success) << synced.message;
  EXPECT_TRUE(backendIds(harness, "properties").count(created.value()));
  EXPECT_TRUE(backendIds(harness, "user_property_access").count(manager.userId + "_" + created.value()));
  EXPECT_EQ(data->queue().count(), 0);
}

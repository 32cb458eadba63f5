/*
 * Drives the repository against a backend that really stores rows. The fixture signs a client in
 * as the harness's landlord, then builds the repository from the harness's URL, key and HTTP
 * client; the signed-in client supplies the access token and answers whether a row still exists
 * remotely. One test reads the backend's rows directly to see which upserts got through. The other
 * moves queued deletes into quarantine and back, first with the backend up and then with it
 * stopped.
 */
#include <gtest/gtest.h>

#include "core/data/quarantine/RemoteExistence.h"
#include "tests/core/data_queue/QueueFixtures.h"
#include "tests/support/EventLoop.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
// The repository against the loopback stand-in, signed in as its landlord.
struct StandIn : ::testing::Test {
  TempHome home;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  local::LocalBackendHarness harness{clock};
  local::LocalBackend::Account owner = harness.landlord("owner@example.com");
  std::shared_ptr<BackendClient> mainClient = harness.makeClient();
  std::shared_ptr<DataRepository> repo;

  void SetUp() override {
    // Sign-in comes before the repository is built, because the token callback and the existence
    // check below both go through this client.
    ASSERT_TRUE(runTask(mainClient->signInWithPassword(owner.email, owner.password)).ok());
    DataRepositoryConfig c;
    c.backendUrl = harness.config().url;
    c.anonKey = harness.config().anonKey;
    c.httpClient = harness.http();
    // The callback holds its own reference to the client and asks for the token at call time, so
    // the token is not fixed at setup.
    c.accessToken = [client = mainClient] { return client->accessToken(); };
    c.currentUserId = [id = owner.userId] { return std::optional<std::string>(id); };
    c.existsRemotely = existenceCheckOver(mainClient);
    c.folder = home.path();
    c.clock = clock;
    repo = DataRepository::create(c).value();
    ASSERT_TRUE(repo->initialize());
  }

  Tenant tenant(std::string id, std::string name) {
    Tenant t;
    t.tenantId = std::move(id);
    t.userId = owner.userId;
    t.tenantFirstName = std::move(name);
    t.createdBy = owner.userId;
    return t;
  }
  Json backendTenants() { return harness.backend().adminRows("tenants"); }
};
}  // namespace

TEST_F(StandIn, QueuedWritesLeaveOnlyOutsideOfflineFirstAndTheBackendTakesThem) {
  // No mode is set first: the write stays in the queue and the backend stays empty, which is the
  // offline-first behaviour.
  ASSERT_TRUE(awaitResult(repo->upsert(tenant("t1", "Abebe"))));
  EXPECT_EQ(repo->queue().count(), 1);
  EXPECT_TRUE(backendTenants().empty());

  repo->conditionalClient().useSyncMode();
  ASSERT_TRUE(awaitResult(repo->upsert(tenant("t2", "Almaz"))));
  repo->conditionalClient().useOfflineFirstMode();
  EXPECT_EQ(repo->queue().count(), 1);  // t2 was accepted and left the queue; t1 waits for a sync run
  const Json rows = backendTenants();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["tenant_id"], "t2");
  EXPECT_EQ(rows[0]["user_id"], owner.userId);
}

TEST_F(StandIn, RestoreAsksTheBackendWhichQueuedDeletesStillMatter) {
  harness.backend().adminInsert("tenants", Json{{"tenant_id", "still-there"}, {"user_id", owner.userId}});
  ASSERT_TRUE(awaitResult(repo->deleteRow({"Tenant", std::nullopt, "tenants", "tenant_id", "still-there"})));
  ASSERT_TRUE(awaitResult(repo->deleteRow({"Tenant", std::nullopt, "tenants", "tenant_id", "long-gone"})));
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(owner.userId)));
  // Both deletes were quarantined, but only still-there has a row on the backend. The delete of
  // long-gone has nothing left to do and is dropped, so two rows become one.
  runTask(repo->restoreQuarantinedQueue(owner.userId));
  const auto rows = repo->queue().queueRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].url.find("still-there"), std::string::npos);

  // With the backend down there is no answer: nothing is restored and the file stays.
  ASSERT_TRUE(awaitResult(repo->quarantineQueue(owner.userId)));
  harness.backend().stop();
  runTask(repo->restoreQuarantinedQueue(owner.userId));
  EXPECT_EQ(repo->queue().count(), 0);
  EXPECT_TRUE(QFile::exists(home.path() + "/quarantine/" + QString::fromStdString(owner.userId) + ".json"));
}

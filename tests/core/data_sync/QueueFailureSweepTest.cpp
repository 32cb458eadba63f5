#include "tests/core/data_sync/SyncFixture.h"

namespace tenvora::test {
namespace {

// Whichever queue deletion fails, the table's send stops with that failure, nothing is lost, and the next
// send finishes the work.
TEST_F(SyncFixture, EveryQueueDeletionMayFail) {
  for (int failing = 0;; ++failing) {
    SetUp();
    const auto ids = newIds(60);
    for (const auto& id : ids) save(tenant(id));
    const std::string gone = newUuid();
    save(tenant(gone));
    forgetLocally(tenant(gone));
    store->failQueueDeleteAt = failing;
    auto first = runTask(engine->upsertTable("tenants", jobs("tenants-UPSERT")));
    const bool failed = !first.ok();
    store->failQueueDeleteAt = -1;
    ASSERT_TRUE(runTask(engine->upsertTable("tenants", jobs("tenants-UPSERT"))).ok()) << failing;
    EXPECT_EQ(backendIds("tenants"), std::set<std::string>(ids.begin(), ids.end())) << failing;
    EXPECT_EQ(queued(), 0u) << failing;
    if (!failed) break;  // the sweep has passed every deletion the send makes
  }
}

}  // namespace
}  // namespace tenvora::test

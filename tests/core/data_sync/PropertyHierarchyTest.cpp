/*
 * Checks the order in which properties travel when they refer to each other as parent and child:
 * upserts go from the top of the tree down, deletes from the leaves up. Each test queues jobs,
 * often in the wrong order on purpose, runs one upsert or delete task, and reads the calls
 * recorded by the remote, the pauses, the backend's rows and the queue. The failure tests share
 * one rule: a property that could not be sent or deleted keeps its job, and work that depends on
 * it waits.
 */
#include "tests/core/data_sync/SyncFixture.h"

namespace tenvora::test {
namespace {

using std::chrono::milliseconds;

class PropertyHierarchy : public SyncFixture {
 public:
  // site <- building <- floor <- room, ids in that order.
  std::vector<std::string> tree() {
    // Only ids are made here. No property exists until a test passes them to node() and saves the
    // result.
    auto ids = newIds(4);
    return ids;
  }
  Property node(const std::vector<std::string>& ids, int level) {
    // Level 0 has no parent and every other level names the id before it, so level 3 is the room
    // under ids[2]. The level must be a valid index into ids.
    Property p = property(ids[level], level ? std::optional<std::string>(ids[level - 1]) : std::nullopt);
    // The level is used directly as the enum's value, so reordering PropertyType would change what
    // these nodes are.
    p.propertyType = static_cast<PropertyType>(level);
    return p;
  }
  // The queue is read when this is called, so everything a test wants sent must be saved
  // beforehand.
  QCoro::Task<VoidResult> upserts() { return engine->upsertTable("properties", jobs("properties-UPSERT")); }
  QCoro::Task<VoidResult> deletes() { return engine->deleteBatchAdaptive("properties", jobs("properties-DELETE")); }
  // Upsert calls, each as the ids it carried, found through the backend rows' arrival order.
  std::vector<std::size_t> upsertSizes() { return remote->sizes("upsert", "properties"); }
  // Keeps the order of ids within each call and includes calls that the backend refused.
  std::vector<std::vector<std::string>> deleteBatches() {
    std::vector<std::vector<std::string>> out;
    for (const auto& c : remote->calls)
      if (c.op == "delete" && c.table == "properties") out.push_back(c.items);
    return out;
  }
};

TEST_F(PropertyHierarchy, ParentsGoFirstInPasses) {
  const auto ids = tree();
  for (int level : {3, 1, 2, 0}) save(node(ids, level));  // queued in any order
  ASSERT_TRUE(runTask(upserts()).ok());
  // A property is ready once its parent has been sent, so a straight chain of four needs four
  // passes of one item each.
  EXPECT_EQ(upsertSizes(), (std::vector<std::size_t>{1, 1, 1, 1}));
  for (int pass = 1; pass <= 4; ++pass) EXPECT_TRUE(logs.contains("✅ Pass " + std::to_string(pass) + " successful (1"));
  EXPECT_EQ(backendIds("properties").size(), 4u);
  EXPECT_EQ(queued(), 0u);
}

TEST_F(PropertyHierarchy, ChildOfAParentAlreadyOnTheBackendIsReadyAtOnce) {
  const auto ids = tree();
  for (int level : {0, 1, 2}) onBackend("properties", node(ids, level));
  for (int level : {0, 1, 2}) saveLocalOnly(node(ids, level));
  // Only the room is queued. Its floor is already on the backend, so it goes in the first pass
  // without waiting for a parent in the queue.
  save(node(ids, 3));
  ASSERT_TRUE(runTask(upserts()).ok());
  EXPECT_EQ(upsertSizes(), (std::vector<std::size_t>{1}));
  EXPECT_TRUE(logs.contains("Pass 1: Syncing 1 properties..."));
  EXPECT_EQ(queued(), 0u);
}

TEST_F(PropertyHierarchy, WideLevelsGoInAdaptiveBatches) {
  const std::string site = newUuid();
  save(property(site));
  for (const auto& id : newIds(120)) save(property(id, site));
  ASSERT_TRUE(runTask(upserts()).ok());
  // The site goes alone in the first pass. Its 120 children are all ready in the second, which is
  // cut into 50, 50 and 20.
  EXPECT_EQ(upsertSizes(), (std::vector<std::size_t>{1, 50, 50, 20}));
  EXPECT_EQ(backendIds("properties").size(), 121u);
}

TEST_F(PropertyHierarchy, CycleIsSentOneByOneAfterTheWarning) {
  const auto ids = newIds(2);
  // Each property names the other as its parent, so neither can ever become ready and waiting for
  // passes would not end. What is left is sent one item per call.
  save(property(ids[0], ids[1]));
  save(property(ids[1], ids[0]));
  ASSERT_TRUE(runTask(upserts()).ok());
  EXPECT_TRUE(logs.contains("⚠️ Circular dependency or missing parent detected. Processing remaining 2 items"));
  EXPECT_EQ(upsertSizes(), (std::vector<std::size_t>{1, 1}));
}

TEST_F(PropertyHierarchy, ParentMissingLocallyIsDeferredNotRemoved) {
  const std::string orphan = newUuid();
  // The parent's id is saved nowhere. Sending the child would break the reference on the backend,
  // so it is held back without a call.
  save(property(orphan, newUuid()));
  ASSERT_TRUE(runTask(upserts()).ok());
  EXPECT_EQ(queued(), 1u);
  EXPECT_EQ(engine->report().count(JobFate::deferred), 1);
  EXPECT_TRUE(upsertSizes().empty());
}

TEST_F(PropertyHierarchy, ChildrenOfAParentThatFailedWaitInsteadOfFailing) {
  const auto ids = tree();
  for (int level : {0, 1, 2}) save(node(ids, level));
  // The site's pass fails three times (and once more alone): it stays queued, and so do its descendants.
  failNext("/rest/v1/properties", "POST", 4);
  ASSERT_TRUE(runTask(upserts()).ok());
  // All four calls carry the site and use up the four faults. Sending the building as well would
  // have shown up as a fifth call.
  EXPECT_EQ(upsertSizes(), (std::vector<std::size_t>{1, 1, 1, 1}));
  EXPECT_EQ(queued(), 3u);
  EXPECT_EQ(engine->report().count(JobFate::failed), 1);
  EXPECT_EQ(engine->report().count(JobFate::deferred), 2);  // the building, and the floor behind it
  EXPECT_TRUE(backendIds("properties").empty());
  // A child sent before its parent would violate the foreign key, which counts as a permanent
  // error and would cost the child its job.
  EXPECT_EQ(engine->report().count(JobFate::dropped), 0);
}

TEST_F(PropertyHierarchy, DeletesGoChildrenFirstWithPauses) {
  const auto ids = tree();
  for (int level : {0, 1, 2}) {
    onBackend("properties", node(ids, level));
    saveLocalOnly(node(ids, level));
  }
  // Queued from the site down, the opposite of the order in which they have to be deleted.
  for (int level : {0, 1, 2}) remove(node(ids, level));
  ASSERT_TRUE(runTask(deletes()).ok());
  // The stand-in checks references row by row in storage order, so it refuses a batch holding a parent and its
  // child that one statement of the real backend accepts; the split that follows still deletes all three.
  ASSERT_FALSE(deleteBatches().empty());
  EXPECT_EQ(deleteBatches().front(), (std::vector<std::string>{ids[2], ids[1], ids[0]}));
  // One pause for the one planned batch; the smaller calls made after the split add none.
  EXPECT_EQ(pauses, (std::vector<milliseconds>{milliseconds(100)}));
  EXPECT_TRUE(backendIds("properties").empty());
  EXPECT_EQ(queued(), 0u);
  EXPECT_TRUE(logs.contains("✅ Hierarchical DELETE completed successfully"));
}

TEST_F(PropertyHierarchy, ManyDeletesGoInBatchesOfTenAfterTheirChildren) {
  const std::string site = newUuid();
  onBackend("properties", property(site));
  saveLocalOnly(property(site));
  const auto rooms = newIds(24);
  for (const auto& id : rooms) {
    onBackend("properties", property(id, site));
    saveLocalOnly(property(id, site));
  }
  // The site is queued first but must come last. With its 24 rooms that makes 25 deletes, in
  // batches of 10, 10 and 5.
  remove(property(site));
  for (const auto& id : rooms) remove(property(id, site));
  ASSERT_TRUE(runTask(deletes()).ok());
  auto batches = deleteBatches();
  ASSERT_GE(batches.size(), 3u);  // the last one is split by the stand-in's row-by-row check (see above)
  EXPECT_EQ(batches[0].size(), 10u);
  EXPECT_EQ(batches[1].size(), 10u);
  EXPECT_EQ(batches[2].size(), 5u);
  EXPECT_EQ(batches[2].back(), site);
  // One pause for each of the three planned batches, so the last one is followed by a pause too.
  EXPECT_EQ(pauses, std::vector<milliseconds>(3, milliseconds(100)));
  EXPECT_TRUE(backendIds("properties").empty());
}

TEST_F(PropertyHierarchy, FailedDeletesStayQueued) {
  const auto ids = newIds(12);
  for (const auto& id : ids) {
    onBackend("properties", property(id));
    saveLocalOnly(property(id));
    remove(property(id));
  }
  // Exactly three calls fail and a fourth would succeed, so the 12 properties remain because the
  // engine gives up, not because the backend is still failing.
  failNext("/rest/v1/properties", "DELETE", 3);
  ASSERT_TRUE(runTask(deletes()).ok());
  std::vector<std::size_t> sizes = remote->sizes("delete", "properties");
  // Each failure makes the next batch smaller, and after the third in a row the delete stops.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 5, 3}));
  EXPECT_EQ(queued(), 12u) << "nothing was deleted, so no job left the queue";
  EXPECT_TRUE(logs.contains("❌ Too many failures in hierarchical delete, aborting"));
  EXPECT_TRUE(logs.contains("⚠️ 12 properties remain undeleted"));
  EXPECT_TRUE(pauses.empty());
}

TEST_F(PropertyHierarchy, ADeleteTheBackendRefusesDoesNotHoldUpTheOthers) {
  const auto ids = newIds(6);
  for (const auto& id : ids) {
    onBackend("properties", property(id));
    saveLocalOnly(property(id));
  }
  // A log on the backend still names the fourth property.
  harness->backend().adminInsert("property_logs", toBackendRow(log(newUuid(), ids[3]), clock->now()));
  for (const auto& id : ids) remove(property(id));
  ASSERT_TRUE(runTask(deletes()).ok());
  EXPECT_EQ(backendIds("properties"), (std::set<std::string>{ids[3]}));
  EXPECT_EQ(queuedIds(), (std::set<std::string>{ids[3]}));
  EXPECT_TRUE(logs.contains("⚠️ 1 properties remain undeleted"));
}

TEST_F(PropertyHierarchy, UnreadableTreeDeletesNothing) {
  const std::string id = newUuid();
  onBackend("properties", property(id));
  saveLocalOnly(property(id));
  remove(property(id));
  // The tree is read from the backend before anything is deleted. Without it the children-first
  // order is unknown, so no delete is attempted. The task still succeeds and the failure appears
  // only in the log.
  failNext("/rest/v1/properties", "GET", 1);
  ASSERT_TRUE(runTask(deletes()).ok());
  EXPECT_TRUE(deleteBatches().empty());
  EXPECT_EQ(queued(), 1u);
  EXPECT_TRUE(logs.contains("❌ Hierarchical DELETE failed: "));
}

}  // namespace
}  // namespace tenvora::test

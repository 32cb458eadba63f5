#include "tests/core/data_syncrun/SyncRunFixture.h"

namespace tenvora::test {
namespace {

// A tenant fetched from the backend with its picture and identity document in storage, then deleted on the
// device: its DELETE and the two objects are queued together.
class DeletedFilesTest : public SyncRunFixture {
 public:
  void deleteStoredTenant() {
    id = newUuid();
    Tenant t = tenant(id);
    for (const char* kind : {"picture", "id"}) {
      const std::string path = "tenants/" + id + "/" + kind + "/f.jpg";
      ASSERT_TRUE(runTask(client->storage().upload("tenant-files", path, "bytes")).ok());
      (std::string(kind) == "picture" ? t.tenantPictureUrl : t.tenantIdUrl) =
          client->storage().publicUrl("tenant-files", path);
    }
    onBackend("tenants", toBackendRow(t));
    saveLocalOnly(t);
    // Another account's object of the same bucket, never to be touched.
    ASSERT_TRUE(runTask(client->storage().upload("tenant-files", "tenants/" + newUuid() + "/picture/g.jpg", "x")).ok());
    remove(t);
  }
  int objectsOf(const std::string& entity) {
    int n = 0;
    for (const auto& o : harness->backend().adminObjects())
      n += o["path"].get<std::string>().find(entity) != std::string::npos;
    return n;
  }
  int notedFiles() {
    return static_cast<int>(
        repo->queue().database().queryOne("SELECT COUNT(*) AS n FROM DeletedRecordFiles")->integer("n").value_or(0));
  }
  std::string id;
};

TEST_F(DeletedFilesTest, FilesGoOnlyOnceTheDeleteWentThroughAndAFailedRemovalIsRetried) {
  struct Case {
    const char* name;
    std::function<void(DeletedFilesTest&)> firstRun;  // what happens to the first sync after the delete
    bool deletedOnBackend;                            // where the record is after the first sync
    int objectsAfterFirst;
    int notedAfterFirst;
  };
  const std::vector<Case> cases{
      {"removal answered 503: the record stays deleted, its files wait",
       [](DeletedFilesTest& t) {
         t.failNext("/storage/v1/object/tenant-files", "DELETE", 1);
         EXPECT_TRUE(t.sync().success);
       },
       true, 2, 2},
      {"the answer to the removal is lost: removed again at the next sync",
       [](DeletedFilesTest& t) {
         t.remote->script = [](const ScriptedRemote::Call& c) {
           return c.op == "removeObjects" ? CallFault::lostAnswer : CallFault::none;
         };
         EXPECT_TRUE(t.sync().success);
         t.remote->script = {};
       },
       true, 0, 2},
      {"the process dies once the backend applied the DELETE",
       [](DeletedFilesTest& t) {
         bool stopped = false;
         t.remote->script = [&stopped](const ScriptedRemote::Call& c) {
           if (c.op != "delete") return CallFault::none;
           stopped = true;
           return CallFault::hang;
         };
         // Left as a killed process leaves it: never resumed, never freed.
         static auto* abandoned = new std::vector<std::shared_ptr<void>>;
         abandoned->push_back(std::make_shared<QCoro::Task<SyncResult>>(t.run->sync({})));
         ASSERT_TRUE(waitUntil([&] { return stopped && t.backendIds("tenants").count(t.id) == 0; }, 20000));
         abandoned->push_back(t.repo);
         abandoned->push_back(t.run);
         abandoned->push_back(t.remote);
       },
       true, 2, 2},
      {"the DELETE is refused: nothing leaves storage",
       [](DeletedFilesTest& t) {
         t.failNext("/rest/v1/tenants", "DELETE", -1);
         t.sync();
         t.harness->backend().clearFaults();
       },
       false, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    deleteStoredTenant();
    EXPECT_EQ(notedFiles(), 2);
    c.firstRun(*this);
    EXPECT_EQ(backendIds("tenants").count(id), c.deletedOnBackend ? 0u : 1u);
    EXPECT_EQ(objectsOf(id), c.objectsAfterFirst);
    // The next start of the application finishes the work.
    openRepository();
    makeRun();
    EXPECT_EQ(notedFiles(), c.notedAfterFirst);
    EXPECT_TRUE(sync().success);
    EXPECT_EQ(backendIds("tenants").count(id), 0u);
    EXPECT_EQ(objectsOf(id), 0);
    EXPECT_EQ(notedFiles(), 0);
    EXPECT_EQ(harness->backend().adminObjects().size(), 1u) << "the other object stays";
    EXPECT_EQ(queued(), 0u);
  }
}

TEST_F(DeletedFilesTest, ARecordThatComesBackKeepsItsFiles) {
  deleteStoredTenant();
  // A fetch finds the tenant on the backend and brings it back: its delete is cancelled.
  EXPECT_EQ(repo->cancelPendingDeletes("Tenant", "tenant_id", {id}), 1);
  saveLocalOnly(tenant(id));
  EXPECT_TRUE(sync().success);
  EXPECT_EQ(backendIds("tenants").count(id), 1u);
  EXPECT_EQ(objectsOf(id), 2);
  EXPECT_EQ(notedFiles(), 0) << "the notes of a delete that was never sent are forgotten";
}

}  // namespace
}  // namespace tenvora::test

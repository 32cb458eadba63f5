// A stored URL whose object path climbs out of its folder never reaches storage removal.
#include <QTemporaryDir>

#include "core/data/sync/BackendSyncRemote.h"
#include "core/data/sync/FileSync.h"
#include "core/data/sync/FileRefs.h"
#include "tests/tools/local_backend/StandIn.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
// Passes requests on to a real client and keeps a copy of each, so a test can look at what was
// sent and still have it take effect.
class RecordingHttp final : public HttpClient {
 public:
  explicit RecordingHttp(std::shared_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
  QCoro::Task<HttpResponse> send(HttpRequest request) override {
    // The copy is taken before the request is moved into the inner client, and before its answer
    // is known, so a request that fails is recorded too.
    sent.push_back(request);
    co_return co_await inner_->send(std::move(request));
  }
  std::vector<HttpRequest> sent;

 private:
  std::shared_ptr<HttpClient> inner_;
};

// A store that holds no records and an empty queue. Its lookups succeed with nothing found instead
// of failing, so no record or queued change has a say in which files FileSync removes.
class NoLocalRecords final : public SyncStore {
 public:
  Result<std::optional<StoredRecord>> record(const std::string&, const std::string&) override {
    return std::optional<StoredRecord>();
  }
  Result<bool> exists(const std::string&, const std::string&) override { return false; }
  VoidResult writeLocalOnly(const StoredRecord&) override { return {}; }
  Result<std::vector<QueueRow>> queueRows() override { return std::vector<QueueRow>{}; }
  Result<int> deleteQueueRows(const std::vector<std::int64_t>&) override { return 0; }
  VoidResult noteFilesOfDeleted(const std::string&, const std::string&, const std::vector<std::string>&) override {
    return {};
  }
  Result<int> settleDeletes(const std::vector<std::int64_t>&, const std::string&,
                            const std::vector<std::string>&) override {
    return 0;
  }
  Result<std::vector<DeletedRecordFile>> dueFilesOfDeleted() override { return std::vector<DeletedRecordFile>{}; }
  Result<int> forgetFilesOfUnsentDeletes() override { return 0; }
  VoidResult settleFilesOfDeleted(const std::vector<std::int64_t>&, const std::vector<std::int64_t>&) override {
    return {};
  }
};

// The first three resolve to tenants/t1/picture/victim.jpg once decoded, and the next two climb
// with backslashes. The last four do not climb but are not plain paths either: an empty segment, a
// "." segment, a trailing slash and a NUL.
const std::vector<std::string> kClimbing = {
    "properties/p1/../../tenants/t1/picture/victim.jpg",
    "properties/p1/%2E%2E/%2e%2e/tenants/t1/picture/victim.jpg",
    "properties/p1/..%2F..%2Ftenants%2Ft1%2Fpicture%2Fvictim.jpg",
    "properties/p1/%5C..%5Cvictim.jpg",
    "properties/p1/a\\..\\victim.jpg",
    "properties//p1/keep.jpg",
    "properties/p1/./keep.jpg",
    "properties/p1/keep.jpg/",
    "properties/p1/%00keep.jpg",
};
}  // namespace

// Tests the URL check on its own, without a backend; the endpoint is just text to match against.
TEST(StoredUrlPaths, ClimbingPathsAreRefusedInEveryEncoding) {
  const std::string endpoint = "https://x.example/storage/v1";
  const std::string base = endpoint + "/object/public/property-files/";
  for (const auto& path : kClimbing)
    EXPECT_FALSE(ownStorageObject(base + path, FileField::propertyPicture, "p1", endpoint)) << path;
  // An ordinary escaped name must still pass, so escapes as such are not the ground for refusal:
  // %20 becomes a space and %2B a plus sign in the object path.
  const auto fine = ownStorageObject(base + "properties/p1/my%20house%2B1.jpg", FileField::propertyPicture, "p1",
                                     endpoint);
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->objectPath, "properties/p1/my house+1.jpg");
}

TEST_F(StandIn, FileSyncNeverSendsAClimbingPathToRemoval) {
  // FileSync gets its own signed-in client over the recorder. The uploads and the final downloads
  // use the fixture's client and so stay out of the record.
  auto recording = std::make_shared<RecordingHttp>(harness->http());
  auto syncClient = std::make_shared<BackendClient>(harness->config(), recording, clock);
  ASSERT_TRUE(runTask(syncClient->signInWithPassword(owner.email, owner.password)).ok());
  auto& storage = client->storage();
  // The files the bad URLs aim at really exist, so a wrong removal would show as a failed download
  // at the end.
  for (const std::string path : {"properties/p1/keep.jpg", "properties/p1/gone.jpg", "tenants/t1/picture/victim.jpg"})
    ASSERT_TRUE(runTask(storage.upload("property-files", path, "x")).ok());

  const std::string base = harness->config().storageUrl() + "/object/public/property-files/";
  std::vector<std::string> urls = {storage.publicUrl("property-files", "properties/p1/gone.jpg")};
  for (const auto& path : kClimbing) urls.push_back(base + path);
  BackendSyncRemote remote(syncClient);
  NoLocalRecords store;
  QTemporaryDir pictures;
  FileSync files(remote, store, clock, pictures.path());
  // Forgets the sign-in traffic; the count below is then of removal requests alone.
  recording->sent.clear();
  // Ten URLs go in, one plain and nine from kClimbing. The call still succeeds: a refused URL is
  // passed over and does not fail the rest.
  ASSERT_TRUE(runTask(files.deleteStoredObjects("properties", "p1", urls)).ok());

  ASSERT_EQ(recording->sent.size(), 1u);
  EXPECT_EQ(recording->sent[0].method, "DELETE");
  // The request body is checked, not just the outcome, because a removal of a bad path might find
  // nothing and go unnoticed.
  EXPECT_EQ(Json::parse(recording->sent[0].body)["prefixes"], Json::array({"properties/p1/gone.jpg"}));
  EXPECT_FALSE(runTask(storage.download("property-files", "properties/p1/gone.jpg")).ok());
  EXPECT_TRUE(runTask(storage.download("property-files", "properties/p1/keep.jpg")).ok());
  EXPECT_TRUE(runTask(storage.download("property-files", "tenants/t1/picture/victim.jpg")).ok());
}

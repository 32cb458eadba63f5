/*
 * Tests what happens to picture and document files when their records are synced. A record may
 * hold a local path or a storage URL; the sync uploads local files, sends the row with URLs,
 * writes those back to the local record, and only then removes local copies and obsolete objects.
 * The tests set up a backend row, save a local edit, run one engine step, and compare backend,
 * storage, local record and queue. Recorded calls show the order of steps, and injected faults
 * show what is kept when one fails.
 */
#include "tests/core/data_sync/SyncFixture.h"

namespace tenvora::test {
namespace {

// Adds file helpers to the sync fixture: they place objects in storage, prepare a tenant whose
// picture is being replaced, and look at the result from each side.
class FileReferences : public SyncFixture {
 public:
  // An object in a bucket, and its public URL.
  std::string stored(const std::string& bucket, const std::string& path) {
    auto up = runTask(client->storage().upload(bucket, path, "old bytes"));
    EXPECT_TRUE(up.ok());
    return storageUrl(bucket, path);
  }
  // A tenant whose backend row holds a stored picture gets a new local picture and is saved.
  std::pair<std::string, QString> replaceStoredTenantPicture(const std::string& id) {
    // The old object really exists in storage, so a test can tell whether it was removed and not
    // just whether the row stopped naming it.
    const std::string previous = stored("tenant-files", "tenants/" + id + "/picture/old.jpg");
    Tenant onServer = tenant(id);
    onServer.tenantPictureUrl = previous;
    onBackend("tenants", onServer);
    const QString face = pictureFile("Tenant Files/" + QString::fromStdString(id) + "/new.jpg");
    Tenant t = tenant(id);
    t.tenantPictureUrl = face.toStdString();
    // Saved after the backend row is in place, so the local edit differs from the server only by
    // the new picture. The caller gets the old URL and the new local path to check both.
    save(t);
    return {previous, face};
  }
  // A download is the test for existence, so any failed download counts as not stored.
  bool inStorage(const std::string& bucket, const std::string& path) {
    return runTask(client->storage().download(bucket, path)).ok();
  }
  Property localProperty(const std::string& id) {
    // The record has to exist: the result is opened without a check, and std::get throws if it
    // holds another model type.
    auto found = store->record("properties", id);
    return std::get<Property>(*found.value());
  }
  Tenant localTenant(const std::string& id) {
    auto found = store->record("tenants", id);
    return std::get<Tenant>(*found.value());
  }
  // Gives the position of the first matching call, or the number of calls if there is none.
  // Equality with calls.size() therefore proves that a call was never made. In a comparison a
  // missing call sorts last, so the tests also look into storage to see that a removal took place.
  std::size_t indexOf(const std::string& op, const std::string& table) {
    for (std::size_t i = 0; i < remote->calls.size(); ++i)
      if (remote->calls[i].op == op && remote->calls[i].table == table) return i;
    return remote->calls.size();
  }
  // The job list is read when this is called, so the record must be saved first; a later save
  // would not be part of the run.
  QCoro::Task<VoidResult> upserts(const std::string& table) { return engine->upsertTable(table, jobs(table + "-UPSERT")); }
};

// The server has a and b, the edit has a and the local file p. So a must survive untouched, p is
// uploaded and replaced by its URL, and b becomes obsolete.
TEST_F(FileReferences, PropertyPicturesAreUploadedAndReplacedInTheSafeOrder) {
  const std::string id = newUuid();
  const std::string a = stored("property-files", "properties/" + id + "/a.jpg");
  const std::string b = stored("property-files", "properties/" + id + "/b.jpg");
  Property onServer = property(id);
  onServer.propertyPictureUrls = std::vector<std::string>{a, b};
  onBackend("properties", onServer);
  const QString p = pictureFile("Property Files/" + QString::fromStdString(id) + "/p.jpg");

  Property edited = property(id);
  edited.propertyPictureUrls = std::vector<std::string>{a, p.toStdString()};
  save(edited);
  ASSERT_TRUE(runTask(upserts("properties")).ok());

  const std::string uploaded = storageUrl("property-files", "properties/" + id + "/p.jpg");
  EXPECT_EQ(backendRow("properties", id)["property_picture_urls"], (Json{a, uploaded}));
  // The write-back matters for the next sync: without it the local record would still name a file
  // that has been deleted.
  EXPECT_EQ(localProperty(id).propertyPictureUrls, (std::vector<std::string>{a, uploaded}));
  EXPECT_TRUE(inStorage("property-files", "properties/" + id + "/a.jpg"));
  EXPECT_FALSE(inStorage("property-files", "properties/" + id + "/b.jpg"));
  EXPECT_FALSE(QFile::exists(p)) << "the local copy goes once the row and the write-back are stored";
  // The obsolete object is removed only after the row is on the backend.
  EXPECT_LT(indexOf("upsert", "properties"), indexOf("removeObjects", "property-files"));
  // The object path repeats the record id and file name but leaves out the bucket, which is passed
  // separately.
  EXPECT_EQ(remote->calls[indexOf("upload", "property-files")].items.front(), "properties/" + id + "/p.jpg");
  EXPECT_EQ(queued(), 0u);
}

// Each picture is handled on its own. The first stays a local path and is left out of the sent
// row; the second is uploaded, sent and written back. The order in the local record is kept, so
// the list becomes first's path, then second's URL.
TEST_F(FileReferences, PictureThatFailsToUploadStaysInTheLocalRecord) {
  const std::string id = newUuid();
  const QString first = pictureFile("Property Files/" + QString::fromStdString(id) + "/first.jpg");
  const QString second = pictureFile("Property Files/" + QString::fromStdString(id) + "/second.jpg");
  Property p = property(id);
  p.propertyPictureUrls = std::vector<std::string>{first.toStdString(), second.toStdString()};
  save(p);
  failNext("/storage/v1/object/property-files", "POST", 1);  // the first upload fails
  // The table's upsert still succeeds as a whole; the failed picture shows only in the log, the
  // local record and the queue.
  ASSERT_TRUE(runTask(upserts("properties")).ok());
  const std::string uploaded = storageUrl("property-files", "properties/" + id + "/second.jpg");
  EXPECT_EQ(backendRow("properties", id)["property_picture_urls"], (Json{uploaded}));
  EXPECT_EQ(localProperty(id).propertyPictureUrls, (std::vector<std::string>{first.toStdString(), uploaded}));
  EXPECT_TRUE(QFile::exists(first));
  EXPECT_FALSE(QFile::exists(second));
  EXPECT_TRUE(logs.contains("Upload failed for " + first.toStdString()));
  EXPECT_EQ(queued(), 1u) << "kept for the next run's upload";
}

TEST_F(FileReferences, PicturesTheRecordNoLongerHoldsAreRemoved) {
  const std::string id = newUuid();
  Property onServer = property(id);
  onServer.propertyPictureUrls = std::vector<std::string>{stored("property-files", "properties/" + id + "/1.jpg"),
                                                          stored("property-files", "properties/" + id + "/2.jpg")};
  onBackend("properties", onServer);
  // Saves the property without its pictures, which makes both stored objects obsolete at once.
  save(property(id));
  ASSERT_TRUE(runTask(upserts("properties")).ok());
  // The emptied list is sent as an empty array, so the backend lets go of its old URLs instead of
  // keeping them.
  EXPECT_EQ(backendRow("properties", id)["property_picture_urls"], Json::array());
  // One entry of 2 means a single removal call carrying both objects, not one call for each.
  EXPECT_EQ(remote->sizes("removeObjects", "property-files"), (std::vector<std::size_t>{2}));
  EXPECT_FALSE(inStorage("property-files", "properties/" + id + "/1.jpg"));
}

TEST_F(FileReferences, PathOutsideThePicturesTreeIsNeverReadSentOrDeleted) {
  const std::string id = newUuid();
  // The file lies in the test's home folder but beside the pictures tree, so being near the app's
  // data is not enough to be accepted.
  const QString outside = home->path() + "/Documents-elsewhere/private.jpg";
  QDir().mkpath(QFileInfo(outside).absolutePath());
  {
    QFile f(outside);
    // The file has to exist and be readable, so that its location is the only reason left for not
    // uploading it.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("private");
  }
  Property p = property(id);
  p.propertyPictureUrls = std::vector<std::string>{outside.toStdString()};
  save(p);
  ASSERT_TRUE(runTask(upserts("properties")).ok());
  EXPECT_EQ(indexOf("upload", "property-files"), remote->calls.size()) << "nothing uploaded";
  EXPECT_EQ(backendRow("properties", id)["property_picture_urls"], Json::array()) << "no device path sent";
  EXPECT_TRUE(QFile::exists(outside));
  // The path is withheld from the backend but stays in the local record, so the user's own data is
  // not altered by the refusal.
  EXPECT_EQ(localProperty(id).propertyPictureUrls, (std::vector<std::string>{outside.toStdString()}));
  EXPECT_TRUE(logs.contains("Ignoring a file that is no local copy of this record: " + outside.toStdString()));
}

// The plain success case for a single-URL column: the storage URL takes the place of the path in
// both records, the local copy goes and the job leaves the queue.
TEST_F(FileReferences, TenantPictureThatUploadsReplacesThePathEverywhere) {
  const std::string id = newUuid();
  const QString face = pictureFile("Tenant Files/" + QString::fromStdString(id) + "/face.jpg");
  Tenant t = tenant(id);
  t.tenantPictureUrl = face.toStdString();
  save(t);
  ASSERT_TRUE(runTask(upserts("tenants")).ok());
  // A tenant's picture gets a folder of its own below the tenant id, unlike property pictures,
  // which sit directly under the property id.
  const std::string url = storageUrl("tenant-files", "tenants/" + id + "/picture/face.jpg");
  EXPECT_EQ(backendRow("tenants", id)["tenant_picture_url"], url);
  EXPECT_EQ(localTenant(id).tenantPictureUrl, url);
  EXPECT_FALSE(QFile::exists(face));
  EXPECT_TRUE(inStorage("tenant-files", "tenants/" + id + "/picture/face.jpg"));
  EXPECT_EQ(queued(), 0u);
}

// The row is still sent, but with the URL the backend already had, so the old picture keeps
// working. The job counts as incomplete and not as done, which is what holds it in the queue.
TEST_F(FileReferences, TenantPictureThatFailsToUploadKeepsEverything) {
  const std::string id = newUuid();
  const auto [previous, face] = replaceStoredTenantPicture(id);
  failNext("/storage/v1/object/tenant-files", "POST", -1);
  ASSERT_TRUE(runTask(upserts("tenants")).ok());
  EXPECT_TRUE(logs.contains("Tenant file upload failed: "));
  EXPECT_EQ(backendRow("tenants", id)["tenant_picture_url"], previous) << "the previous URL, never a device path";
  EXPECT_EQ(localTenant(id).tenantPictureUrl, face.toStdString());
  EXPECT_TRUE(QFile::exists(face));
  EXPECT_TRUE(inStorage("tenant-files", "tenants/" + id + "/picture/old.jpg"));
  EXPECT_EQ(queued(), 1u) << "kept, so the next run uploads the picture";
  EXPECT_EQ(engine->report().count(JobFate::incomplete), 1);
}

// Here the fault hits the row instead of the upload. As the backend row still names old.jpg,
// removing that object would leave a dead link, and deleting the local file would lose the only
// copy the local record points to.
TEST_F(FileReferences, NothingIsRemovedWhenTheRowIsNotStored) {
  const std::string id = newUuid();
  const auto [previous, face] = replaceStoredTenantPicture(id);
  failNext("/rest/v1/tenants", "POST", -1);
  // A refused row does not fail the call; it shows in the job that stays queued.
  ASSERT_TRUE(runTask(upserts("tenants")).ok());
  EXPECT_EQ(indexOf("removeObjects", "tenant-files"), remote->calls.size());
  EXPECT_TRUE(inStorage("tenant-files", "tenants/" + id + "/picture/old.jpg"));
  EXPECT_TRUE(QFile::exists(face));
  EXPECT_EQ(localTenant(id).tenantPictureUrl, face.toStdString());
  EXPECT_EQ(backendRow("tenants", id)["tenant_picture_url"], previous);
  EXPECT_EQ(queued(), 1u);
}

TEST_F(FileReferences, ContractDocumentCases) {
  const std::string id = newUuid();
  const std::string existing = stored("contract-files", "contracts/" + id + "/doc/old.pdf");
  harness->backend().adminInsert("lease_contracts", Json{{"contract_id", id},
                                                         {"user_id", owner.userId},
                                                         {"government_contract_url", existing}});
  // Loads the URL the backend holds for this contract. The transforms below need it to name the
  // obsolete file and to have something to fall back on.
  ASSERT_TRUE(runTask(engine->files().prefetchRemoteFileState("lease_contracts", {id})).ok());
  const QString doc = pictureFile("contracts/" + QString::fromStdString(id) + "/lease.pdf");
  const std::string uploaded = storageUrl("contract-files", "contracts/" + id + "/doc/lease.pdf");
  struct Case {
    const char* name;
    Json value;
    Json sent;
    std::vector<std::string> obsolete;
    bool incomplete;
  };
  // The removed and the replaced document both make the old URL obsolete. A local file that no
  // longer exists falls back to the old URL and is not incomplete, since a later run would have
  // nothing to upload either.
  const Case cases[] = {
      {"removed by the user", nullptr, nullptr, {existing}, false},
      {"unchanged", existing, existing, {}, false},
      {"replaced by a local file", doc.toStdString(), uploaded, {existing}, false},
      {"local file gone", (picturesRoot() + "/contracts/" + QString::fromStdString(id) + "/gone.pdf").toStdString(), existing, {}, false},
  };
  for (const auto& c : cases) {
    Json row{{"contract_id", id}, {"government_contract_url", c.value}};
    // The transform only reports: it returns the row to send and the list of obsolete URLs, and
    // leaves removal to a later step, once the row is stored. That is why the cases can share one
    // stored object and one local file.
    auto out = runTask(engine->files().transformContractFileUrls(row, id));
    EXPECT_EQ(out.row["government_contract_url"], c.sent) << c.name;
    EXPECT_EQ(out.files.obsoleteUrls, c.obsolete) << c.name;
    EXPECT_EQ(out.files.incomplete, c.incomplete) << c.name;
  }
  EXPECT_TRUE(QFile::exists(doc)) << "a transform deletes nothing";
  EXPECT_TRUE(inStorage("contract-files", "contracts/" + id + "/doc/old.pdf"));

  // The same local file as in the third case, now with a failing upload. The old URL is sent as
  // for a missing file, but the result is marked incomplete because the file is still there to be
  // uploaded later.
  failNext("/storage/v1/object/contract-files", "POST", 1);
  auto failed = runTask(engine->files().transformContractFileUrls(
      Json{{"contract_id", id}, {"government_contract_url", doc.toStdString()}}, id));
  EXPECT_EQ(failed.row["government_contract_url"], existing);
  EXPECT_TRUE(failed.files.obsoleteUrls.empty());
  EXPECT_TRUE(failed.files.incomplete);
}

// Runs the same two steps twice, first with deletes failing and then with them working. The
// cleanup call comes before the delete call in both rounds, yet the files may go only once the
// backend has deleted their records.
TEST_F(FileReferences, FilesOfDeletedRecordsGoOnlyAfterTheirDelete) {
  const auto ids = newIds(2);
  for (const auto& id : ids) {
    Property p = property(id);
    p.propertyPictureUrls = std::vector<std::string>{stored("property-files", "properties/" + id + "/x.jpg")};
    onBackend("properties", p);
    save(p);
  }
  auto deleteJobs = [&] {
    // The delete jobs as the run sees them while the records are still known locally.
    std::vector<PendingJob> out;
    // The jobs are built by hand because a delete through the repository would drop the local
    // record at once, and with it the file URLs.
    for (const auto& id : ids) {
      PendingJob job;
      job.rowId = 0;
      job.method = "DELETE";
      job.modelType = "Property";
      job.entityId = id;
      job.request.url = harness->config().url + "/rest/v1/properties?property_id=eq." + id;
      out.push_back(job);
    }
    return out;
  };
  // Stays in force through the whole first round, until clearFaults() below.
  failNext("/rest/v1/properties", "DELETE", -1);
  // The lambda object lives until the end of this statement, and runTask finishes the task within
  // it. Keeping the task to run later would leave its captured references dangling across
  // co_await.
  runTask([&]() -> QCoro::Task<bool> {
    co_await engine->cleanupFilesForDeletedEntities("properties", deleteJobs());
    co_await engine->deleteBatchAdaptive("properties", deleteJobs());
    co_return true;
  }());
  EXPECT_TRUE(inStorage("property-files", "properties/" + ids[0] + "/x.jpg")) << "the record is still on the backend";

  harness->backend().clearFaults();
  runTask([&]() -> QCoro::Task<bool> {
    // The cleanup step is repeated together with the delete, so the second round starts from the
    // same calls as the first.
    co_await engine->cleanupFilesForDeletedEntities("properties", deleteJobs());
    co_await engine->deleteBatchAdaptive("properties", deleteJobs());
    co_return true;
  }());
  EXPECT_TRUE(backendIds("properties").empty());
  for (const auto& id : ids) EXPECT_FALSE(inStorage("property-files", "properties/" + id + "/x.jpg"));
  // Two calls with one object each, one for each deleted record. The list covers both rounds, so
  // it also shows that the failed round asked for no removal at all.
  EXPECT_EQ(remote->sizes("removeObjects", "property-files"), (std::vector<std::size_t>{1, 1}));
}

}  // namespace
}  // namespace tenvora::test

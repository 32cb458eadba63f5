// Records deleted on the device take their stored files with them once their deletes reach the backend.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "core/data/sync/BackendSyncRemote.h"
#include "core/data/sync/SyncRun.h"
#include "core/foundation/Uuid.h"
#include "tests/features/property/PropertyStandIn.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {

class DeletedRecordFiles : public PropertyStandIn {
 protected:
  // A file in the record's own folder, as the pickers leave them.
  std::string localFile(FileField field, const std::string& id, const QString& name) {
    const auto folder = makeRecordFolder(picturesRoot(), field, id);
    EXPECT_TRUE(folder.has_value());
    const QString path = QDir(folder.value_or(QString())).filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("bytes of " + name.toUtf8());
    return path.toStdString();
  }
  std::string picture(const std::string& id, const char* name) {
    return localFile(FileField::propertyPicture, id, QString::fromLatin1(name));
  }
  Property node(const std::string& id, const std::string& name, PropertyType type,
                std::optional<std::string> parent, std::vector<std::string> pictures) {
    Property p = sampleProperty(owner.userId, id, std::move(parent));
    p.propertyName = name;
    p.propertyType = type;
    p.propertyPictureUrls = std::move(pictures);
    return p;
  }
  Tenant tenantWithFiles(const std::string& id, std::optional<std::string> propertyId) {
    Tenant t = sampleTenant(owner.userId, id);
    t.propertyId = std::move(propertyId);
    t.tenantPictureUrl = localFile(FileField::tenantPicture, id, "face.jpg");
    t.tenantIdUrl = localFile(FileField::tenantIdDocument, id, "id.jpg");
    return t;
  }
  Contract contractWithDocument(const std::string& id, const std::string& propertyId, const std::string& tenantId) {
    Contract c = sampleContract(owner.userId, id, propertyId, tenantId);
    c.governmentContractUrl = localFile(FileField::contractDocument, id, "lease.pdf");
    return c;
  }
  template <class T>
  void save(T record) {
    ASSERT_TRUE(runTask(data->upsert(std::move(record))).ok());
  }
  SyncResult sync() {
    SyncRunConfig config;
    config.repository = data;
    config.remote = std::make_shared<BackendSyncRemote>(client);
    config.clock = clock;
    config.pause = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    config.jitter = [] { return 0; };
    SyncRun run(config);
    return runTask(run.sync([](int, int) {}));
  }
  // bucket/path of every stored object.
  std::set<std::string> objects() {
    std::set<std::string> out;
    for (const auto& o : harness.backend().adminObjects())
      out.insert(o["bucket"].get<std::string>() + "/" + o["path"].get<std::string>());
    return out;
  }
};

TEST_F(DeletedRecordFiles, EveryObjectOfTheDeletedRecordsGoesAndNothingElse) {
  const std::string site = newUuid(), building = newUuid(), room = newUuid();
  const std::string roomTenant = newUuid(), lone = newUuid(), kept = newUuid();
  const std::string roomContract = newUuid(), siteContract = newUuid();
  save(node(site, "Sunrise", PropertyType::site, std::nullopt, {picture(site, "site.jpg")}));
  save(node(building, "Block A", PropertyType::building, site, {picture(building, "b1.jpg"), picture(building, "b2.jpg")}));
  save(node(room, "101", PropertyType::room, building, {picture(room, "r.jpg")}));
  save(tenantWithFiles(roomTenant, room));
  save(tenantWithFiles(lone, std::nullopt));
  save(tenantWithFiles(kept, site));
  save(contractWithDocument(roomContract, room, roomTenant));
  save(contractWithDocument(siteContract, site, kept));
  ASSERT_TRUE(sync().success);
  const std::set<std::string> uploaded = objects();
  ASSERT_EQ(uploaded.size(), 12u);  // 4 pictures, 3 tenants x 2, 2 documents

  // Offline: the building goes by cascade with its room, the room's tenant and contract; a tenant and a
  // contract go on their own.
  ASSERT_TRUE(runTask(repository->deleteProperty(building)).ok());
  ASSERT_TRUE(runTask(data->deleteRecord(sampleTenant(owner.userId, lone))).ok());
  ASSERT_TRUE(runTask(data->deleteRecord(sampleContract(owner.userId, siteContract, site, kept))).ok());
  EXPECT_EQ(objects(), uploaded) << "nothing leaves storage before the deletes are sent";

  const SyncResult second = sync();
  ASSERT_TRUE(second.success) << second.message;
  const std::set<std::string> expected{
      "property-files/properties/" + site + "/site.jpg",
      "tenant-files/tenants/" + kept + "/picture/face.jpg",
      "tenant-files/tenants/" + kept + "/id/id.jpg",
  };
  EXPECT_EQ(objects(), expected);
  EXPECT_EQ(data->queue().count(), 0);
  EXPECT_TRUE(data->deletedFiles().due(owner.userId).empty());
}

}  // namespace

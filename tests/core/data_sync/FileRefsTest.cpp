#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "core/data/sync/FileRefs.h"
#include "core/data/sync/StorageObjects.h"
#include "tests/support/TempHome.h"

namespace tenvora {
namespace {

void writeFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("bytes");
}

TEST(FileRefs, OnlyFilesInsideThePicturesTreeAreLocal) {
  test::TempHome home;
  const QString root = picturesRoot();
  const QString inside = root + "/tenants/face.jpg";
  const QString outside = home.path() + "/elsewhere/secret.txt";
  writeFile(inside);
  writeFile(outside);
  QFile::link(outside, root + "/escape.jpg");

  struct Case {
    std::string ref;
    FileRefKind kind;
  };
  const Case cases[] = {
      {"", FileRefKind::none},
      {"https://example.com/storage/v1/object/public/tenant-files/x.jpg", FileRefKind::remote},
      {inside.toStdString(), FileRefKind::local},
      {(root + "/tenants/../tenants/face.jpg").toStdString(), FileRefKind::local},
      {outside.toStdString(), FileRefKind::outside},
      {(root + "/../elsewhere/secret.txt").toStdString(), FileRefKind::outside},
      {(root + "/escape.jpg").toStdString(), FileRefKind::outside},  // a link inside that leads out
      {root.toStdString(), FileRefKind::outside},                     // a folder is not a file
      {"/etc/passwd", FileRefKind::outside},
      {(root + "/gone.jpg").toStdString(), FileRefKind::missing},
  };
  for (const auto& c : cases) EXPECT_EQ(classifyFileRef(c.ref, root).kind, c.kind) << c.ref;
  EXPECT_EQ(classifyFileRef(inside.toStdString(), root).path, QFileInfo(inside).canonicalFilePath());
}

TEST(StorageObjects, ObjectPathsPerBucket) {
  EXPECT_EQ(propertyObjectPath("p-1", "a.jpg"), "properties/p-1/a.jpg");
  EXPECT_EQ(tenantObjectPath("t-1", "picture", "face.jpg"), "tenants/t-1/picture/face.jpg");
  EXPECT_EQ(tenantObjectPath("t-1", "id", "card.jpg"), "tenants/t-1/id/card.jpg");
  EXPECT_EQ(contractObjectPath("c-1", "lease.pdf"), "contracts/c-1/doc/lease.pdf");
}

TEST(StorageObjects, ObjectPathOfAPublicUrl) {
  using Kind = StorageUrlParse::Kind;
  const std::string endpoint = "http://127.0.0.1:5000/storage/v1";
  const std::string base = endpoint + "/object/public/";
  struct Case {
    std::string url;
    const char* bucket;
    Kind kind;
    std::string path;
  };
  const Case cases[] = {
      {base + "property-files/properties/p-1/a.jpg", kPropertyFilesBucket, Kind::objectPath, "properties/p-1/a.jpg"},
      {base + "property-files/properties/p-1/my%20house.jpg", kPropertyFilesBucket, Kind::objectPath,
       "properties/p-1/my house.jpg"},
      {base + "contract-files/contracts/c/doc/x.pdf", kContractFilesBucket, Kind::objectPath, "contracts/c/doc/x.pdf"},
      {base + "property-files", kPropertyFilesBucket, Kind::noObjectPath, ""},
      {base + "tenant-files/tenants/t/id/x.jpg", kPropertyFilesBucket, Kind::noObjectPath, ""},
      {"https://cdn.example.com/property-files/properties/p/a.jpg", kPropertyFilesBucket, Kind::outsideStorage, ""},
      {"http://127.0.0.1:5000/storage/v1evil/property-files/a", kPropertyFilesBucket, Kind::outsideStorage, ""},
  };
  for (const auto& c : cases) {
    const auto parsed = parseStorageUrl(c.url, endpoint, c.bucket);
    EXPECT_EQ(parsed.kind, c.kind) << c.url;
    EXPECT_EQ(parsed.path, c.path) << c.url;
  }
}

}  // namespace
}  // namespace tenvora

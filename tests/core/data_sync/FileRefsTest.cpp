/*
 * Checks how a stored file reference is tied to one record: a path on disk against that record's
 * own folders, and a storage URL against the object paths that belong to it. The path test builds
 * a real tree under a temporary home, because the answer depends on what exists and where links
 * lead, and then deletes through the same ownership rule. The URL test touches no disk and
 * compares text against one fixed endpoint. The last test pins the object path layouts that the
 * URL cases rely on.
 */
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <optional>

#include "core/data/sync/FileRefs.h"
#include "core/data/sync/StorageObjects.h"
#include "tests/support/TempHome.h"

namespace tenvora {
namespace {

// Parent folders come first because QFile::open() does not create them. A failed ASSERT inside
// this helper returns only from the helper: the test is marked as failed but carries on with its
// next line.
void writeFile(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("bytes");
}

TEST(FileRefs, OnlyTheRecordsOwnCopiesAreLocal) {
  test::TempHome home;
  const QString root = picturesRoot();
  const QString mine = root + "/Tenant Files/t-1/picture_1.jpg";
  const QString theirs = root + "/Tenant Files/t-2/picture_2.jpg";
  const QString loose = root + "/loose.jpg";
  const QString outside = home.path() + "/elsewhere/secret.txt";
  for (const auto& f : {mine, theirs, loose, outside}) writeFile(f);
  // The first argument is the target and the second the link. The link's own path lies in t-1's
  // folder, so only resolving it shows that it leads elsewhere; comparing path text would accept
  // it.
  QFile::link(outside, root + "/Tenant Files/t-1/escape.jpg");
  // Contract documents are accepted from two layouts, "contracts/<id>" and "Contract Files/<id>",
  // so one file is made in each.
  writeFile(root + "/contracts/c-1/contract_doc_1.jpg");
  writeFile(root + "/Contract Files/c-1/lease.pdf");

  struct Case {
    std::string ref;
    FileField field;
    const char* id;
    FileRefKind kind;
  };
  const auto t = FileField::tenantPicture;
  // The row with the id "../Tenant Files/t-1" guards the id itself: joined to "Tenant Files/" it
  // would resolve back to t-1's real folder and look local. Its mirror is the path through
  // "t-2/..", which resolves into t-1's folder and is accepted. A file that does not exist in the
  // record's folder is "missing", not "outside", so the two can be handled differently.
  const Case cases[] = {
      {"", t, "t-1", FileRefKind::none},
      {"https://example.com/storage/v1/object/public/tenant-files/x.jpg", t, "t-1", FileRefKind::remote},
      {mine.toStdString(), t, "t-1", FileRefKind::local},
      {mine.toStdString(), FileField::tenantIdDocument, "t-1", FileRefKind::local},  // one folder per tenant
      {(root + "/Tenant Files/t-2/../t-1/picture_1.jpg").toStdString(), t, "t-1", FileRefKind::local},
      {theirs.toStdString(), t, "t-1", FileRefKind::outside},  // another record's copy
      {mine.toStdString(), FileField::contractDocument, "t-1", FileRefKind::outside},
      {loose.toStdString(), t, "t-1", FileRefKind::outside},  // in the Pictures tree, in no record's folder
      {outside.toStdString(), t, "t-1", FileRefKind::outside},
      {(root + "/Tenant Files/t-1/escape.jpg").toStdString(), t, "t-1", FileRefKind::outside},  // a link out
      {(root + "/Tenant Files/t-1").toStdString(), t, "t-1", FileRefKind::outside},           // a folder
      {"Tenant Files/t-1/picture_1.jpg", t, "t-1", FileRefKind::outside},                     // relative
      {"file://" + mine.toStdString(), t, "t-1", FileRefKind::outside},
      {mine.toStdString(), t, "../Tenant Files/t-1", FileRefKind::outside},
      {(root + "/Tenant Files/t-1/gone.jpg").toStdString(), t, "t-1", FileRefKind::missing},
      {(root + "/contracts/c-1/contract_doc_1.jpg").toStdString(), FileField::contractDocument, "c-1",
       FileRefKind::local},
      {(root + "/Contract Files/c-1/lease.pdf").toStdString(), FileField::contractDocument, "c-1", FileRefKind::local},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classifyFileRef(c.ref, root, c.field, c.id).kind, c.kind) << c.ref << " for " << c.id;
  // The returned path is the resolved one, with links and ".." removed, so it is compared with the
  // canonical form and not with the text passed in. This has to run before the deletion below,
  // since canonicalFilePath() returns an empty string for a file that does not exist.
  EXPECT_EQ(classifyFileRef(mine.toStdString(), root, t, "t-1").path, QFileInfo(mine).canonicalFilePath());

  // Deleting takes only the record's own copies, never a link's target.
  EXPECT_EQ(removeOwnLocalFiles(root, t, "t-1",
                                {theirs.toStdString(), loose.toStdString(), outside.toStdString(),
                                 (root + "/Tenant Files/t-1/escape.jpg").toStdString(), mine.toStdString()}),
            1);
  // The count of 1 is this file. It stands last of the five references, so the four refused ones
  // before it neither stopped the loop nor were counted.
  EXPECT_FALSE(QFileInfo::exists(mine));
  // "outside" is what escape.jpg points to, so its survival shows that the link was not followed.
  for (const auto& f : {theirs, loose, outside}) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
}

TEST(FileRefs, OnlyTheRecordsOwnObjectsInOurStorageAreAccepted) {
  // Ownership is judged against this whole prefix: scheme, host, port and path. The same object
  // path under another host is refused.
  const std::string endpoint = "http://127.0.0.1:5000/storage/v1";
  const std::string base = endpoint + "/object/public/";
  // objectPath is the decoded path inside the bucket, without the bucket's name. An empty optional
  // means that the URL must not be accepted for this record and field.
  struct Case {
    std::string url;
    FileField field;
    std::optional<std::string> objectPath;
  };
  // Every row is asked for record t-1. Segments are split first and decoded afterwards:
  // "card%20one.jpg" gives "card one.jpg", while "..%2F..%2Fx.jpg" is one segment that decodes to
  // "../../x.jpg" and is refused. The endpoint followed by "x" gives "/storage/v1x/object/...",
  // which starts with the endpoint's text but is another path. A query naming t-1's object does
  // not help a URL whose path names t-2.
  const Case cases[] = {
      {base + "tenant-files/tenants/t-1/picture/face.jpg", FileField::tenantPicture, "tenants/t-1/picture/face.jpg"},
      {base + "tenant-files/tenants/t-1/id/card%20one.jpg", FileField::tenantIdDocument, "tenants/t-1/id/card one.jpg"},
      {base + "contract-files/contracts/t-1/doc/a.pdf", FileField::contractDocument, "contracts/t-1/doc/a.pdf"},
      {base + "property-files/properties/t-1/a.jpg", FileField::propertyPicture, "properties/t-1/a.jpg"},
      {base + "tenant-files/tenants/t-1/id/card.jpg", FileField::tenantPicture, std::nullopt},  // the other field
      {base + "tenant-files/tenants/t-2/picture/face.jpg", FileField::tenantPicture, std::nullopt},  // another record
      {base + "property-files/tenants/t-1/picture/face.jpg", FileField::tenantPicture, std::nullopt},  // bucket
      {base + "tenant-files/tenants/t-1/picture/x/face.jpg", FileField::tenantPicture, std::nullopt},
      {base + "tenant-files/tenants/t-1/picture/..%2F..%2Fx.jpg", FileField::tenantPicture, std::nullopt},
      {base + "tenant-files/tenants/t-1/picture/..", FileField::tenantPicture, std::nullopt},
      {base + "tenant-files/tenants/t-1/picture/", FileField::tenantPicture, std::nullopt},
      // The same object however it is written: a query, a fragment, encoded segments, signed or session forms.
      {base + "tenant-files/tenants/t-1/picture/face.jpg?download=1", FileField::tenantPicture,
       "tenants/t-1/picture/face.jpg"},
      {base + "tenant-files/tenants/t-1/picture/face.jpg#x", FileField::tenantPicture, "tenants/t-1/picture/face.jpg"},
      {base + "tenant%2Dfiles/tenants/t%2D1/picture/fa%63e.jpg", FileField::tenantPicture,
       "tenants/t-1/picture/face.jpg"},
      {endpoint + "/object/sign/tenant-files/tenants/t-1/picture/face.jpg?token=x", FileField::tenantPicture,
       "tenants/t-1/picture/face.jpg"},
      {endpoint + "/object/tenant-files/tenants/t-1/picture/face.jpg", FileField::tenantPicture,
       "tenants/t-1/picture/face.jpg"},
      {endpoint + "/object/authenticated/tenant-files/tenants/t-1/picture/face.jpg", FileField::tenantPicture,
       "tenants/t-1/picture/face.jpg"},
      // Another record behind the same disguises, and forms that name no object.
      {base + "tenant-files/tenants/t-2/picture/face.jpg?x=/tenants/t-1/picture/face.jpg", FileField::tenantPicture,
       std::nullopt},
      {endpoint + "/object/sign/tenant-files/tenants/t%2D2/picture/face.jpg", FileField::tenantPicture, std::nullopt},
      {endpoint + "/object/list/tenant-files/tenants/t-1/picture/face.jpg", FileField::tenantPicture, std::nullopt},
      {endpoint + "/render/image/public/tenant-files/tenants/t-1/picture/face.jpg", FileField::tenantPicture,
       std::nullopt},
      {endpoint + "x/object/public/tenant-files/tenants/t-1/picture/face.jpg", FileField::tenantPicture,
       std::nullopt},
      {"https://cdn.example.com/storage/v1/object/public/tenant-files/tenants/t-1/picture/face.jpg",
       FileField::tenantPicture, std::nullopt},
      {"/home/u/Documents/Tenvora/tenvora.db", FileField::tenantPicture, std::nullopt},
      {"file:///etc/passwd", FileField::tenantPicture, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto object = ownStorageObject(c.url, c.field, "t-1", endpoint);
    // The path is wrapped in an optional so that both branches have one type and a refusal
    // compares equal to std::nullopt.
    EXPECT_EQ(object ? std::optional<std::string>(object->objectPath) : std::nullopt, c.objectPath) << c.url;
  }
}

TEST(StorageObjects, ObjectPathsPerBucket) {
  EXPECT_EQ(propertyObjectPath("p-1", "a.jpg"), "properties/p-1/a.jpg");
  // The caller passes the middle segment for tenants, which keeps pictures and id documents apart
  // in one bucket. contractObjectPath() adds "doc" itself, and property paths have no middle
  // segment.
  EXPECT_EQ(tenantObjectPath("t-1", "picture", "face.jpg"), "tenants/t-1/picture/face.jpg");
  EXPECT_EQ(tenantObjectPath("t-1", "id", "card.jpg"), "tenants/t-1/id/card.jpg");
  EXPECT_EQ(contractObjectPath("c-1", "lease.pdf"), "contracts/c-1/doc/lease.pdf");
}

}  // namespace
}  // namespace tenvora

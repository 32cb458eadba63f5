/*
 * Runs the storage client against the loopback backend: objects are uploaded, read back,
 * overwritten and removed, and refusals are checked by status, code or message. It also covers the
 * way back from a stored URL to its bucket and path, which has to reject any URL that does not
 * clearly name an object of this backend.
 */
#include "tests/core/backend/Loopback.h"

using namespace tenvora;
using namespace tenvora::test;

TEST_F(Loopback, UploadDownloadPublicUrlAndRemove) {
  auto& storage = client->storage();
  const std::string path = "properties/p1/front door.jpg";
  // The length is given because the third byte is zero and would end a plain C string: three bytes
  // plus the four of jpeg make 7.
  const std::string bytes("\xff\xd8\x00jpeg", 7);
  UploadOptions jpeg;
  jpeg.contentType = "image/jpeg";
  auto key = runTask(storage.upload("property-files", path, bytes, jpeg));
  ASSERT_TRUE(key.ok()) << key.error().toString();
  EXPECT_EQ(key.value(), "property-files/" + path);

  auto back = runTask(storage.download("property-files", path));
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value(), bytes);

  const std::string url = storage.publicUrl("property-files", path);
  // The space is encoded as %20 while the slashes stay, so the path keeps its folders.
  EXPECT_EQ(url, harness->config().url + "/storage/v1/object/public/property-files/properties/p1/front%20door.jpg");
  HttpRequest get;
  get.url = url;  // public objects need no key
  const HttpResponse pub = runTask(harness->http()->send(get));
  EXPECT_EQ(pub.status, 200);
  EXPECT_EQ(pub.body, bytes);
  EXPECT_EQ(pub.header("Content-Type"), "image/jpeg");

  // Overwriting is the default, as the last upload below shows, so a conflict has to be asked for
  // by turning upsert off.
  UploadOptions noOverwrite;
  noOverwrite.upsert = false;
  auto dup = runTask(storage.upload("property-files", path, "x", noOverwrite));
  ASSERT_FALSE(dup.ok());
  EXPECT_EQ(dup.error().code, "409");
  EXPECT_TRUE(runTask(storage.upload("property-files", path, "new")).ok());  // upsert overwrites

  auto removed = runTask(storage.remove("property-files", {path, "properties/p1/absent.jpg"}));
  ASSERT_TRUE(removed.ok());
  // A path that does not exist is no error. It is left out of the result, so two names give one
  // entry.
  EXPECT_EQ(removed.value().size(), 1u);
  auto missing = runTask(storage.download("property-files", path));
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, "404");
  EXPECT_EQ(missing.error().message, "Object not found");
}

TEST_F(Loopback, StorageRefusesBadBucketsPathsAndAnonymousWrites) {
  auto& storage = client->storage();
  auto bucket = runTask(storage.upload("no-such-bucket", "a.jpg", "x"));
  ASSERT_FALSE(bucket.ok());
  EXPECT_EQ(bucket.error().message, "Bucket not found");
  auto escape = runTask(storage.upload("tenant-files", "tenants/../../etc/passwd", "x"));
  ASSERT_FALSE(escape.ok());
  EXPECT_EQ(escape.error().status, 400);
  auto anon = harness->makeClient();
  auto refused = runTask(anon->storage().upload("contract-files", "contracts/c1/doc/a.pdf", "x"));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().status, 403);
  // Stopped last, since the checks above need a running backend. The failure is then a network
  // error and not an HTTP answer.
  harness->backend().stop();
  auto offline = runTask(storage.download("property-files", "a.jpg"));
  ASSERT_FALSE(offline.ok());
  EXPECT_TRUE(offline.error().isNetwork());
}

TEST_F(Loopback, AStoredUrlNamesItsObjectAtEitherRouteAndNothingElse) {
  auto& storage = client->storage();
  const std::string base = harness->config().url + "/storage/v1/object/";
  // The URL holds %20 for the space, and objectOfUrl must decode it to give back the path that was
  // uploaded.
  const std::string stored = storage.publicUrl("tenant-files", "tenants/t1/id/front door.jpg");
  const auto object = storage.objectOfUrl(stored);
  ASSERT_TRUE(object);
  EXPECT_EQ(object->bucket, "tenant-files");
  EXPECT_EQ(object->path, "tenants/t1/id/front door.jpg");
  const auto session = storage.objectOfUrl(base + "contract-files/contracts/c1/doc/d.pdf");
  ASSERT_TRUE(session);
  EXPECT_EQ(session->bucket, "contract-files");
  EXPECT_EQ(session->path, "contracts/c1/doc/d.pdf");
  // The sign segment is not part of the bucket, and the query and fragment are cut off the path.
  const auto signed_ = storage.objectOfUrl(base + "sign/tenant-files/tenants/t1/id/a.jpg?token=x#y");
  ASSERT_TRUE(signed_);
  EXPECT_EQ(signed_->bucket, "tenant-files");
  EXPECT_EQ(signed_->path, "tenants/t1/id/a.jpg");
  // In turn: a foreign host, a parent segment, the same segment behind encoded slashes, a bucket
  // without a path, a bucket with an empty path, and a local file path. The third is caught only
  // if the path is judged in its decoded form.
  for (const std::string& other :
       {std::string("https://elsewhere.example/storage/v1/object/public/tenant-files/tenants/t1/id/a.jpg"),
        base + "public/tenant-files/tenants/../x.jpg",
        base + "public/tenant-files/tenants%2F..%2Fx.jpg", base + "public/tenant-files", base + "public/tenant-files/",
        std::string("/home/u/Tenvora/Pictures/Tenant Files/t1/a.jpg")})
    EXPECT_FALSE(storage.objectOfUrl(other)) << other;
}

// Upload bodies as the hosted storage API reads them: raw, or the file part of multipart form data.
#include "tests/tools/local_backend/StandIn.h"

using namespace tenvora;
using namespace tenvora::test;

// Outside an anonymous namespace: the test classes derived from it have linkage.
class StorageUpload : public StandIn {
 protected:
  // Posts through raw with the landlord's own session token and returns the answer unchecked, so a
  // test can expect a refusal as well as a success. The client must be signed in, since the token
  // is dereferenced without a check.
  HttpResponse send(const std::string& method, const std::string& path, const std::string& body,
                    const std::string& contentType, bool upsert = false) {
    HttpHeaders headers{{"Content-Type", contentType}};
    if (upsert) headers.push_back({"x-upsert", "true"});
    return raw(method, "/storage/v1/object/property-files/" + path, body, *client->accessToken(), headers);
  }
  // Reads the stored record from the backend itself, not through the storage API, so the type and
  // cache header are seen as kept. A path that holds nothing gives a null Json.
  Json object(const std::string& path) {
    for (const auto& o : harness->backend().adminObjects())
      if (o["path"] == path) return o;
    return Json();
  }
};

namespace {
// A form as the published JavaScript client sends a Blob: the "cacheControl" field, then the file part.
std::string form(const std::string& boundary, const std::string& file, const std::string& fileType,
                 const std::string& cacheSeconds = "3600") {
  // The first part has a name but no filename, which is what sets a plain field apart from the
  // file part that follows it.
  std::string body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n" +
                     cacheSeconds + "\r\n";
  body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"\"; filename=\"blob\"\r\n";
  // With an empty type the part carries no Content-Type line at all; the "untyped part" case uses
  // this to reach the application/octet-stream default.
  if (!fileType.empty()) body += "Content-Type: " + fileType + "\r\n";
  // The line end before the closing boundary belongs to the delimiter, not to the file. A file
  // that itself ends in a line end, as kAwkwardBytes does, must therefore come back with exactly
  // one of the two.
  return body + "\r\n" + file + "\r\n--" + boundary + "--\r\n";
}

// Bytes that look like the envelope: line ends, dashes, a near boundary and a NUL.
const std::string kAwkwardBytes = std::string("\x89PNG\r\n\x1a\n--\r\n--WebKitFormBoundar\r\n\r\n", 28) +
                                  std::string(1, '\0') + "end\r\n";
}  // namespace

TEST_F(StorageUpload, TheFilePartOfAFormIsTheObject) {
  struct Case {
    std::string name, contentType, body, bytes, type, cache;
  };
  const std::string b = "----WebKitFormBoundaryQ1w2E3r4";
  // The cache value follows from the form field: "60" is stored as max-age=60, while the raw body
  // has no such field and gets no-cache. That raw body opens like a boundary on purpose: the
  // request's content type decides how it is read, not its bytes.
  const Case cases[] = {
      {"published client", "multipart/form-data; boundary=" + b, form(b, kAwkwardBytes, "image/png"), kAwkwardBytes,
       "image/png", "max-age=3600"},
      {"quoted boundary, untyped part", "Multipart/Form-Data; boundary=\"a b:c\"", form("a b:c", "plain", ""), "plain",
       "application/octet-stream", "max-age=3600"},
      {"empty file", "multipart/form-data; charset=utf-8; boundary=x", form("x", "", "text/plain", "60"), "",
       "text/plain", "max-age=60"},
      {"raw body", "image/jpeg", "--x\r\nnot a form", "--x\r\nnot a form", "image/jpeg", "no-cache"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The index comes from pointer distance, so c has to stay a reference into cases. The first
    // case goes to properties/p1/0.bin, the next to 1.bin; separate paths keep a plain POST from
    // being refused as a duplicate.
    const std::string path = "properties/p1/" + std::to_string(&c - cases) + ".bin";
    const HttpResponse up = send("POST", path, c.body, c.contentType);
    ASSERT_EQ(up.status, 200) << up.body;
    auto read = runTask(client->storage().download("property-files", path));
    ASSERT_TRUE(read.ok()) << read.error().toString();
    EXPECT_EQ(read.value(), c.bytes);
    const Json stored = object(path);
    EXPECT_EQ(stored["content_type"], c.type);
    EXPECT_EQ(stored["cache_control"], c.cache);
  }
}

// The steps build on one object: "first" is created, "again" is refused, PUT makes it "second" and
// the upsert makes it "third". Reordering them changes which answer is right.
TEST_F(StorageUpload, FormsReplaceAnObjectByPutOrUpsert) {
  const std::string type = "multipart/form-data; boundary=zz";
  ASSERT_EQ(send("POST", "properties/p1/a.jpg", form("zz", "first", "image/jpeg"), type).status, 200);
  EXPECT_EQ(send("POST", "properties/p1/a.jpg", form("zz", "again", "image/jpeg"), type).status, 400);  // Duplicate
  // PUT replaces without the x-upsert header, and the type of the new file part replaces the old
  // one too.
  ASSERT_EQ(send("PUT", "properties/p1/a.jpg", form("zz", "second", "image/webp"), type).status, 200);
  EXPECT_EQ(object("properties/p1/a.jpg")["data"], "second");
  EXPECT_EQ(object("properties/p1/a.jpg")["content_type"], "image/webp");
  ASSERT_EQ(send("POST", "properties/p1/a.jpg", form("zz", "third", "image/jpeg"), type, true).status, 200);
  EXPECT_EQ(object("properties/p1/a.jpg")["data"], "third");
}

TEST_F(StorageUpload, AFormWithoutAReadableFilePartStoresNothing) {
  // An object is in place beforehand, so a bad form sent over it has something to damage.
  ASSERT_EQ(send("POST", "properties/p1/a.jpg", "kept", "image/jpeg").status, 200);
  const Json before = harness->backend().adminObjects();
  const std::string fieldOnly = "--x\r\nContent-Disposition: form-data; name=\"cacheControl\"\r\n\r\n3600\r\n--x--\r\n";
  const std::pair<std::string, std::string> bad[] = {
      {"multipart/form-data", form("x", "f", "image/png")},                            // no boundary
      {"multipart/form-data; boundary=", form("x", "f", "image/png")},                 // empty boundary
      {"multipart/form-data; boundary=x", fieldOnly},                                   // no file part
      {"multipart/form-data; boundary=x", form("x", "f", "image/png").substr(0, 90)},  // cut short
      {"multipart/form-data; boundary=y", form("x", "f", "image/png")},                 // another boundary
      {"multipart/form-data; boundary=x", ""},
  };
  for (const auto& [type, body] : bad) {
    SCOPED_TRACE(type + " | " + body);
    for (const std::string method : {"POST", "PUT"}) {
      // Upsert is set because a.jpg exists; without it the POST could earn its 400 as a duplicate
      // and hide an accepted body. The path new.jpg is free, so it needs no such header.
      const HttpResponse r = send(method, "properties/p1/a.jpg", body, type, true);
      EXPECT_EQ(r.status, 400) << r.body;
      EXPECT_EQ(send(method, "properties/p1/new.jpg", body, type).status, 400);
    }
  }
  // Comparing the whole listing catches a changed a.jpg as well as a stray new.jpg.
  EXPECT_EQ(harness->backend().adminObjects(), before);
}

TEST_F(StorageUpload, ControlCharactersInAStoredHeaderValueAreRefused) {
  const std::string type = "multipart/form-data; boundary=x";
  // The bad character sits in turn in the file part's type, in the cacheControl field and in the
  // request's own Content-Type for a raw body, since each of them ends up in a stored header
  // value.
  const std::pair<std::string, std::string> bad[] = {
      {type, form("x", "f", "image/jpeg\nX-Injected: yes")},
      {type, form("x", "f", "image/jpeg\x01")},
      {type, form("x", "f", "image/jpeg", "3600\nX-Injected: yes")},
      {"image/jpeg\x7f", "raw"},
  };
  for (const auto& [contentType, body] : bad) {
    SCOPED_TRACE(body);
    const HttpResponse r = send("POST", "properties/p1/a.jpg", body, contentType, true);
    EXPECT_EQ(r.status, 400) << r.body;
    // The message is checked as well as the status, so a 400 given for another reason does not
    // pass.
    EXPECT_NE(r.body.find("control characters"), std::string::npos) << r.body;
  }
  EXPECT_TRUE(harness->backend().adminObjects().empty());
  // The same form with a plain type is accepted at the same path without upsert, which also shows
  // that the refused requests left nothing there.
  ASSERT_EQ(send("POST", "properties/p1/a.jpg", form("x", "f", "image/jpeg"), type).status, 200);
  HttpRequest read;
  read.url = harness->config().url + "/storage/v1/object/public/property-files/properties/p1/a.jpg";
  const HttpResponse shown = runTask(harness->http()->send(read));
  EXPECT_EQ(shown.header("Content-Type").value_or(""), "image/jpeg");
  EXPECT_FALSE(shown.header("X-Injected"));
}

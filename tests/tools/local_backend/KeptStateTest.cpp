// What the stand-in keeps in its data folder: the signing secret (sessions outlive a restart), the demo
// password, made once per folder and kept owner-only, and stored objects from before their uploaders were kept.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "core/data/sqlite/Sqlite.h"
#include "tests/tools/local_backend/StandIn.h"

using namespace tenvora;
using namespace tenvora::test;

// Outside an anonymous namespace: the test classes derived from it have linkage.
class KeptState : public StandIn {
 protected:
  // This stands in for the base class's setup and does not call it, so everything the tests use is
  // set here, in this order: the harness, an account on it, then a client signed in to that
  // account.
  void SetUp() override {
    harness = std::make_unique<local::LocalBackendHarness>(clock, true);
    owner = harness->landlord("owner@example.com");
    client = signIn(owner);
  }
  HttpResponse readProperties(const std::string& bearer) { return raw("GET", "/rest/v1/properties?select=*", {}, bearer); }
};

namespace {
// Compared for equality after the User bits are masked out, so a single group or other bit left on
// a file fails the check.
constexpr auto kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
}  // namespace

TEST_F(KeptState, SessionsOutliveARestartOnTheSamePort) {
  auto written = runTask(client->rest().upsert(RestQuery("properties"), Json::array({property("p1", owner.userId)})));
  ASSERT_TRUE(written.ok()) << written.error().toString();
  // Port and token are both taken before the restart, so that what is checked afterwards was
  // issued by the earlier run.
  const quint16 port = harness->backend().port();
  const std::string token = *client->accessToken();

  harness->restart();

  EXPECT_EQ(harness->backend().port(), port);
  // The old token is tried before the refresh below replaces it. Status 200 shows its signature
  // still holds, and the one row shows that the data came back too.
  const HttpResponse read = readProperties(token);
  ASSERT_EQ(read.status, 200) << read.body;
  EXPECT_EQ(Json::parse(read.body).size(), 1u);
  auto refreshed = runTask(client->refreshSession());
  ASSERT_TRUE(refreshed.ok()) << refreshed.error().toString();
  EXPECT_EQ(readProperties(*client->accessToken()).status, 200);
}

// The refresh token does not depend on the signing secret: once the access token is refused, the
// same session can still trade it for one signed with the new secret.
TEST_F(KeptState, AReplacedSecretRefusesIssuedTokensWhileTheirRefreshGoesOn) {
  const std::string token = *client->accessToken();
  harness->replaceSigningSecret();

  const HttpResponse refused = readProperties(token);
  EXPECT_EQ(refused.status, 401);
  const Json error = Json::parse(refused.body, nullptr, false);
  EXPECT_EQ(error.value("code", ""), "PGRST301");
  EXPECT_EQ(error.value("message", ""), "JWSError JWSInvalidSignature");
  // The auth route refuses the same token in its own way, with 403 and bad_jwt where REST answers
  // 401 and PGRST301.
  const HttpResponse user = raw("GET", "/auth/v1/user", {}, token);
  EXPECT_EQ(user.status, 403);
  EXPECT_NE(user.body.find("bad_jwt"), std::string::npos) << user.body;

  auto refreshed = runTask(client->refreshSession());
  ASSERT_TRUE(refreshed.ok()) << refreshed.error().toString();
  EXPECT_EQ(readProperties(*client->accessToken()).status, 200);
  // The new secret is the kept one.
  harness->restart();
  // No refresh comes between the restart and this read, so the token signed before the restart
  // passes only if the replaced secret was loaded again.
  EXPECT_EQ(readProperties(*client->accessToken()).status, 200);
}

TEST(KeptDemoPassword, IsMadeOncePerFolderKeptOwnerOnlyAndAlwaysSignsIn) {
  QTemporaryDir dir;
  local::LocalBackendOptions options;
  options.dataDir = dir.path();
  options.printMail = false;
  std::string first;
  {
    // The inner block destroys this backend before a second one opens the same folder, so the
    // password can only carry over through what was stored there.
    local::LocalBackend backend(options);
    first = backend.seedDemo().password;
  }
  const QString kept = QDir(dir.path()).filePath(QStringLiteral("demo-password"));
  // Qt reports the current user's rights beside the owner's. A file of mode 0600 read by its owner
  // gives all four bits, and masking ReadUser and WriteUser leaves kOwnerOnly.
  EXPECT_EQ(QFile::permissions(kept) & ~(QFile::ReadUser | QFile::WriteUser), kOwnerOnly);
  EXPECT_EQ(QFile::permissions(QDir(dir.path()).filePath(QStringLiteral("local_backend.db"))) &
                ~(QFile::ReadUser | QFile::WriteUser),
            kOwnerOnly);
  // Widened by hand: the next start narrows it again.
  QFile::setPermissions(kept, kOwnerOnly | QFile::ReadOther | QFile::ReadGroup);

  local::LocalBackend again(options);
  ASSERT_TRUE(again.start());
  const auto demo = again.seedDemo();
  EXPECT_EQ(demo.password, first);
  EXPECT_EQ(QFile::permissions(kept) & ~(QFile::ReadUser | QFile::WriteUser), kOwnerOnly);
  auto c = std::make_shared<BackendClient>(again.config(), std::make_shared<NetworkHttpClient>(), systemClock());
  EXPECT_TRUE(runTask(c->signInWithPassword(demo.email, first)).ok());
  // "Change Password" in the demo: the next start brings the printed one back.
  ASSERT_TRUE(runTask(c->updatePassword("changed-in-the-app")).ok());
  // The returned text alone would not show that the account was reset after the change; the
  // sign-in that follows does.
  EXPECT_EQ(again.seedDemo().password, first);
  EXPECT_TRUE(runTask(c->signInWithPassword(demo.email, first)).ok());
}

// With no data folder set there is nowhere to keep a password, so two seeds of even the same
// backend differ.
TEST(KeptDemoPassword, InMemoryEachSeedMakesANewOne) {
  local::LocalBackendOptions options;
  options.printMail = false;
  local::LocalBackend backend(options);
  EXPECT_NE(backend.seedDemo().password, backend.seedDemo().password);
}

TEST(KeptObjects, AnUnfiledObjectFromBeforeUploadersWereKeptStaysItsLandlordsAlone) {
  QTemporaryDir dir;
  local::LocalBackendOptions options;
  options.dataDir = dir.path();
  options.printMail = false;
  // No tenant t-new is ever created here, so the path leads to no record that could decide who
  // reads the object.
  const std::string scan = "tenants/t-new/id/scan.jpg";
  local::LocalBackend::Account landlord, manager;
  {
    local::LocalBackend backend(options);
    ASSERT_TRUE(backend.start());
    landlord = backend.createAccount("landlord@example.com", "landlord-password");
    manager = backend.createAccount("manager@example.com", "manager-password", "manager", landlord.userId);
    auto as = std::make_shared<BackendClient>(backend.config(), std::make_shared<NetworkHttpClient>(), systemClock());
    ASSERT_TRUE(runTask(as->signInWithPassword(manager.email, manager.password)).ok());
    // The manager uploads it, so once the uploader column is dropped nothing ties the object to
    // that account.
    ASSERT_TRUE(runTask(as->storage().upload("tenant-files", scan, "scan")).ok());
  }
  // The folder as an earlier stand-in left it: objects without their uploader.
  sqlite::Database::open(QDir(dir.path()).filePath(QStringLiteral("local_backend.db")).toStdString())
      ->exec("ALTER TABLE storage_objects DROP COLUMN uploaded_by");

  local::LocalBackend again(options);
  ASSERT_TRUE(again.start());
  const auto client = [&again](const local::LocalBackend::Account& account) {
    auto c = std::make_shared<BackendClient>(again.config(), std::make_shared<NetworkHttpClient>(), systemClock());
    // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
    // return the client.
    EXPECT_TRUE(runTask(c->signInWithPassword(account.email, account.password)).ok());
    return c;
  };
  // A refusal becomes a text of its own, so value() is not called on a failed result and the
  // comparison fails readably.
  const auto bytes = [](const BackendResult<std::string>& read) { return read.ok() ? read.value() : "(refused)"; };
  const auto member = client(manager);
  EXPECT_EQ(bytes(runTask(client(landlord)->storage().download("tenant-files", scan))), "scan");
  EXPECT_FALSE(runTask(member->storage().download("tenant-files", scan)).ok());
  // A new upload beside the old object has its uploader recorded again, so the manager can read
  // this one back while scan.jpg stays refused.
  EXPECT_TRUE(runTask(member->storage().upload("tenant-files", "tenants/t-new/id/again.jpg", "again")).ok());
  EXPECT_EQ(bytes(runTask(member->storage().download("tenant-files", "tenants/t-new/id/again.jpg"))), "again");
}

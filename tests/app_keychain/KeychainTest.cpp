// The keychain store against a real Secret Service. run_with_keyring.sh runs this binary on a private session
// bus: once with an unlocked keyring daemon, once with a locked one, once with a service that never answers.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include "core/platform/SecureStoreChunked.h"
#include "core/platform/SecureStoreKeychain.h"
#include "features/auth/presentation/AuthBloc.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {
constexpr auto kService = "TenvoraKeychainTests";

// The keyring this run of the binary was started with, or a skip for the others.
#define REQUIRE_KEYRING(mode)                                                                   \
  if (qEnvironmentVariable("TENVORA_TEST_KEYRING") != QStringLiteral(mode))                   \
  GTEST_SKIP() << "runs under tests/app_keychain/run_with_keyring.sh with a " mode " keyring"

std::shared_ptr<SecureStore> keychain(std::chrono::milliseconds timeout = kKeychainTimeout) {
  return std::make_shared<ChunkedSecureStore>(
      std::make_shared<KeychainSecureStore>(QString::fromLatin1(kService), timeout));
}

// Claims the Secret Service's name and never answers a call.
class SilentService : public QDBusVirtualObject {
 public:
  bool handleMessage(const QDBusMessage&, const QDBusConnection&) override { return true; }
  QString introspect(const QString&) const override { return {}; }
};
}  // namespace

TEST(KeychainUnlocked, ValuesOfEverySizeGoInAndOutOfTheKeyring) {
  REQUIRE_KEYRING("unlocked");
  auto store = keychain();
  ASSERT_TRUE(test::runTask(store->isKeychainBacked()));
  const std::string longValue(5000, 'x');  // split over several entries
  for (const std::string& value : {std::string("short"), longValue, std::string("ቤት ቁጥር 5")}) {
    ASSERT_TRUE(test::runTask(store->write("k", value)).ok());
    // Another store on the same keyring sees it: it is not held in memory.
    EXPECT_EQ(test::runTask(keychain()->read("k")).value(), value);
  }
  ASSERT_TRUE(test::runTask(store->remove("k")).ok());
  EXPECT_EQ(test::runTask(keychain()->read("k")).value(), std::nullopt);
  EXPECT_TRUE(test::runTask(store->remove("k")).ok());
}

TEST(KeychainUnlocked, ASignedInAppFindsItsSessionAfterARestart) {
  REQUIRE_KEYRING("unlocked");
  test::AppHarness::Options options;
  options.makeSecureStore = [] { return keychain(); };
  test::AppHarness app(options);
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  ASSERT_EQ(app.path(), "/home");

  ASSERT_TRUE(app.restart());  // a new store: what it finds comes from the keyring
  app.passSplash();
  ASSERT_TRUE(app.waitFor([&] { return app.path() == "/home"; }));
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(app.authBloc()->state()));
}

// A locked keyring cannot store without an unlock prompt, and none can show here; a silent one never answers.
// Either way the check ends in time, values live in memory, and the application starts and signs in.
void expectMemoryInTime() {
  constexpr std::chrono::milliseconds kShort{500};
  auto store = keychain(kShort);
  QElapsedTimer elapsed;
  elapsed.start();
  EXPECT_FALSE(test::runTask(store->isKeychainBacked()));
  EXPECT_LT(elapsed.elapsed(), 10 * kShort.count());
  ASSERT_TRUE(test::runTask(store->write("k", "v")).ok());
  EXPECT_EQ(test::runTask(store->read("k")).value(), "v");

  test::AppHarness::Options options;
  options.makeSecureStore = [kShort] { return keychain(kShort); };
  test::AppHarness app(options);
  ASSERT_TRUE(app.start());
  app.passSplash();
  EXPECT_TRUE(app.signInAsLandlord());
}

TEST(KeychainLocked, TheCheckTimesOutToMemory) {
  REQUIRE_KEYRING("locked");
  expectMemoryInTime();
}

TEST(KeychainSilent, TheCheckTimesOutToMemory) {
  REQUIRE_KEYRING("silent");
  auto bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected());
  ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.secrets")));
  SilentService silent;
  ASSERT_TRUE(bus.registerVirtualObject(QStringLiteral("/org/freedesktop/secrets"), &silent,
                                        QDBusConnection::SubPath));
  expectMemoryInTime();
}

/*
 * Checks the dependency container in two layers: first its own rules for lifetimes, parameters,
 * instance names and duplicates, using tiny local types, then the start-up routine that fills it
 * for the application. The start-up tests put in-memory or fake parts into a PlatformServices, run
 * configureDependencies on an empty or prefilled registry, and look at the result and at what can
 * be resolved afterwards. A TempHome is declared before the registry in those tests, so the
 * directory outlives the registry that has the local database open. The registry reports misuse by
 * throwing ServiceRegistryError, while configureDependencies hands a failure back as a result.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "app/registry/ConfigureDependencies.h"
#include "app/registry/ServiceRegistry.h"
#include "core/backend/BackendClient.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/schema/SchemaMigrations.h"
#include "core/platform/Preferences.h"
#include "core/platform/SecureStoreMemory.h"
#include "features/auth/data/AuthRemoteDataSource.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/data/LeaseRemoteDataSource.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/data/PropertyRemoteDataSource.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/sync/presentation/SyncBloc.h"
#include "tests/app_core/FakeHttpClient.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/TempHome.h"

using namespace tenvora;

namespace {
// Base type for the named-instance test: kind() tells which implementation came back when two are
// registered under the same type.
struct Source {
  virtual ~Source() = default;
  virtual std::string kind() const = 0;
};
struct RemoteSource : Source {
  std::string kind() const override { return "remote"; }
};
struct LocalSource : Source {
  std::string kind() const override { return "local"; }
};
// The tag stays empty when the factory got no parameter, so a test can tell a plain lookup from
// one that carried a value.
struct Widget {
  std::optional<std::string> tag;
};
}  // namespace

// Pointer identity separates the lifetimes: both singleton kinds give the same object again, a
// factory gives a new one per lookup.
TEST(ServiceRegistry, EachLifetimeBuildsAsItSays) {
  ServiceRegistry registry;
  // Counts runs of the lazy builder. It must still be 0 after the registration and exactly 1 after
  // two lookups.
  int lazyBuilt = 0;
  auto single = std::make_shared<Widget>();
  registry.registerSingleton<Widget>(single);
  registry.registerLazySingleton<RemoteSource>([&] { ++lazyBuilt; return std::make_shared<RemoteSource>(); });
  registry.registerFactory<LocalSource>([] { return std::make_shared<LocalSource>(); });

  EXPECT_EQ(registry.get<Widget>(), single);
  EXPECT_EQ(lazyBuilt, 0);  // not before the first lookup
  const auto lazy = registry.get<RemoteSource>();
  EXPECT_EQ(registry.get<RemoteSource>(), lazy);
  EXPECT_EQ(lazyBuilt, 1);
  // Both pointers are alive while they are compared, so the second object cannot reuse the address
  // of the first and look equal by chance.
  EXPECT_NE(registry.get<LocalSource>(), registry.get<LocalSource>());
}

TEST(ServiceRegistry, FactoryWithParameterAndAsyncSingleton) {
  ServiceRegistry registry;
  // The factory takes an optional, so one registration serves both lookups: with "KE" the tag is
  // "KE", and through plain get the factory receives nullopt. Asking with an int where a string
  // was registered throws instead of converting.
  registry.registerFactoryParam<Widget, std::string>(
      [](std::optional<std::string> tag) { return std::make_shared<Widget>(Widget{std::move(tag)}); });
  // The extra parentheses keep the comma between the template arguments from being read as a
  // separator of macro arguments.
  EXPECT_EQ((registry.getWithParam<Widget, std::string>(std::string("KE"))->tag), "KE");
  EXPECT_EQ(registry.get<Widget>()->tag, std::nullopt);  // looked up without a parameter
  EXPECT_THROW((registry.getWithParam<Widget, int>(3)), ServiceRegistryError);

  // The builder is a coroutine, so the registration is itself a task and is run to its end before
  // the lookups. After that, get is an ordinary synchronous call that returns one shared object.
  test::runTask(registry.registerSingletonAsync<RemoteSource>(
      []() -> QCoro::Task<std::shared_ptr<RemoteSource>> { co_return std::make_shared<RemoteSource>(); }));
  EXPECT_TRUE(registry.isRegistered<RemoteSource>());
  EXPECT_EQ(registry.get<RemoteSource>(), registry.get<RemoteSource>());
}

// The key is the type together with the name: two named sources do not make an unnamed one
// available, and a name can be taken once per type.
TEST(ServiceRegistry, NamedInstancesAreSeparateAndAMissingNameFailsClearly) {
  ServiceRegistry registry;
  registry.registerSingleton<Source>(std::make_shared<RemoteSource>(), "remote");
  registry.registerSingleton<Source>(std::make_shared<LocalSource>(), "local");
  EXPECT_EQ(registry.get<Source>("remote")->kind(), "remote");
  EXPECT_EQ(registry.get<Source>("local")->kind(), "local");
  EXPECT_FALSE(registry.isRegistered<Source>());
  // The exception is caught by hand because its text matters too: it names the type and, if one
  // was asked for, the instance.
  try {
    (void)registry.get<Source>();
    FAIL() << "a lookup without the instance name must fail";
  } catch (const ServiceRegistryError& e) {
    EXPECT_STREQ(e.what(), "Source is not registered");
  }
  try {
    (void)registry.get<Source>("cloud");
    FAIL();
  } catch (const ServiceRegistryError& e) {
    EXPECT_STREQ(e.what(), "Source (instance \"cloud\") is not registered");
  }
  // A taken name is refused with an exception; the earlier instance is not silently replaced.
  EXPECT_THROW(registry.registerSingleton<Source>(std::make_shared<LocalSource>(), "local"), ServiceRegistryError);
}

namespace {
// Builds the services that start-up receives from outside. The default argument is evaluated anew
// on each call, so callers that pass no store get separate empty ones. A test that passes its own
// store keeps a handle to what start-up reads and clears.
PlatformServices testPlatform(std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>()) {
  // One fake HTTP client is shared: the services carry it and the backend client is built on the
  // same object.
  auto http = std::make_shared<test::FakeHttpClient>();
  return {std::make_shared<InMemoryPreferences>(), http, std::move(store), std::make_shared<test::FakeClock>(),
          std::make_shared<BackendClient>(BackendConfig{"http://127.0.0.1:9", "anon"}, http),
          [](DataRepositoryConfig config) { return DataRepository::create(std::move(config)); }};
}
}  // namespace

TEST(ConfigureDependencies, RegistersWhatExistsInTheFixedOrder) {
  test::TempHome home;
  ServiceRegistry registry;
  const auto platform = testPlatform();
  const auto result = test::runTask(configureDependencies(registry, platform));
  ASSERT_TRUE(result.ok());
  // Only type names are collected, in the order registrations() gives them. Instance names take no
  // part in the comparison, so the entries registered as "remote" are checked separately further
  // down.
  std::vector<std::string> order;
  for (const auto& entry : registry.registrations()) order.push_back(entry.typeName);
  // Two vectors are equal only with the same length and the same element at each position, so a
  // registration that is added, dropped or moved fails here. A new service needs its name inserted
  // at the place where configureDependencies registers it.
  const std::vector<std::string> expected{
      "Preferences", "SecureStore", "DataRepository", "BackendClient", "EventBus", "AuthLocalDataSource",
      "BackendSessionKeeper", "UserSession",
      // accounts
      "SessionConfigService", "AuthRemoteDataSource", "AuthRepository", "AccountRepository", "UserRealtimeListener",
      "AuthBloc",
      // properties
      "PropertyRemoteDataSource", "PropertyRepository", "PropertyBloc", "VisibleProperties", "PropertyLogRepository",
      "GetPropertyLogsUseCase", "AddPropertyLogUseCase", "UpdatePropertyLogUseCase",
      "DeletePropertyLogUseCase", "ResolvePropertyLogUseCase", "ReopenPropertyLogUseCase", "PropertyLogBloc",
      "PropertyLocalQueries", "BreadcrumbHolder", "CatalogueFilterHolder", "Clock",
      // leases and ledger
      "LeaseRemoteDataSource", "LeaseRepository", "LeaseBloc", "LedgerBloc", "ContractDocumentSource",
      // team
      "TeamMembersBloc",
      // profile
      "UserProfileRemoteDataSource", "UserProfileRepository", "UpdateUserProfileUseCase", "UserBloc",
      // ads
      "AdDataSource", "InterstitialAdManager",
      // application version
      "AppVersionRemoteDataSource", "AppVersionRepository", "CheckAppVersionUseCase",
      // access grants
      "AccessGrantRemoteDataSource", "AccessGrantRepository", "GetUserAccessUseCase", "GrantPropertyAccessUseCase",
      "RevokePropertyAccessUseCase", "GetTeamAccessGrantsUseCase", "TeamAccessBloc",
      // settings
      "CountryCurrencyService", "ExchangeRateService", "SettingsLocalDataSource", "ShowcaseFlags", "SettingsRepository",
      "CurrencyDisplayService", "GetSettingsUseCase", "SaveSettingsUseCase", "SettingsBloc",
      // sync
      "SyncRepository", "SyncUseCase", "QuarantineQueueUseCase", "RestoreQueueUseCase", "SyncBloc",
      // rent reminders
      "DbusNotifier", "NotificationService", "ReminderRepositoryImpl", "ReminderControls", "NotificationEventHandler",
      "StartupNotifications", "ReminderRefresh",

      // unit counts
      "TotalCountsLocalSource", "TotalCountsRemoteSource", "TotalCountsSource", "GetTotalAssetCountsUseCase",
      "TotalSummaryBloc", "SummaryCountRemoteSource", "SummaryCountLocalSource", "SummaryCountSource",
      "GetPropertyCountsUseCase", "SummaryBloc"};
  EXPECT_EQ(order, expected);
  // The object handed in is registered itself, not a copy of it.
  EXPECT_EQ(registry.get<Preferences>(), platform.preferences);
  EXPECT_TRUE(registry.isRegistered<AuthRemoteDataSource>("remote"));
  EXPECT_FALSE(registry.get<UserSession>()->user());  // nothing stored: nobody signed in
  // A settings state holder without a parameter has no country code: the Ethiopian defaults.
  auto bloc = registry.get<SettingsBloc>();
  // The pointer comparisons from here on pin the lifetimes. Settings, property log and lease blocs
  // are new for each lookup, while the sync, property and ledger blocs are shared, so whoever
  // looks those up sees the same state.
  EXPECT_NE(bloc, registry.get<SettingsBloc>());
  EXPECT_EQ(bloc->state().settings, Settings{});
  EXPECT_EQ(registry.get<SyncBloc>(), registry.get<SyncBloc>());  // one for the process
  EXPECT_NE(registry.get<PropertyLogBloc>(), registry.get<PropertyLogBloc>());  // one per lookup
  EXPECT_TRUE(registry.isRegistered<PropertyRemoteDataSource>("remote"));
  // The data source exists under its name only, so a lookup that forgets "remote" would throw.
  EXPECT_FALSE(registry.isRegistered<PropertyRemoteDataSource>());
  EXPECT_EQ(registry.get<PropertyBloc>(), registry.get<PropertyBloc>());
  EXPECT_NE(registry.get<LeaseBloc>(), registry.get<LeaseBloc>());
  EXPECT_EQ(registry.get<LedgerBloc>(), registry.get<LedgerBloc>());
  EXPECT_TRUE(registry.isRegistered<LeaseRemoteDataSource>("remote"));
}

// One slot is filled beforehand so that start-up's own registration of Preferences collides. The
// registry throws on a duplicate, yet the caller gets an ordinary failed result with the same
// text, so it has one way of handling errors.
TEST(ConfigureDependencies, AStepThatFailsEndsItWithThatError) {
  test::TempHome home;
  ServiceRegistry registry;
  registry.registerSingleton<Preferences>(std::make_shared<InMemoryPreferences>());  // already filled
  const auto result = test::runTask(configureDependencies(registry, testPlatform()));
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.failure().message, "Preferences is already registered");
}

// Runs start-up twice over one secure store with a new registry each time, as two launches on the
// same device would.
TEST(ConfigureDependencies, AStoredUserIsSignedInAndAnUnreadableOneMeansSignedOut) {
  test::TempHome home;
  auto store = std::make_shared<MemorySecureStore>();
  UserModel user;
  user.userId = "u-1";
  user.firstName = "Abebe";
  // Stored before configureDependencies runs, because the session is restored during it: the user
  // is present as soon as the task ends.
  ASSERT_TRUE(test::runTask(store->write("user_data", user.toJsonText())).ok());
  ServiceRegistry signedIn;
  ASSERT_TRUE(test::runTask(configureDependencies(signedIn, testPlatform(store))).ok());
  ASSERT_TRUE(signedIn.get<UserSession>()->user());
  EXPECT_EQ(signedIn.get<UserSession>()->user()->userId, "u-1");
  EXPECT_EQ(signedIn.get<DataRepository>()->currentUserId(), "u-1");  // the queue's owner is the session's user

  // Replaces the good record with text that cannot be parsed and puts a token next to it. The
  // token shows that the clean-up removes more than the bad record, so no access token is left
  // without a user.
  ASSERT_TRUE(test::runTask(store->write("user_data", "{not json")).ok());
  ASSERT_TRUE(test::runTask(store->write("access_token", "t")).ok());
  ServiceRegistry unreadable;
  ASSERT_TRUE(test::runTask(configureDependencies(unreadable, testPlatform(store))).ok());  // start-up goes on
  EXPECT_FALSE(unreadable.get<UserSession>()->user());
  EXPECT_EQ(store->entries().count("user_data"), 0u);  // cleared
  EXPECT_EQ(store->entries().count("access_token"), 0u);
}

// Makes three starts against files on disk: the first two share one home, the third has its own
// with a damaged file in it.
TEST(ConfigureDependencies, AMissingLocalDatabaseIsMadeWholeAndOneThatIsNotADatabaseStopsStartUpUntouched) {
  test::TempHome home;
  {
    // The inner block destroys this registry before the next start opens the same files.
    ServiceRegistry fresh;
    ASSERT_TRUE(test::runTask(configureDependencies(fresh, testPlatform())).ok());
    auto& db = fresh.get<DataRepository>()->database();
    const auto versions = db.queryOne("SELECT COUNT(*) AS n FROM local.MigrationVersions");
    ASSERT_TRUE(versions);
    // Comparing with the size of the migration list, not a fixed number, keeps this valid when a
    // migration is added.
    EXPECT_EQ(versions->integer("n"), std::int64_t(schemaMigrations().size()));
    // The two lookups go to different schemas: an unqualified sqlite_master lists the main
    // database, local.sqlite_master the one attached as local. HttpJobs must be in the first and
    // QueueWriteMark in the second.
    EXPECT_TRUE(db.queryOne("SELECT 1 FROM sqlite_master WHERE name = 'HttpJobs'"));
    EXPECT_TRUE(db.queryOne("SELECT 1 FROM local.sqlite_master WHERE name = 'QueueWriteMark'"));
  }
  {
    ServiceRegistry again;  // the next start finds every migration recorded and runs none
    ASSERT_TRUE(test::runTask(configureDependencies(again, testPlatform())).ok());
    const auto versions = again.get<DataRepository>()->database().queryOne("SELECT COUNT(*) AS n FROM local.MigrationVersions");
    ASSERT_TRUE(versions);
    // Still one row per migration after the second start, so none was recorded twice.
    EXPECT_EQ(versions->integer("n"), std::int64_t(schemaMigrations().size()));
  }

  // Start-up is expected to look for its files in this newer home, although the first one is still
  // in scope.
  test::TempHome broken;
  const QString path = QDir(broken.path()).filePath(DataRepository::kLocalFileName);
  // The content must not be empty, because SQLite takes an empty file for a new database. 4096
  // bytes of 'x' lack the header that a SQLite file begins with, so opening it as a database
  // fails.
  const QByteArray garbage(4096, 'x');
  {
    // The block closes the file, which flushes the bytes to disk before start-up opens it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(garbage);
  }
  ServiceRegistry registry;
  const auto result = test::runTask(configureDependencies(registry, testPlatform()));
  ASSERT_FALSE(result.ok());
  // Only the presence of a message is required, so the test does not depend on its wording.
  EXPECT_FALSE(result.failure().message.empty());
  // The failed step leaves nothing under its type, so no later lookup can get a repository without
  // a usable database.
  EXPECT_FALSE(registry.isRegistered<DataRepository>());
  // Reading the bytes back shows that start-up neither repaired, replaced nor truncated the file.
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), garbage);  // the landlord's file is not overwritten
}

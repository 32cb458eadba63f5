/*
 * Checks what becomes of a signed-in session and of changes not yet uploaded when the backend
 * restarts, refuses a token or cannot renew it. SignedInWithQueue brings the app to "/home" with a
 * unit in the queue; a test then stops the backend or plants faults, runs a backup, and looks at
 * the session, the expiry dialog and the queue. The outcome hangs on two answers: the one to the
 * data request and, if that is a 401, the one to the token refresh. The last test instead counts
 * reminders and realtime channels after a sign-in followed by a refresh.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "app/guards/SessionExpiryGuard.h"
#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "app/root/RootApp.h"
#include "core/backend/BackendClient.h"
#include "core/backend/realtime/RealtimeClient.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/foundation/Uuid.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/text/TextView.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/reminders/notifications/NotificationService.h"
#include "features/reminders/notifications/Notifier.h"
#include "features/sync/presentation/SyncBloc.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/StandInRepository.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

constexpr const char* kTokenRefused =
    R"({"code":"PGRST301","message":"JWSError JWSInvalidSignature","details":null,"hint":null})";
// Sent with status 400, this is a clear verdict that the refresh token is no good. The 503 used in
// a later test gives no verdict, and the app must treat the two differently.
constexpr const char* kRefreshRefused =
    R"({"code":400,"error_code":"invalid_grant","msg":"Invalid Refresh Token: Refresh Token Not Found"})";

// Reports each reminder as shown without putting anything on the desktop, so the real
// NotificationService can run in a test.
class QuietNotifier final : public Notifier {
 public:
  bool show(std::int32_t, const QString&, const QString&, const std::optional<QString>&) override { return true; }
  void close(std::int32_t) override {}
};

// A signed-in landlord on "/home" with one unit written here and queued.
struct SignedInWithQueue {
  test::AppHarness app;
  // A fresh id for each fixture, so finding it on the backend proves that this very record was
  // uploaded.
  std::string unit = newUuid();
  SignedInWithQueue() {
    // GoogleTest's ASSERT macros return from the enclosing function and cannot be used in a
    // constructor, hence EXPECT here.
    EXPECT_TRUE(app.start());
    app.passSplash();
    EXPECT_TRUE(app.signInAsLandlord());
    test::saveRecord(*repo(), test::sampleProperty(app.landlord().userId, unit));
  }
  std::shared_ptr<DataRepository> repo() { return app.registry().get<DataRepository>(); }
  std::shared_ptr<BackendClient> client() { return app.registry().get<BackendClient>(); }
  std::size_t queued() { return repo()->queue().queueRows().size(); }
  void fault(const std::string& path, int status, const char* body) {
    app.backend().failNext(path, local::FaultRule::Action::respond, -1, status, body);
  }
  SyncState backup() {
    auto bloc = app.providers().get<SyncBloc>();
    bloc->add(SyncRequested{});
    // Either ending stops the wait, so a failed backup is returned to the caller like a successful
    // one and the test decides which it wanted.
    EXPECT_TRUE(app.waitFor([&] {
      return std::holds_alternative<SyncSucceeded>(bloc->state()) || std::holds_alternative<SyncFailed>(bloc->state());
    }, 20000));
    return bloc->state();
  }
  // Null while no dialog is open, since qobject_cast passes a null pointer through. The tests use
  // this to check that the user was not disturbed.
  AppDialog* expiryDialog() { return qobject_cast<AppDialog*>(app.root().expiryGuard()->dialog()); }
};

}  // namespace

TEST(SessionRecovery, AfterTheStandInComesBackEveryKindOfCallWorksWithoutASignIn) {
  SignedInWithQueue s;
  const std::string before = s.client()->currentSession()->accessToken;
  s.app.backend().backend().stop();
  ASSERT_TRUE(s.app.backend().backend().start());
  s.client()->realtime().reconnectNow();  // instead of waiting out the reconnection pause

  EXPECT_TRUE(std::holds_alternative<SyncSucceeded>(s.backup()));
  EXPECT_EQ(s.queued(), 0u);
  EXPECT_TRUE(test::backendIds(s.app.backend(), "properties").count(s.unit));
  EXPECT_TRUE(test::runTask(s.client()->rest().rpc("get_refresh_config", Json::object(), ReadShape::singleObject)).ok());
  auto function = test::runTask(s.client()->invokeFunction("change-email", Json::object()));
  ASSERT_TRUE(function.ok());
  // Whether the function likes the empty body does not matter here; anything but 401 shows that
  // the token was accepted.
  EXPECT_NE(function.value().status, 401);
  EXPECT_TRUE(test::runTask(s.client()->storage().upload("property-files", "properties/" + s.unit + "/a.jpg", "jpeg")).ok());
  // The restart dropped the old connection, so the channel has to be joined again, and exactly
  // once.
  EXPECT_TRUE(s.app.waitFor([&] { return s.app.backend().backend().realtimeChannelCount() == 1; }, 15000));
  // An unchanged access token shows that the calls went through on the old session, with no
  // renewal in between.
  EXPECT_EQ(s.client()->currentSession()->accessToken, before);
  EXPECT_EQ(s.app.path(), "/home");
}

TEST(SessionRecovery, ATokenTheBackendRefusesIsRenewedOnceAndTheBackupGoesThrough) {
  SignedInWithQueue s;
  const std::string refreshBefore = s.client()->currentSession()->refreshToken;
  // As after a key rotation: the kept token is refused once, the refresh token still works.
  s.app.backend().failNext("/rest/v1/tenants", local::FaultRule::Action::respond, 1, 401, kTokenRefused);
  EXPECT_TRUE(std::holds_alternative<SyncSucceeded>(s.backup()));
  EXPECT_EQ(s.queued(), 0u);
  // A different refresh token proves that the session was really renewed and that the request was
  // not just sent again.
  EXPECT_NE(s.client()->currentSession()->refreshToken, refreshBefore);
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(s.app.authBloc()->state()));
  EXPECT_EQ(s.expiryDialog(), nullptr);
}

TEST(SessionRecovery, ARefusedRefreshShowsTheDialogThenTheLoginAndKeepsTheQueueForTheSameUser) {
  SignedInWithQueue s;
  const std::size_t queued = s.queued();
  // Without at least one queued row, the later comparisons with this count would prove nothing.
  ASSERT_GT(queued, 0u);
  s.fault("/rest/v1/tenants", 401, kTokenRefused);
  // Both faults are needed: the 401 makes the client try a refresh, and the refusal of that
  // refresh is what ends the session.
  s.fault("/auth/v1/token", 400, kRefreshRefused);

  const SyncState failed = s.backup();
  ASSERT_TRUE(std::holds_alternative<SyncFailed>(failed));
  EXPECT_EQ(std::get<SyncFailed>(failed).kind, SyncOutcome::sessionRefused);
  ASSERT_TRUE(s.app.waitFor([&] { return s.expiryDialog() != nullptr; }));
  EXPECT_EQ(s.expiryDialog()->messageView()->text(), "Your session has expired. Please log in again.");
  // The session watch and the realtime channel end while the dialog is still open, before the user
  // has pressed anything.
  EXPECT_FALSE(s.app.authBloc()->sessionWatchRunning());
  EXPECT_TRUE(s.app.waitFor([&] { return s.app.backend().backend().realtimeChannelCount() == 0; }));
  EXPECT_EQ(s.queued(), queued);

  QTest::mouseClick(s.expiryDialog()->actionButtons()[0], Qt::LeftButton);
  ASSERT_TRUE(s.app.waitFor([&] { return s.app.path() == "/login"; }));
  // Reaching the login page must not empty the queue, for the rows exist nowhere but on this
  // device.
  EXPECT_EQ(s.queued(), queued);

  // The faults have to go before the new sign-in, or the token and tenants requests would go on
  // being refused.
  s.app.backend().backend().clearFaults();
  ASSERT_TRUE(s.app.signInAsLandlord());
  // The same user has come back, so the rows are kept and the next backup can send them.
  EXPECT_EQ(s.queued(), queued);
  EXPECT_TRUE(std::holds_alternative<SyncSucceeded>(s.backup()));
  EXPECT_EQ(s.queued(), 0u);
  EXPECT_TRUE(test::backendIds(s.app.backend(), "properties").count(s.unit));
}

TEST(SessionRecovery, ARefreshThatCannotReachTheAuthServiceChangesNothing) {
  SignedInWithQueue s;
  const std::size_t queued = s.queued();
  s.fault("/rest/v1/tenants", 401, kTokenRefused);
  s.fault("/auth/v1/token", 503, R"({"message":"unavailable"})");
  (void)s.backup();
  // Gives a late sign-out or dialog time to appear before the checks that neither came.
  test::drainEvents();
  EXPECT_TRUE(s.client()->currentSession().has_value());
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(s.app.authBloc()->state()));
  EXPECT_EQ(s.expiryDialog(), nullptr);
  EXPECT_EQ(s.queued(), queued);
}

TEST(SessionRecovery, SignInAndRefreshRegisterOneReminderPairAndOneChannel) {
  auto notifier = std::make_shared<QuietNotifier>();
  // The notifier has to be registered before start(), so that the service finds this one when it
  // is created.
  test::AppHarness app({.beforeStart = [&](ServiceRegistry& r) { r.registerSingleton<Notifier>(notifier); }});
  app.clock().set(DateTime::local(2026, 1, 15, 8, 0));
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  auto service = app.registry().get<NotificationService>();
  ASSERT_TRUE(service && service->initialize());

  // One contract overdue since 2025-12-15 (one month paid from 2025-11-15).
  auto repo = app.registry().get<DataRepository>();
  const std::string owner = app.landlord().userId;
  // The records are linked by id and written parents first: contract c1 names r1 and t1, agreement
  // a1 names c1, and payment p1 names a1.
  Property room = test::sampleProperty(owner, "r1");
  room.propertyType = PropertyType::room;
  ASSERT_TRUE(repo->upsertLocalOnly(room).ok());
  Tenant t = test::sampleTenant(owner, "t1");
  t.propertyId = "r1";
  ASSERT_TRUE(repo->upsertLocalOnly(t).ok());
  Contract c;
  c.contractId = "c1";
  c.userId = owner;
  c.tenantId = "t1";
  c.propertyId = "r1";
  c.propertyType = PropertyType::room;
  c.contractStartDate = DateTime::local(2025, 11, 15);
  c.contractEndDate = DateTime::local(2026, 11, 15);
  ASSERT_TRUE(repo->upsertLocalOnly(c).ok());
  Agreement a;
  a.agreementId = "a1";
  a.contractId = "c1";
  a.paymentCycle = 1;
  a.rentPrice = 5000;
  a.userId = owner;
  a.propertyId = "r1";
  ASSERT_TRUE(repo->upsertLocalOnly(a).ok());
  Payment p;
  p.paymentId = "p1";
  p.agreementId = "a1";
  p.actualPayedDate = DateTime::local(2025, 11, 15);
  // The 5000 paid equals the rent for one cycle, so the first month is settled and the second, due
  // on 15 December, is the one left open.
  p.paidForCycle = 1;
  p.paidAmount = 5000;
  p.userId = owner;
  p.propertyId = "r1";
  ASSERT_TRUE(repo->upsertLocalOnly(p).ok());
  // The rows went straight into the repository, so the service is told here that lease data has
  // changed.
  DataChangeNotifier::instance().notify(DataType::lease);
  ASSERT_TRUE(app.waitFor([&] { return service->pending().size() == 2; }));

  // The clock stays: the 09:00 reminder must stay ahead of it to be counted.
  app.authBloc()->add(SessionRefreshRequested{});
  ASSERT_TRUE(app.waitFor([&] { return app.backend().backend().realtimeChannelCount() == 1; }, 15000));
  test::drainEvents();
  // Still two: a count of four would mean that the refresh had added a pair to the old one and not
  // replaced it.
  ASSERT_TRUE(app.waitFor([&] { return service->pending().size() == 2; }));
  EXPECT_EQ(service->pending().size(), 2u);
  EXPECT_EQ(app.backend().backend().realtimeChannelCount(), 1);
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(app.authBloc()->state()));
}

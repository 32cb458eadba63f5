/*
 * Follows one rent reminder through a running app, with a settable clock and a notifier that
 * records its calls. Stored rows and a lease change fill the service's pending list, a later time
 * and fireDue bring the reminder to the notifier, and a logout empties the list and closes what
 * was shown. ReminderControls then schedules and cancels again. The steps share one app, so each
 * builds on the state the one before it left.
 */
#include "app/lifecycle/StartupNotifications.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/foundation/EventBus.h"
#include "features/auth/domain/AuthEvents.h"
#include "features/reminders/notifications/NotificationService.h"
#include "features/reminders/notifications/Notifier.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "tests/features/reminders_ui/ReminderAppFixture.h"
#include "tests/support/FakeClock.h"

using namespace tenvora;

namespace {

// Title and body are stored as one string, so a single contains() finds a name in either of them.
class RecordingNotifier final : public Notifier {
 public:
  bool show(std::int32_t id, const QString& title, const QString& body, const std::optional<QString>&) override {
    shown.push_back({id, title + " | " + body});
    return true;
  }
  void close(std::int32_t id) override { closed.push_back(id); }
  std::vector<std::pair<std::int32_t, QString>> shown;
  std::vector<std::int32_t> closed;
};

TEST(ReminderNotificationsApp, ChangesRescheduleTheClockShowsLogoutCancelsAndTheSwitchControlsThem) {
  auto notifier = std::make_shared<RecordingNotifier>();
  // The test keeps its own pointer to the notifier it registers, so it can read the recorded calls
  // later.
  test::AppHarness app({.beforeStart = [&](ServiceRegistry& r) { r.registerSingleton<Notifier>(notifier); }});
  app.clock().set(DateTime::local(2026, 1, 15, 8, 0));
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  ASSERT_TRUE(app.registry().isRegistered<StartupNotifications>());
  auto service = app.registry().get<NotificationService>();
  ASSERT_TRUE(service && service->initialize());

  // The seeded leases arrive as a lease change: the reminders are made again.
  {
    auto repo = app.registry().get<DataRepository>();
    const std::string owner = app.landlord().userId;
    Property room;
    room.propertyId = "r1";
    room.userId = owner;
    room.propertyName = "R1";
    room.propertyType = PropertyType::room;
    ASSERT_TRUE(repo->upsertLocalOnly(room).ok());
    Tenant t;
    t.tenantId = "t1";
    t.userId = owner;
    t.tenantFirstName = "Abebe";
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
    // Two cycles at 5000 make 10000 and carry the rent from 15 November to 15 January, the day the
    // clock stands at, so the next rent is due that day.
    p.paidForCycle = 2;
    p.paidAmount = 10000;
    p.userId = owner;
    p.propertyId = "r1";
    ASSERT_TRUE(repo->upsertLocalOnly(p).ok());
  }
  // Sent after the last row, so the reminders are made with property, tenant, contract, agreement
  // and payment all in place.
  DataChangeNotifier::instance().notify(DataType::lease);
  ASSERT_TRUE(app.waitFor([&] { return !service->pending().empty(); }));
  EXPECT_TRUE(notifier->shown.empty());  // due today at 09:00, not yet

  app.clock().set(DateTime::local(2026, 1, 15, 9, 0));
  service->fireDue();
  ASSERT_FALSE(notifier->shown.empty());
  EXPECT_TRUE(notifier->shown[0].second.contains("Abebe")) << notifier->shown[0].second.toStdString();

  app.registry().get<EventBus>()->publishNew<UserLoggedOutEvent>(app.clock().now());
  ASSERT_TRUE(app.waitFor([&] { return !notifier->closed.empty(); }));
  EXPECT_TRUE(service->pending().empty());

  // The settings switch: on schedules, off cancels.
  auto controls = app.registry().get<ReminderControls>();
  // The list was just found empty, so what is pending after schedule() does not stem from the
  // earlier lease change.
  app.clock().set(DateTime::local(2026, 1, 16, 7, 0));
  test::runTask(controls->schedule());
  EXPECT_FALSE(service->pending().empty());
  test::runTask(controls->cancel());
  EXPECT_TRUE(service->pending().empty());
}

}  // namespace

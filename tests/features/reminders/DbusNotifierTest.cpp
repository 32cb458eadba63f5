/*
 * Runs the desktop notifier against a message bus started for each test, with a fake notification
 * service on it or with none. A shown notification travels over the bus to the fake, which records
 * it and answers with an id; a tap goes back as a signal carrying that id. Service and notifier
 * live in one thread on separate connections, so the event loop has to turn between a call and its
 * check. Tests are skipped where the bus daemon is not installed.
 */
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "features/reminders/notifications/DbusNotifier.h"
#include "features/reminders/notifications/NotificationService.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

using namespace tenvora;

namespace {

// A bus of the test's own, so nothing reaches the desktop's notifications.
class PrivateBus {
 public:
  // Each early return leaves the address empty, which ok() reports; the caller must check it
  // before connecting.
  PrivateBus() {
    const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
    if (daemon.isEmpty()) return;
    // The daemon prints its address on standard output, where the loop below reads it. Without
    // forking it stays this object's child process, so the destructor can stop it.
    process_.start(daemon, {"--session", "--nofork", "--nopidfile", "--print-address"});
    if (!process_.waitForStarted(5000)) return;
    while (address_.isEmpty() && process_.waitForReadyRead(5000)) address_ = QString::fromUtf8(process_.readLine()).trimmed();
  }
  // Qt keeps connections by name for the whole process, so the names are released first, while the
  // bus is still running, and the daemon is stopped after that.
  ~PrivateBus() {
    for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
    process_.terminate();
    process_.waitForFinished(3000);
  }
  bool ok() const { return !address_.isEmpty(); }
  QDBusConnection connect(const QString& name) {
    // Remembered for the destructor, which has to disconnect by name.
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
  }

 private:
  QProcess process_;
  QString address_;
  QStringList names_;
};

// The desktop's notification service as the tests need it.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  explicit FakeNotifications(QDBusConnection connection, QStringList caps) : connection_(connection), caps_(caps) {}
  struct Shown {
    uint replaces;
    QString summary, body;
    QStringList actions;
  };
  std::vector<Shown> shown;
  std::vector<uint> closed;

  // Sends what a desktop sends when the notification body is clicked: the service's id and the
  // action key "default", in that order.
  void tap(uint id) {
    QDBusMessage signal = QDBusMessage::createSignal("/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                                     "ActionInvoked");
    signal << id << QStringLiteral("default");
    connection_.send(signal);
  }

 public Q_SLOTS:
  QStringList GetCapabilities() { return caps_; }
  // Qt derives the D-Bus signature from these parameter types and their order, so the unused ones
  // have to stay or the notifier's call would no longer match.
  uint Notify(const QString&, uint replaces, const QString&, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap&, int) {
    shown.push_back({replaces, summary, body, actions});
    // A replaced notification keeps its id. A new one gets 100 plus the count after it was added,
    // so the first is 101.
    return replaces ? replaces : uint(100 + shown.size());
  }
  void CloseNotification(uint id) { closed.push_back(id); }

 private:
  QDBusConnection connection_;
  QStringList caps_;
};

TEST(DbusNotifier, ShowsClosesAndHandsATapToTheHandler) {
  PrivateBus bus;
  if (!bus.ok()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup adds it)";
  QDBusConnection serviceSide = bus.connect("fake-service");
  FakeNotifications service(serviceSide, {"body", "body-markup", "actions"});
  // The object is exported before the service name is claimed, so whoever sees the name also finds
  // the object behind it.
  ASSERT_TRUE(serviceSide.registerObject("/org/freedesktop/Notifications", &service, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(serviceSide.registerService("org.freedesktop.Notifications"));

  DbusNotifier notifier(bus.connect("app-side"));
  std::vector<QString> lines;
  notifier.onTap = [&](const std::optional<QString>& payload) {
    handleNotificationTap(payload, [&](const QString& line) { lines.push_back(line); });
  };
  ASSERT_TRUE(notifier.show(7, "Rent due", "Abebe <R1> & co", QStringLiteral("{\"type\":\"rent\",\"viewType\":\"dueToday\"}")));
  ASSERT_TRUE(test::waitUntil([&] { return service.shown.size() == 1; }));
  EXPECT_EQ(service.shown[0].summary, "Rent due");
  EXPECT_EQ(service.shown[0].body, "Abebe &lt;R1&gt; &amp; co");  // the service reads markup
  EXPECT_TRUE(service.shown[0].actions.contains("default"));
  // Gives the reply with id 101 time to reach the notifier, which needs it to match the tap that
  // follows.
  test::drainEvents();

  service.tap(101);
  ASSERT_TRUE(test::waitUntil([&] { return !lines.empty(); }));
  const std::size_t afterTap = lines.size();
  EXPECT_TRUE(lines.front().contains("dueToday")) << lines.front().toStdString();
  // A foreign id must produce no line. There is no event to wait for, so the loop is drained and
  // the count compared.
  service.tap(555);  // not ours
  test::drainEvents();
  EXPECT_EQ(lines.size(), afterTap);

  // Shown again under the same id: the service replaces its own.
  ASSERT_TRUE(notifier.show(7, "Rent due", "again", std::nullopt));
  ASSERT_TRUE(test::waitUntil([&] { return service.shown.size() == 2; }));
  // The app's id 7 was mapped to the service's 101 by the first show, and the second show passes
  // that on as the one to replace.
  EXPECT_EQ(service.shown[1].replaces, 101u);
  test::drainEvents();
  // Callers close by their own id; the service must receive 101, not 7.
  notifier.close(7);
  ASSERT_TRUE(test::waitUntil([&] { return service.closed.size() == 1; }));
  EXPECT_EQ(service.closed[0], 101u);
}

TEST(DbusNotifier, NoServiceAnswersFalseAndTheInAppRemindersPrintItOnce) {
  PrivateBus bus;
  if (!bus.ok()) GTEST_SKIP() << "dbus-daemon is not installed (scripts/setup adds it)";
  auto notifier = std::make_shared<DbusNotifier>(bus.connect("lonely"));
  // The bus runs but nobody owns the notification name, so show reports failure through its
  // result.
  EXPECT_FALSE(notifier->show(1, "t", "b", std::nullopt));

  // The clock starts an hour before both reminders are due, so scheduling accepts them and nothing
  // fires until it is moved to nine.
  auto clock = std::make_shared<test::FakeClock>(DateTime::local(2026, 1, 15, 8, 0));
  std::vector<QString> lines;
  NotificationService service(notifier, clock, [&](const QString& line) { lines.push_back(line); });
  ASSERT_TRUE(service.initialize());
  EXPECT_TRUE(service.scheduleReminder(1, "a", "b", DateTime::local(2026, 1, 15, 9, 0), "dueToday"));
  EXPECT_TRUE(service.scheduleReminder(2, "a", "b", DateTime::local(2026, 1, 15, 9, 0), "dueToday"));
  // Lines written during setup and scheduling are left out of the count below.
  const std::size_t before = lines.size();
  clock->set(DateTime::local(2026, 1, 15, 9, 0));
  service.fireDue();
  std::size_t failures = 0;
  for (std::size_t i = before; i < lines.size(); ++i) failures += lines[i].contains("No notification service answered") ? 1 : 0;
  // Two reminders fail at the same moment, but the missing service is worth one line, not two.
  EXPECT_EQ(failures, 1u);
}

}  // namespace

#include "DbusNotifierTest.moc"

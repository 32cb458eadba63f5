/*
 * Connects rent reminders to the rest of the application. A notifier sits under the notification
 * service, which the reminder repository is built on, together with callbacks that fetch ledger
 * data and the notification setting. That one repository is then driven from several sides: the
 * settings controls, the account-event handler, the start-up steps, and ReminderRefresh for data
 * changes and midnight.
 */
#include "app/reminders/NotificationsModule.h"

#include <QObject>
#include <QTimer>

#include "app/lifecycle/StartupNotifications.h"
#include "app/registry/ServiceRegistry.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/foundation/EventBus.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/domain/LeaseRepository.h"
#include "features/reminders/notifications/DbusNotifier.h"
#include "features/reminders/notifications/NotificationEventHandler.h"
#include "features/reminders/notifications/NotificationService.h"
#include "features/reminders/notifications/RentReminders.h"
#include "features/settings/domain/SettingsRepository.h"
#include "features/settings/presentation/SettingsBloc.h"

namespace tenvora {

// Schedules again when the leases or tenants change and once the local day has turned.
class ReminderRefresh : public QObject {
 public:
  // Subscribes and starts the midnight timer right away, so no separate start call is needed; the
  // timer fires only while the thread runs an event loop.
  ReminderRefresh(std::shared_ptr<ReminderRepositoryImpl> repository, std::shared_ptr<UserSession> session,
                  std::shared_ptr<Clock> clock)
      : repository_(std::move(repository)), session_(std::move(session)), clock_(std::move(clock)) {
    // A payments-only change reschedules just the contracts it names, whatever its type. Otherwise
    // a lease or tenant change renews the whole schedule and other types are ignored.
    changes_ = DataChangeNotifier::instance().changes([this](const DataChange& change) {
      if (change.paymentsOnly) rescheduleContracts(change.ids);
      else if (change.type == DataType::lease || change.type == DataType::tenant) reschedule();
    });
    // Single shot, because the wait is worked out anew after each firing.
    midnight_.setSingleShot(true);
    QObject::connect(&midnight_, &QTimer::timeout, this, [this] {
      reschedule();
      armMidnight();
    });
    armMidnight();
  }

 private:
  // Does nothing while the session has no user.
  void reschedule() {
    if (!session_ || !session_->user()) return;
    // Started without waiting, and its result is dropped. The repository travels as a parameter,
    // so the coroutine frame owns a share of it and neither this object nor the lambda has to
    // outlive the run.
    [](std::shared_ptr<ReminderRepositoryImpl> repository) -> QCoro::Task<> {
      (void)co_await repository->scheduleReminders(false);
    }(repository_);
  }
  void rescheduleContracts(ChangedIds ids) {
    if (!session_ || !session_->user()) return;
    [](std::shared_ptr<ReminderRepositoryImpl> repository, ChangedIds ids) -> QCoro::Task<> {
      (void)co_await repository->rescheduleContracts(std::move(ids));
    }(repository_, std::move(ids));
  }
  // Aims at the next local midnight: at 18:00 on an ordinary day the wait is 21,600,000 ms. At
  // 23:59:59.500 the 500 ms left are raised to 1000, which also keeps the timer from firing in
  // quick succession. The upper bound, a day and a minute, is 86,460,000 ms and fits the timer's
  // int.
  void armMidnight() {
    const DateTime now = clock_->now();
    const DateTime next = DateTime::local(now.year(), now.month(), now.day()).addDays(1);
    const std::int64_t wait = std::max<std::int64_t>(1000, next.millisecondsSinceEpoch() - now.millisecondsSinceEpoch());
    midnight_.start(static_cast<int>(std::min<std::int64_t>(wait, 24LL * 3600 * 1000 + 60000)));
  }

  std::shared_ptr<ReminderRepositoryImpl> repository_;
  std::shared_ptr<UserSession> session_;
  std::shared_ptr<Clock> clock_;
  Subscription changes_;
  QTimer midnight_;
};

// EventBus and UserSession must be registered by now, as both are looked up here; the lease and
// settings repositories are looked up when the callbacks run.
void registerNotificationsModule(ServiceRegistry& registry, std::shared_ptr<Clock> clock) {
  ServiceRegistry* r = &registry;
  const ConsoleLine console = stdoutConsole();
  // Tests put a notifier of their own in the registry; the application speaks to the session bus.
  std::shared_ptr<Notifier> notifier;
  if (registry.isRegistered<Notifier>()) {
    notifier = registry.get<Notifier>();
  } else {
    auto desktop = std::make_shared<DbusNotifier>();
    registry.registerSingleton<DbusNotifier>(desktop);
    notifier = desktop;
  }
  // Set on either notifier, replacing a tap handler it already had.
  notifier->onTap = [console](const std::optional<QString>& payload) { handleNotificationTap(payload, console); };
  auto service = std::make_shared<NotificationService>(notifier, clock, console);
  registry.registerSingleton<NotificationService>(service);
  // The callbacks supply, in order, the whole ledger, the notification setting and, last, only the
  // ledger rows for given keys.
  auto repository = std::make_shared<ReminderRepositoryImpl>(
      service,
      [r]() -> QCoro::Task<Result<LedgerData>> {
        auto leases = r->get<LeaseRepository>();
        if (!leases) co_return Failure::cache("no lease repository");
        co_return co_await leases->getLedgerData(std::nullopt);
      },
      [r]() -> Result<bool> {
        auto settings = r->get<SettingsRepository>();
        if (!settings) return Failure::cache("no settings");
        const Result<Settings> read = settings->getSettings();
        // A read error is passed on instead of being taken as notifications switched off.
        if (!read) return read.failure();
        return read.value().notificationsEnabled;
      },
      clock, console,
      [r](LedgerKeys keys) -> QCoro::Task<Result<LedgerData>> {
        auto leases = r->get<LeaseRepository>();
        if (!leases) co_return Failure::cache("no lease repository");
        co_return co_await leases->getLedgerRows(std::move(keys));
      });
  registry.registerSingleton<ReminderRepositoryImpl>(repository);
  registry.registerSingleton<ReminderControls>(std::make_shared<ReminderControls>(ReminderControls{
      .schedule = [repository]() -> QCoro::Task<> { (void)co_await repository->scheduleReminders(false); },
      .cancel = [repository]() -> QCoro::Task<> {
        (void)repository->cancelAll();
        // Makes the lambda a coroutine; cancelAll has already run when the task is returned.
        co_return;
      }}));
  auto handler = std::make_shared<NotificationEventHandler>(
      [repository] { return repository->scheduleReminders(false); }, [repository] { return repository->cancelAll(); },
      registry.get<EventBus>(), console);
  handler->start();
  // The registry keeps a share of the started handler after this function returns.
  registry.registerSingleton<NotificationEventHandler>(handler);
  // Steps a test put in the registry stay.
  if (!registry.isRegistered<StartupNotifications>())
    registry.registerSingleton<StartupNotifications>(std::make_shared<StartupNotifications>(StartupNotifications{
      .initialize = [repository]() -> QCoro::Task<bool> { co_return repository->initialize().ok(); },
      .scheduleReminders = [repository]() -> QCoro::Task<> { (void)co_await repository->scheduleReminders(false); }}));
  // Made last, since it reacts to changes from its constructor on and schedules through the
  // repository set up above.
  registry.registerSingleton<ReminderRefresh>(
      std::make_shared<ReminderRefresh>(repository, registry.get<UserSession>(), clock));
}

}  // namespace tenvora

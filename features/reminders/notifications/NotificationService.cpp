/*
 * Keeps reminders in memory and shows them through the Notifier, with one single-shot timer armed
 * for the soonest of them. Scheduling fills the pending map; fireDue takes out what has come due,
 * remembers what was really shown so that it can be closed later, and arms the timer again.
 * initialize() has to succeed first: before that, scheduling and showing return false and
 * cancelling does nothing.
 */
#include "features/reminders/notifications/NotificationService.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cstdio>
#include <limits>
#include <utility>

#include "core/foundation/EnumNames.h"
#include "core/foundation/Enums.h"

namespace tenvora {

ConsoleLine stdoutConsole() {
  return [](const QString& line) {
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    // Flushed per line, so a piped or redirected output shows it at once.
    std::fflush(stdout);
  };
}

std::int32_t reminderIdFor(const std::string& contractId) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (unsigned char ch : contractId) {
    hash ^= ch;
    hash *= 16777619u;
  }
  // The remainder lies in 0..2147473646, so id + 10000 is at most 2147483646 and still fits. An
  // empty contract id, for example, keeps the start value 2166136261, which gives 18662614.
  constexpr std::uint32_t kRange = static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max()) - 10000u;
  return static_cast<std::int32_t>(hash % kRange);
}

NotificationService::NotificationService(std::shared_ptr<Notifier> notifier, std::shared_ptr<Clock> clock,
                                         ConsoleLine console)
    : notifier_(std::move(notifier)), clock_(std::move(clock)), console_(std::move(console)) {
  timer_.setSingleShot(true);
  // The timer is a member, so the connection with its captured `this` ends together with the
  // service.
  QObject::connect(&timer_, &QTimer::timeout, [this] { fireDue(); });
}

NotificationService::~NotificationService() = default;

bool NotificationService::initialize() {
  if (initialized_) return true;
  const QByteArray zoneId = QTimeZone::systemTimeZoneId();
  zone_ = zoneId.isEmpty() ? QString::fromUtf8(QTimeZone::systemTimeZone().id()) : QString::fromUtf8(zoneId);
  if (!notifier_) {
    console_("Error initializing NotificationService: no notification service");
    return false;
  }
  initialized_ = true;
  console_("NotificationService initialized successfully");
  return true;
}

void NotificationService::cancelAll() {
  if (!initialized_) return;
  for (const auto& [id, p] : pending_) notifier_->close(id);
  for (const std::int32_t id : shown_) notifier_->close(id);
  pending_.clear();
  shown_.clear();
  timer_.stop();
  console_("Cancelled all notifications");
}

void NotificationService::cancel(std::int32_t id) {
  if (!initialized_) return;
  // Both erases run before the test: one id can be on the desktop from earlier and pending again,
  // and joining the calls with || would leave the second entry behind.
  const bool pending = pending_.erase(id) > 0;
  const bool shown = shown_.erase(id) > 0;
  if (pending || shown) notifier_->close(id);
  if (pending) arm();  // it may have been the soonest
}

bool NotificationService::scheduleReminder(std::int32_t id, const QString& title, const QString& body,
                                           const DateTime& time, const std::string& viewType) {
  if (!initialized_) return false;
  if (time.isBefore(clock_->now())) {
    console_("Skipped notification: " + title + " at " + QString::fromStdString(time.toIso8601()) + " has passed");
    return false;
  }
  QJsonObject payload{{"viewType", QString::fromStdString(viewType)}};
  // Read before the assignment below, since operator[] creates the entry and the count would then
  // be 1 in every case.
  const bool replaced = pending_.count(id) > 0;
  pending_[id] = Pending{id, title, body, time, QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact))};
  console_("Scheduled notification: " + title + " at " + QString::fromStdString(time.toIso8601()));
  // Thousands are scheduled in a row: a new one only moves the timer sooner; a replaced one may have been the
  // soonest, so all are looked at again.
  const std::int64_t at = time.millisecondsSinceEpoch();
  // With the timer armed for 10:00, a new reminder at 12:00 changes nothing and one at 9:30
  // restarts it. Moving the 10:00 one to 14:00 needs arm(), because another may now be first.
  if (replaced || !timer_.isActive()) arm();
  else if (at < armedAt_) startTimer(at);
  return true;
}

// Two reminders share the text, the second under id + 10000 so that it does not replace the first.
// Called at 8:00 they are set for 9:00 and 21:00; at 22:00 both times have passed and the result
// is false.
bool NotificationService::scheduleOverdueReminders(std::int32_t id, const QString& body) {
  if (!initialized_) return false;
  const DateTime now = clock_->now();
  const DateTime nine = DateTime::local(now.year(), now.month(), now.day(), 9, 0);
  const DateTime evening = DateTime::local(now.year(), now.month(), now.day(), 21, 0);
  const DateTime first = nine.isBefore(now) ? evening : nine;
  const QString title = "Overdue Payment!";
  bool any = scheduleReminder(id, title, body, first, "overdue");
  // The call stands left of ||, so the evening reminder is scheduled even when the first one
  // succeeded.
  any = scheduleReminder(id + 10000, title, body, evening, "overdue") || any;
  if (any) console_("Scheduled overdue notifications: " + title);
  return any;
}

bool NotificationService::showReminderNow(std::int32_t id, const QString& title, const QString& body) {
  if (!initialized_) {
    console_("NotificationService not initialized, cannot show notification.");
    return false;
  }
  console_("Attempting to show notification immediately...");
  if (!notifier_->show(id, title, body, std::nullopt)) {
    // fireDue shares this flag, so the message is printed once in the service's life.
    if (!failurePrinted_) console_("No notification service answered; reminders stay in the application.");
    failurePrinted_ = true;
    return false;
  }
  shown_.insert(id);
  console_("IMMEDIATE NOTIFICATION SHOWN: " + title);
  return true;
}

std::vector<NotificationService::Pending> NotificationService::pending() const {
  std::vector<Pending> out;
  for (const auto& [id, p] : pending_) out.push_back(p);
  return out;
}

void NotificationService::fireDue() {
  const DateTime now = clock_->now();
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.at.isAfter(now)) {
      ++it;
      continue;
    }
    // Copied because the erase destroys the entry. It leaves the map whether or not the
    // notification can be shown, so a failed one is not tried again.
    const Pending p = it->second;
    it = pending_.erase(it);
    if (notifier_->show(p.id, p.title, p.body, p.payload)) {
      shown_.insert(p.id);
    } else if (!failurePrinted_) {
      console_("No notification service answered; reminders stay in the application.");
      failurePrinted_ = true;
    }
  }
  // The timer is single-shot, so what is left needs a new start, also when it woke before anything
  // was due.
  arm();
}

void NotificationService::arm() {
  timer_.stop();
  if (pending_.empty()) return;
  std::int64_t soonest = std::numeric_limits<std::int64_t>::max();
  for (const auto& [id, p] : pending_) soonest = std::min(soonest, p.at.millisecondsSinceEpoch());
  startTimer(soonest);
}

void NotificationService::startTimer(std::int64_t at) {
  // The full target is kept even when the wait below is cut, because scheduleReminder compares new
  // times with it.
  armedAt_ = at;
  const std::int64_t wait = std::max<std::int64_t>(0, at - clock_->now().millisecondsSinceEpoch());
  // QTimer takes an int of milliseconds, about 24.8 days at most. A longer wait is cut to that;
  // fireDue then finds nothing due and arms for the rest.
  timer_.start(static_cast<int>(std::min<std::int64_t>(wait, std::numeric_limits<int>::max())));
}

void handleNotificationTap(const std::optional<QString>& payload, const ConsoleLine& console) {
  console("Notification tapped: " + payload.value_or(QString()));
  // showReminderNow sends no payload, so a tap on such a notification ends here.
  if (!payload) return;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(payload->toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) {
    console("Error parsing notification payload: " + error.errorString());
    return;
  }
  const QJsonObject object = doc.object();
  if (!object.contains("viewType")) {
    console("Unknown payload structure: " + *payload);
    return;
  }
  const std::string name = object.value("viewType").toString().toStdString();
  if (!enumByName<ReminderViewType>(name)) {
    console("Error parsing notification payload: unknown view type " + QString::fromStdString(name));
    return;
  }
  console("Notification view type: " + QString::fromStdString(name));
}

}  // namespace tenvora

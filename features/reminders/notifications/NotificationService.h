#pragma once
#include <QString>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Clock.h"
#include "features/reminders/notifications/Notifier.h"

namespace tenvora {

// The console lines of the reminders: never the application log.
using ConsoleLine = std::function<void(const QString&)>;
ConsoleLine stdoutConsole();

// Rent reminders kept in the application: a timer per reminder shows it through the Notifier when its time
// comes. A time already past is never shown late.
class NotificationService {
 public:
  struct Pending {
    std::int32_t id = 0;
    QString title;
    QString body;
    DateTime at;  // local
    QString payload;
    bool operator==(const Pending&) const = default;
  };

  NotificationService(std::shared_ptr<Notifier> notifier, std::shared_ptr<Clock> clock, ConsoleLine console);
  ~NotificationService();

  bool initialize();
  bool initialized() const { return initialized_; }
  void cancelAll();
  // This reminder, pending or shown, goes; the others stay as they are.
  void cancel(std::int32_t id);
  // False when nothing was scheduled (not initialised, or the time has passed).
  bool scheduleReminder(std::int32_t id, const QString& title, const QString& body, const DateTime& time,
                        const std::string& viewType);
  bool scheduleOverdueReminders(std::int32_t id, const QString& body);
  bool showReminderNow(std::int32_t id, const QString& title, const QString& body);

  std::vector<Pending> pending() const;
  // When the timer shows the next reminder (epoch milliseconds), or none when it is stopped.
  std::optional<std::int64_t> armedFor() const {
    return timer_.isActive() ? std::optional<std::int64_t>(armedAt_) : std::nullopt;
  }
  // Shows every reminder whose time has come by the clock; the timers call it.
  void fireDue();
  const QString& localZone() const { return zone_; }

 private:
  void arm();
  void startTimer(std::int64_t at);

  std::shared_ptr<Notifier> notifier_;
  std::shared_ptr<Clock> clock_;
  ConsoleLine console_;
  bool initialized_ = false;
  bool failurePrinted_ = false;
  QString zone_;
  std::map<std::int32_t, Pending> pending_;
  std::set<std::int32_t> shown_;  // closed again by cancelAll
  QTimer timer_;
  std::int64_t armedAt_ = 0;  // the soonest pending time the timer waits for, in epoch milliseconds
};

// A stable non-negative id for a contract's reminder, with room for the second one at + 10000.
std::int32_t reminderIdFor(const std::string& contractId);

// What a tap's payload names; printed, opens nothing.
void handleNotificationTap(const std::optional<QString>& payload, const ConsoleLine& console);

}  // namespace tenvora

#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <map>
#include <optional>

#include "features/reminders/notifications/Notifier.h"

namespace tenvora {

// The desktop's notification service over the session bus (org.freedesktop.Notifications): Notify,
// CloseNotification, and ActionInvoked handed to onTap with the payload it was shown with. Calls never block
// the screen: the service's answer arrives later.
class DbusNotifier final : public QObject, public Notifier {
  Q_OBJECT
 public:
  static constexpr const char* kService = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";

  explicit DbusNotifier(QDBusConnection connection = QDBusConnection::sessionBus(), QObject* parent = nullptr);

  // False when no bus or no notification service is there (registered or startable).
  bool show(std::int32_t id, const QString& title, const QString& body, const std::optional<QString>& payload) override;
  void close(std::int32_t id) override;

  // Whether bodies are sent as markup (the service said "body-markup").
  bool escapesBodies() const { return bodyMarkup_.value_or(false); }

 private Q_SLOTS:
  void actionInvoked(uint serverId, const QString& actionKey);
  void notificationClosed(uint serverId, uint reason);

 private:
  bool serviceAvailable();
  void readCapabilities();

  QDBusConnection connection_;
  std::optional<bool> bodyMarkup_;
  std::map<std::int32_t, uint> serverIds_;                  // our id -> the service's
  std::map<uint, std::optional<QString>> payloads_;         // the service's id -> payload
  std::map<std::int32_t, bool> closeWhenShown_;             // closed before the service answered
};

}  // namespace tenvora

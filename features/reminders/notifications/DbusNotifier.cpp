/*
 * Shows and closes desktop notifications over D-Bus and reports a tap with the payload given at
 * show. Callers use their own ids; `serverIds_` maps these to the ids the service assigns, and
 * `payloads_` is keyed by the latter. The service's id arrives only with the asynchronous reply,
 * so a close that comes earlier is noted and carried out then.
 */
#include "features/reminders/notifications/DbusNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QStringList>
#include <QVariantMap>

namespace tenvora {

namespace {
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr int kCallTimeoutMs = 5000;
}  // namespace

DbusNotifier::DbusNotifier(QDBusConnection connection, QObject* parent) : QObject(parent), connection_(connection) {
  if (!connection_.isConnected()) return;
  // The SLOT strings must match the slots' parameter types exactly, as they are resolved at run
  // time.
  connection_.connect(kService, kPath, kInterface, "ActionInvoked", this, SLOT(actionInvoked(uint, QString)));
  connection_.connect(kService, kPath, kInterface, "NotificationClosed", this, SLOT(notificationClosed(uint, uint)));
}

bool DbusNotifier::serviceAvailable() {
  if (!connection_.isConnected() || !connection_.interface()) return false;
  const QDBusReply<bool> registered = connection_.interface()->isServiceRegistered(kService);
  if (registered.isValid() && registered.value()) return true;
  // Not running yet, but the bus can start it.
  const QDBusMessage list = QDBusMessage::createMethodCall("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                           "org.freedesktop.DBus", "ListActivatableNames");
  const QDBusReply<QStringList> names = connection_.call(list, QDBus::Block, kCallTimeoutMs);
  return names.isValid() && names.value().contains(kService);
}

// Asks only once. A failed call is kept as "no markup" and not repeated.
void DbusNotifier::readCapabilities() {
  if (bodyMarkup_) return;
  const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "GetCapabilities");
  const QDBusReply<QStringList> caps = connection_.call(call, QDBus::BlockWithGui, kCallTimeoutMs);
  bodyMarkup_ = caps.isValid() && caps.value().contains("body-markup");
}

bool DbusNotifier::show(std::int32_t id, const QString& title, const QString& body, const std::optional<QString>& payload) {
  if (!serviceAvailable()) return false;
  readCapabilities();
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "Notify");
  // Looked up after readCapabilities, whose wait runs the event loop: a closed signal handled
  // there may erase from this map.
  const auto replaced = serverIds_.find(id);
  // Our texts are plain; a service that reads markup gets them escaped.
  const QString shownBody = *bodyMarkup_ ? body.toHtmlEscaped() : body;
  // The casts fix the D-Bus argument types. An id of 0 asks for a new notification, a known one
  // replaces it, and -1 leaves the display time to the service.
  call << QStringLiteral("Tenvora") << uint(replaced == serverIds_.end() ? 0 : replaced->second) << QString() << title
       << shownBody << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << QVariantMap{} << int(-1);
  auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(call, kCallTimeoutMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, id, payload](QDBusPendingCallWatcher* w) {
    w->deleteLater();
    const QDBusPendingReply<uint> reply = *w;
    if (reply.isError()) return;
    const uint serverId = reply.value();
    serverIds_[id] = serverId;
    payloads_[serverId] = payload;
    // The id must be stored before this, or close would merely note the request again.
    if (closeWhenShown_.erase(id)) close(id);
  });
  // True means the call was sent, not that the notification appeared.
  return true;
}

void DbusNotifier::close(std::int32_t id) {
  const auto it = serverIds_.find(id);
  if (it == serverIds_.end()) {
    closeWhenShown_[id] = true;
    return;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, "CloseNotification");
  call << it->second;
  connection_.asyncCall(call, kCallTimeoutMs);
  // The payload goes first, because its key is read through the iterator erased next.
  payloads_.erase(it->second);
  serverIds_.erase(it);
}

void DbusNotifier::actionInvoked(uint serverId, const QString&) {
  const auto it = payloads_.find(serverId);
  // Another program's notification.
  if (it == payloads_.end()) return;
  // The payload may be empty and is passed on as it is. The action's key is ignored, since just
  // one action is offered.
  if (onTap) onTap(it->second);
}

// Signals for other programs' notifications arrive here too and find nothing to erase. The map is
// keyed by our id, hence the search by value.
void DbusNotifier::notificationClosed(uint serverId, uint) {
  payloads_.erase(serverId);
  for (auto it = serverIds_.begin(); it != serverIds_.end(); ++it) {
    if (it->second == serverId) {
      serverIds_.erase(it);
      break;
    }
  }
}

}  // namespace tenvora

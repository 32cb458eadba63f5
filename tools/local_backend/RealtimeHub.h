#pragma once
#include <QObject>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Clock.h"
#include "tools/local_backend/Common.h"

class QTcpSocket;

namespace tenvora::local {

// Realtime channels over WebSocket: joins with row-change listeners, heartbeats, and delivery of
// committed changes to the subscribers allowed to see the row.
class RealtimeHub : public QObject {
 public:
  // The caller of a token; none refuses it.
  using CallerResolver = std::function<std::optional<Caller>(const std::string& token)>;
  RealtimeHub(CallerResolver resolver, std::function<bool(const std::string& apikey)> keyCheck,
              std::shared_ptr<Clock> clock);
  ~RealtimeHub() override;

  // Takes over an HTTP connection whose upgrade request is still unread.
  bool take(QTcpSocket* socket);
  void publish(const std::vector<ChangeRecord>& changes);
  // Closes every connection at once, as a network drop would.
  void dropAll();
  int clientCount() const { return static_cast<int>(clients_.size()); }
  int joinedChannelCount() const;

 private:
  struct Binding {
    std::int64_t id;
    std::string event, schema, table, filterColumn, filterValue;
  };
  struct Joined {
    std::string joinRef;
    Caller caller;
    std::vector<Binding> bindings;
  };
  struct Client {
    std::map<std::string, Joined> channels;  // by topic
  };
  void onMessage(QWebSocket* ws, const QString& text);
  void reply(QWebSocket* ws, const std::string& topic, const Json& ref, const std::string& status, Json response,
             const Json& joinRef = Json());
  static bool visibleTo(const Caller& caller, const ChangeRecord& change);

  CallerResolver resolver_;
  std::function<bool(const std::string&)> keyCheck_;
  std::shared_ptr<Clock> clock_;
  QWebSocketServer server_;
  std::map<QWebSocket*, Client> clients_;
  std::int64_t nextId_ = 1;
};

}  // namespace tenvora::local

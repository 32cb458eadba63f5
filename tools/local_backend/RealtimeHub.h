#pragma once
#include <QObject>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <chrono>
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

// The message forms of the realtime socket, chosen per connection by its "vsn" query parameter.
enum class RealtimeVersion {
  v1,  // "1.0.0" (the default): {"topic", "event", "payload", "ref", "join_ref"} objects
  v2,  // "2.0.0": [join_ref, ref, topic, event, payload] arrays
};
// The version a "vsn" value names; none for a version the stand-in does not speak. Empty means 1.0.0.
std::optional<RealtimeVersion> realtimeVersionOf(const std::string& vsn);

// What one caller may hold of the realtime service.
struct RealtimeLimits {
  int maxSockets = 256;            // open at once; one more is refused at its handshake
  int maxChannelsPerSocket = 100;  // joined on one socket; one more join is answered with an error
  int maxSocketsPerCaller = 16;    // open at once from one caller; one more is refused at its handshake
  // A socket that has joined no channel this long after it opened is closed.
  std::chrono::milliseconds joinDeadline{5000};
};

// Realtime channels over WebSocket: joins with row-change listeners, heartbeats, and delivery of
// committed changes to the subscribers allowed to see the row.
class RealtimeHub : public QObject {
 public:
  // The caller of a token; none refuses it.
  using CallerResolver = std::function<std::optional<Caller>(const std::string& token)>;
  // Whether a signed-in caller's session is still live (not signed out, reset or removed).
  using SessionCheck = std::function<bool(const std::string& sessionId)>;
  // Whether the caller may read that row of the table (the tables' read rules).
  using Visibility = std::function<bool(const Caller&, const std::string& table, const Json& row)>;
  // The columns of a table a subscription may name; none for a table that does not exist.
  using ColumnsOf = std::function<std::optional<std::vector<std::string>>(const std::string& table)>;

  RealtimeHub(CallerResolver resolver, SessionCheck sessionLive, std::function<bool(const std::string& apikey)> keyCheck,
              Visibility visible, ColumnsOf columnsOf, std::shared_ptr<Clock> clock, RealtimeLimits limits = {},
              std::shared_ptr<Clock> connectionClock = systemClock());
  ~RealtimeHub() override;

  // Takes over an HTTP connection whose upgrade request is still unread; false when the hub, or the caller's
  // share of it, is full.
  bool take(QTcpSocket* socket, const std::string& caller = {});
  // Closes the sockets that joined no channel within the deadline, by the connection clock. Runs on a timer;
  // tests call it after moving that clock.
  void closeUnjoined();
  // A delete's old record is the whole row as it was: who may read it is judged by it, and only its key is sent.
  void publish(const std::vector<ChangeRecord>& changes);
  // Ends every channel whose caller's token has expired by the clock, or whose session has ended, and was not
  // replaced by a valid one: a "system" error, then "phx_close", as the hosted service does for an expired
  // token. Runs on a timer and before each frame and change.
  void expireTokens();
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
    std::int64_t tokenExpiresAt = 0;  // seconds since the epoch; 0: an anonymous caller, no expiry
    std::vector<Binding> bindings;
  };
  struct Client {
    RealtimeVersion version = RealtimeVersion::v1;
    std::map<std::string, Joined> channels;  // by topic
    std::string caller;
    std::int64_t openedMs = 0;  // by the connection clock
    bool joined = false;        // has joined a channel once
  };
  struct Frame {
    Json joinRef, ref;
    std::string topic, event;
    Json payload = Json::object();
  };
  void onMessage(QWebSocket* ws, const QString& text);
  void onJoin(QWebSocket* ws, Client& client, const Frame& frame);
  void send(QWebSocket* ws, RealtimeVersion version, const Json& joinRef, const Json& ref, const std::string& topic,
            const std::string& event, Json payload);
  void reply(QWebSocket* ws, const Frame& frame, const std::string& status, Json response);
  // A frame that is neither form, or lacks its topic or event: an error reply on "phoenix".
  void refuseFrame(QWebSocket* ws, const Json& ref, const std::string& reason);
  // The frame in the connection's form, or none.
  static std::optional<Frame> decode(RealtimeVersion version, const Json& message);

  CallerResolver resolver_;
  SessionCheck sessionLive_;
  std::function<bool(const std::string&)> keyCheck_;
  Visibility visible_;
  ColumnsOf columnsOf_;
  int socketsOf(const std::string& caller) const;

  std::shared_ptr<Clock> clock_;
  RealtimeLimits limits_;
  std::shared_ptr<Clock> connectionClock_;
  // Callers of sockets taken whose handshake is under way, by the socket's peer address and port.
  std::map<std::pair<std::string, quint16>, std::string> handshaking_;
  QWebSocketServer server_;
  QTimer tokenCheck_;
  std::map<QWebSocket*, Client> clients_;
  std::int64_t nextId_ = 1;
};

}  // namespace tenvora::local

#include "tools/local_backend/RealtimeHub.h"

#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace tenvora::local {

RealtimeHub::RealtimeHub(CallerResolver resolver, std::function<bool(const std::string&)> keyCheck,
                         std::shared_ptr<Clock> clock)
    : resolver_(std::move(resolver)),
      keyCheck_(std::move(keyCheck)),
      clock_(std::move(clock)),
      server_(QStringLiteral("tenvora-local-realtime"), QWebSocketServer::NonSecureMode) {
  connect(&server_, &QWebSocketServer::newConnection, this, [this] {
    while (QWebSocket* ws = server_.nextPendingConnection()) {
      const QUrlQuery query(ws->requestUrl());
      if (!keyCheck_(query.queryItemValue(QStringLiteral("apikey")).toStdString())) {
        ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid API key"));
        ws->deleteLater();
        continue;
      }
      clients_[ws] = Client{};
      connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString& t) { onMessage(ws, t); });
      connect(ws, &QWebSocket::disconnected, this, [this, ws] {
        clients_.erase(ws);
        ws->deleteLater();
      });
    }
  });
}

RealtimeHub::~RealtimeHub() { dropAll(); }

bool RealtimeHub::take(QTcpSocket* socket) {
  server_.handleConnection(socket);
  // The handshake is already buffered; make sure the server reads it.
  QTimer::singleShot(0, socket, [socket] {
    if (socket->bytesAvailable() > 0) Q_EMIT socket->readyRead();
  });
  return true;
}

void RealtimeHub::dropAll() {
  auto all = clients_;
  clients_.clear();
  for (auto& [ws, c] : all) {
    ws->disconnect(this);
    ws->abort();
    ws->deleteLater();
  }
}

int RealtimeHub::joinedChannelCount() const {
  int n = 0;
  for (const auto& [ws, c] : clients_) n += static_cast<int>(c.channels.size());
  return n;
}

void RealtimeHub::reply(QWebSocket* ws, const std::string& topic, const Json& ref, const std::string& status,
                        Json response, const Json& joinRef) {
  Json msg;
  msg["topic"] = topic;
  msg["event"] = "phx_reply";
  msg["payload"] = Json{{"status", status}, {"response", std::move(response)}};
  msg["ref"] = ref;
  if (!joinRef.is_null()) msg["join_ref"] = joinRef;
  ws->sendTextMessage(QString::fromStdString(msg.dump()));
}

void RealtimeHub::onMessage(QWebSocket* ws, const QString& text) {
  const Json msg = Json::parse(text.toStdString(), nullptr, false);
  if (!msg.is_object()) return;
  auto cit = clients_.find(ws);
  if (cit == clients_.end()) return;
  const std::string topic = msg.value("topic", std::string());
  const std::string event = msg.value("event", std::string());
  const Json ref = msg.value("ref", Json());
  const Json joinRef = msg.value("join_ref", Json());
  const Json payload = msg.value("payload", Json::object());

  if (topic == "phoenix" && event == "heartbeat") {
    reply(ws, topic, ref, "ok", Json::object());
    return;
  }
  if (event == "phx_join") {
    const auto caller = resolver_(payload.value("access_token", std::string()));
    if (!caller) {
      reply(ws, topic, ref, "error", Json{{"reason", "Invalid or expired token"}}, joinRef);
      return;
    }
    Joined joined;
    joined.joinRef = joinRef.is_string() ? joinRef.get<std::string>() : std::string();
    joined.caller = *caller;
    Json ids = Json::array();
    const Json changes = payload.value("config", Json::object()).value("postgres_changes", Json::array());
    for (const auto& c : changes) {
      Binding b{nextId_++, c.value("event", std::string("*")), c.value("schema", std::string("public")),
                c.value("table", std::string()), {}, {}};
      const std::string filter = c.value("filter", std::string());
      const size_t eq = filter.find("=eq.");
      if (!filter.empty()) {
        if (eq == std::string::npos) {
          reply(ws, topic, ref, "error", Json{{"reason", "only column=eq.value filters are supported"}}, joinRef);
          return;
        }
        b.filterColumn = filter.substr(0, eq);
        b.filterValue = filter.substr(eq + 4);
      }
      ids.push_back(Json{{"id", b.id}, {"event", b.event}, {"schema", b.schema}, {"table", b.table}, {"filter", filter}});
      joined.bindings.push_back(std::move(b));
    }
    cit->second.channels[topic] = std::move(joined);
    reply(ws, topic, ref, "ok", Json{{"postgres_changes", ids}}, joinRef);
    return;
  }
  if (event == "phx_leave") {
    cit->second.channels.erase(topic);
    reply(ws, topic, ref, "ok", Json::object(), joinRef);
    return;
  }
  if (event == "access_token") {
    auto it = cit->second.channels.find(topic);
    if (it == cit->second.channels.end()) return;
    if (auto caller = resolver_(payload.value("access_token", std::string()))) it->second.caller = *caller;
    return;
  }
}

bool RealtimeHub::visibleTo(const Caller& caller, const ChangeRecord& change) {
  const Json& row = change.type == "DELETE" ? change.oldRecord : change.record;
  auto text = [&row](const char* key) {
    auto it = row.find(key);
    return it != row.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  if (change.table == "app_versions" || change.table == "ads") return true;
  if (caller.anon) return false;
  if (change.table == "users") return text("user_id") == caller.userId || text("created_by") == caller.userId;
  if (change.table == "user_property_access") return text("user_id") == caller.userId;
  return !caller.ownerId.empty() && text("user_id") == caller.ownerId;
}

void RealtimeHub::publish(const std::vector<ChangeRecord>& changes) {
  const std::string stamp = clock_->nowUtc().toIso8601();
  for (const auto& change : changes) {
    const Json& row = change.type == "DELETE" ? change.oldRecord : change.record;
    for (auto& [ws, client] : clients_) {
      for (auto& [topic, joined] : client.channels) {
        if (!visibleTo(joined.caller, change)) continue;
        Json ids = Json::array();
        for (const auto& b : joined.bindings) {
          if (b.table != change.table || (b.event != "*" && b.event != change.type)) continue;
          if (!b.filterColumn.empty()) {
            auto it = row.find(b.filterColumn);
            if (it == row.end()) continue;
            const std::string value = it->is_string() ? it->get<std::string>() : it->dump();
            if (value != b.filterValue) continue;
          }
          ids.push_back(b.id);
        }
        if (ids.empty()) continue;
        Json data;
        data["schema"] = "public";
        data["table"] = change.table;
        data["commit_timestamp"] = stamp;
        data["type"] = change.type;
        data["record"] = change.record;
        data["old_record"] = change.oldRecord;
        data["columns"] = Json::array();
        data["errors"] = Json();
        Json msg;
        msg["topic"] = topic;
        msg["event"] = "postgres_changes";
        msg["payload"] = Json{{"ids", ids}, {"data", data}};
        msg["ref"] = Json();
        ws->sendTextMessage(QString::fromStdString(msg.dump()));
      }
    }
  }
}

}  // namespace tenvora::local

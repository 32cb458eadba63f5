/*
 * Keeps WebSocket clients with the channels they joined and pushes committed row changes to the
 * listeners that match and may read the row. A socket enters through take(), waits in handshaking_
 * until the server reports it, then lives in clients_ until it disconnects or is closed. Its
 * frames reach onMessage(), which decodes them in the connection's version and hands joins to
 * onJoin(). publish() walks the same map; both run expireTokens() first, so channels with an ended
 * token are gone before either acts. The maps carry no lock, so calls belong on the hub's own
 * thread.
 */
#include "tools/local_backend/RealtimeHub.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include "tools/local_backend/RequestJson.h"
#include "tools/local_backend/RestService.h"
#include "tools/local_backend/Schema.h"
#include "tools/local_backend/Tokens.h"

namespace tenvora::local {
namespace {
const char* kPhoenix = "phoenix";

// Anything but text reads as empty, so callers treat a missing, null or numeric field the way they
// treat an empty one.
std::string textOf(const Json& v) { return v.is_string() ? v.get<std::string>() : std::string(); }

// How often channels are checked for expired tokens, besides before every frame and change.
constexpr std::chrono::seconds kTokenCheckInterval{1};

// The "exp" claim of a token the resolver accepted; 0 for the anonymous key or none.
std::int64_t expiryOf(const Caller& caller, const std::string& token) {
  if (caller.anon) return 0;
  // Takes the middle of three dot-separated parts: in "aa.bbb.cc" a is 2 and b is 6, so the three
  // characters from index 3 are decoded. With fewer than two dots b is npos and the result is 0,
  // as it is when that part is no base64url, no JSON object or has no whole-number exp.
  const size_t a = token.find('.'), b = a == std::string::npos ? a : token.find('.', a + 1);
  const auto payload = b == std::string::npos ? std::nullopt : fromBase64Url(token.substr(a + 1, b - a - 1));
  const Json claims = payload ? readRequestJson(*payload).value : Json();
  if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer()) return 0;
  return claims["exp"].get<std::int64_t>();
}

// A ref as the client sent it: text, a number, or null.
bool validRef(const Json& v) { return v.is_null() || v.is_string() || v.is_number_integer(); }
}  // namespace

// Returning none makes the connection handler close the socket with a protocol error; an unknown
// version does not fall back to v1.
std::optional<RealtimeVersion> realtimeVersionOf(const std::string& vsn) {
  if (vsn.empty() || vsn == "1.0.0") return RealtimeVersion::v1;
  if (vsn == "2.0.0") return RealtimeVersion::v2;
  return std::nullopt;
}

// The two clocks serve different checks: clock_ dates tokens and changes, connectionClock_
// measures the join deadline, so one can be moved without the other.
RealtimeHub::RealtimeHub(CallerResolver resolver, SessionCheck sessionLive,
                         std::function<bool(const std::string&)> keyCheck, Visibility visible, ColumnsOf columnsOf,
                         std::shared_ptr<Clock> clock, RealtimeLimits limits, std::shared_ptr<Clock> connectionClock)
    : resolver_(std::move(resolver)),
      sessionLive_(std::move(sessionLive)),
      keyCheck_(std::move(keyCheck)),
      visible_(std::move(visible)),
      columnsOf_(std::move(columnsOf)),
      clock_(std::move(clock)),
      limits_(limits),
      connectionClock_(std::move(connectionClock)),
      server_(QStringLiteral("tenvora-local-realtime"), QWebSocketServer::NonSecureMode) {
  tokenCheck_.setInterval(kTokenCheckInterval);
  connect(&tokenCheck_, &QTimer::timeout, this, [this] {
    expireTokens();
    closeUnjoined();
  });
  tokenCheck_.start();
  connect(&server_, &QWebSocketServer::newConnection, this, [this] {
    // Runs until the queue is empty; a refused socket uses continue, so those waiting behind it
    // are still taken.
    while (QWebSocket* ws = server_.nextPendingConnection()) {
      // Owned by the hub, so sockets still open when it goes are freed with it.
      ws->setParent(this);
      std::string caller;
      // take() filed the caller under the peer's address and port, the link between the TCP socket
      // it was given and this QWebSocket. The entry goes before the key and version checks, so a
      // refused socket stops counting towards the limits; an accepted one is counted through
      // clients_ instead.
      if (auto h = handshaking_.find({ws->peerAddress().toString().toStdString(), ws->peerPort()});
          h != handshaking_.end()) {
        caller = h->second;
        handshaking_.erase(h);
      }
      std::string apikey, vsn;
      for (const auto& [k, v] : parseQuery(ws->requestUrl().query(QUrl::FullyEncoded).toStdString())) {
        if (k == "apikey") apikey = v;
        if (k == "vsn") vsn = v;
      }
      if (!keyCheck_(apikey)) {
        ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid API key"));
        ws->deleteLater();
        continue;
      }
      const auto version = realtimeVersionOf(vsn);
      if (!version) {
        ws->close(QWebSocketProtocol::CloseCodeProtocolError,
                  QString::fromStdString("Unsupported protocol version vsn=" + vsn + "; use 1.0.0 or 2.0.0"));
        ws->deleteLater();
        continue;
      }
      // Entered only after both checks, with no channel and joined false; the opening time is what
      // closeUnjoined() measures from.
      clients_[ws] = Client{*version, {}, caller, connectionClock_->nowUtc().millisecondsSinceEpoch(), false};
      connect(ws, &QWebSocket::textMessageReceived, this, [this, ws](const QString& t) { onMessage(ws, t); });
      connect(ws, &QWebSocket::binaryMessageReceived, this,
              [this, ws](const QByteArray&) { refuseFrame(ws, Json(), "binary frames are not supported"); });
      connect(ws, &QWebSocket::disconnected, this, [this, ws] {
        clients_.erase(ws);
        ws->deleteLater();
      });
    }
  });
}

// Aborts and detaches the sockets while the maps still exist. They remain children of the hub, so
// QObject's destructor frees them even if the event loop never gets to their deleteLater().
RealtimeHub::~RealtimeHub() { dropAll(); }

// Handshakes under way count along with open sockets; otherwise a burst of connections could pass
// the limit before any of them had opened.
int RealtimeHub::socketsOf(const std::string& caller) const {
  int n = 0;
  for (const auto& [ws, c] : clients_) n += c.caller == caller;
  for (const auto& [peer, c] : handshaking_) n += c == caller;
  return n;
}

// Returning false leaves the socket untouched, for its owner to answer. An empty caller is held to
// the total alone. With the default of 16, a caller with 14 open sockets and 2 handshakes has the
// next one refused.
bool RealtimeHub::take(QTcpSocket* socket, const std::string& caller) {
  if (static_cast<int>(clients_.size() + handshaking_.size()) >= limits_.maxSockets) return false;
  if (!caller.empty() && socketsOf(caller) >= limits_.maxSocketsPerCaller) return false;
  const std::pair<std::string, quint16> peer{socket->peerAddress().toString().toStdString(), socket->peerPort()};
  // Filed before handleConnection(), because the newConnection handler looks the caller up by this
  // pair.
  handshaking_[peer] = caller;
  // A handshake that fails leaves no place taken.
  connect(socket, &QTcpSocket::disconnected, this, [this, peer] { handshaking_.erase(peer); });
  server_.handleConnection(socket);
  // The handshake is already buffered; make sure the server reads it.
  QTimer::singleShot(0, socket, [socket] {
    if (socket->bytesAvailable() > 0) Q_EMIT socket->readyRead();
  });
  return true;
}

void RealtimeHub::closeUnjoined() {
  const std::int64_t now = connectionClock_->nowUtc().millisecondsSinceEpoch();
  // Gathered first, since erasing from clients_ while walking it would invalidate the iterator in
  // use. The test is strict: with a deadline of 5000 ms a socket 5000 ms old stays and one of 5001
  // ms goes.
  std::vector<QWebSocket*> idle;
  for (const auto& [ws, c] : clients_)
    if (!c.joined && now - c.openedMs > limits_.joinDeadline.count()) idle.push_back(ws);
  for (QWebSocket* ws : idle) {
    // Erased and detached before close(), so the disconnected handler does not run for it; the
    // loop therefore schedules the deletion itself.
    clients_.erase(ws);
    ws->disconnect(this);
    ws->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("No channel joined in time"));
    ws->deleteLater();
  }
}

void RealtimeHub::dropAll() {
  handshaking_.clear();
  // The map is emptied before any abort, so code running during one finds no clients. Detaching
  // keeps the disconnected handler out, which leaves deleteLater() to this loop.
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

std::optional<RealtimeHub::Frame> RealtimeHub::decode(RealtimeVersion version, const Json& m) {
  Frame f;
  if (version == RealtimeVersion::v2) {
    // All five places must be present: ["1","2","realtime:a","phx_leave",{}] passes, and either
    // ref may be null, but without the payload there are four and the frame is refused.
    if (!m.is_array() || m.size() != 5 || !validRef(m[0]) || !validRef(m[1]) || !m[2].is_string() ||
        !m[3].is_string() || !m[4].is_object())
      return std::nullopt;
    f.joinRef = m[0];
    f.ref = m[1];
    f.topic = m[2].get<std::string>();
    f.event = m[3].get<std::string>();
    f.payload = m[4];
  } else {
    if (!m.is_object()) return std::nullopt;
    const auto topic = m.find("topic"), event = m.find("event");
    if (topic == m.end() || !topic->is_string() || event == m.end() || !event->is_string()) return std::nullopt;
    f.topic = topic->get<std::string>();
    f.event = event->get<std::string>();
    // A missing ref or join_ref becomes null and a missing payload an empty object. A payload sent
    // as null is still refused below, since null is no object.
    f.ref = m.value("ref", Json());
    f.joinRef = m.value("join_ref", Json());
    f.payload = m.value("payload", Json::object());
    if (!validRef(f.ref) || !validRef(f.joinRef) || !f.payload.is_object()) return std::nullopt;
  }
  if (f.topic.empty() || f.event.empty()) return std::nullopt;
  return f;
}

void RealtimeHub::send(QWebSocket* ws, RealtimeVersion version, const Json& joinRef, const Json& ref,
                       const std::string& topic, const std::string& event, Json payload) {
  Json msg;
  // The array form keeps its five places, with null for an absent ref, because position is what
  // names a field there; the object form leaves a null join_ref out.
  if (version == RealtimeVersion::v2) {
    msg = Json::array({joinRef, ref, topic, event, std::move(payload)});
  } else {
    msg["topic"] = topic;
    msg["event"] = event;
    msg["payload"] = std::move(payload);
    msg["ref"] = ref;
    if (!joinRef.is_null()) msg["join_ref"] = joinRef;
  }
  ws->sendTextMessage(QString::fromStdString(msg.dump()));
}

// Echoes the frame's ref, join_ref and topic, by which a client pairs the answer with its request.
// A socket no longer in clients_ gets nothing.
void RealtimeHub::reply(QWebSocket* ws, const Frame& frame, const std::string& status, Json response) {
  auto it = clients_.find(ws);
  if (it == clients_.end()) return;
  send(ws, it->second.version, frame.joinRef, frame.ref, frame.topic, "phx_reply",
       Json{{"status", status}, {"response", std::move(response)}});
}

void RealtimeHub::refuseFrame(QWebSocket* ws, const Json& ref, const std::string& reason) {
  auto it = clients_.find(ws);
  if (it == clients_.end()) return;
  // A ref of another type, such as an object, is answered as null instead of being echoed.
  send(ws, it->second.version, Json(), validRef(ref) ? ref : Json(), kPhoenix, "phx_reply",
       Json{{"status", "error"}, {"response", Json{{"reason", reason}}}});
}

void RealtimeHub::onMessage(QWebSocket* ws, const QString& text) {
  auto cit = clients_.find(ws);
  if (cit == clients_.end()) return;
  // Runs before the channel lookup, so a frame on a channel whose token has just ended is answered
  // as unmatched. It removes channels, not clients, which keeps cit valid.
  expireTokens();
  Client& client = cit->second;
  // Too deep a frame is as malformed as one that is no JSON.
  const Json msg = readRequestJson(text.toStdString()).value;
  const auto frame = decode(client.version, msg);
  if (!frame) {
    const Json ref = msg.is_object() ? msg.value("ref", Json()) : Json();
    refuseFrame(ws, ref,
                client.version == RealtimeVersion::v2
                    ? "malformed message: expected [join_ref, ref, topic, event, payload]"
                    : "malformed message: expected an object with topic, event, payload and ref");
    return;
  }
  // This topic belongs to the connection itself and needs no join, so it is handled ahead of the
  // channel lookup.
  if (frame->topic == kPhoenix) {
    if (frame->event == "heartbeat") reply(ws, *frame, "ok", Json::object());
    else reply(ws, *frame, "error", Json{{"reason", "unknown event " + frame->event + " on phoenix"}});
    return;
  }
  // Also ahead of the lookup: a first join names a topic that is not in channels yet.
  if (frame->event == "phx_join") {
    onJoin(ws, client, *frame);
    return;
  }
  auto joined = client.channels.find(frame->topic);
  if (joined == client.channels.end()) {
    reply(ws, *frame, "error", Json{{"reason", "unmatched topic"}});
    return;
  }
  if (frame->event == "phx_leave") {
    client.channels.erase(joined);
    reply(ws, *frame, "ok", Json::object());
    return;
  }
  if (frame->event == "access_token") {
    // A token that no longer resolves leaves the channel's caller as it was; its changes stay scoped to it.
    const std::string token = textOf(frame->payload.value("access_token", Json()));
    if (auto caller = resolver_(token)) {
      // Caller and expiry change together, since expireTokens() judges a channel by both. The
      // client gets no reply whether the token was taken or not.
      joined->second.caller = *caller;
      joined->second.tokenExpiresAt = expiryOf(*caller, token);
    }
    return;
  }
  reply(ws, *frame, "error", Json{{"reason", "unsupported event " + frame->event}});
}

// Builds the channel aside and stores it once every listener has passed, so a refused rejoin
// leaves the topic's present channel and listeners working.
void RealtimeHub::onJoin(QWebSocket* ws, Client& client, const Frame& frame) {
  const auto refuse = [&](const std::string& reason) { reply(ws, frame, "error", Json{{"reason", reason}}); };
  const std::string token = textOf(frame.payload.value("access_token", Json()));
  // A join of a topic already joined replaces it; a new one beyond the cap is refused before any work.
  if (!client.channels.count(frame.topic) && static_cast<int>(client.channels.size()) >= limits_.maxChannelsPerSocket)
    return refuse("Too many channels: at most " + std::to_string(limits_.maxChannelsPerSocket) + " on one connection");
  const auto caller = resolver_(token);
  if (!caller) return refuse("Invalid or expired token");
  const Json config = frame.payload.value("config", Json::object());
  // A missing config or list gives a channel without listeners, which joins but receives no
  // changes. A config that is no object turns into null here and is refused by the next line.
  const Json changes = config.is_object() ? config.value("postgres_changes", Json::array()) : Json();
  if (!changes.is_array()) return refuse("config.postgres_changes must be a list");
  Joined joined;
  joined.joinRef = textOf(frame.joinRef);
  joined.caller = *caller;
  joined.tokenExpiresAt = expiryOf(*caller, token);
  Json ids = Json::array();
  for (const auto& c : changes) {
    if (!c.is_object()) return refuse("each postgres_changes entry must be an object");
    // The defaults apply to absent fields alone: without an event the listener takes "*", while an
    // event of 5 becomes empty and is refused as unknown.
    Binding b{0, textOf(c.value("event", Json("*"))), textOf(c.value("schema", Json("public"))),
              textOf(c.value("table", Json())), {}, {}};
    const std::string filter = textOf(c.value("filter", Json("")));
    const std::string shown = "[event: " + b.event + ", schema: " + b.schema + ", table: " + b.table +
                              ", filter: " + filter + "]";
    static const std::vector<std::string> kEvents = {"*", "INSERT", "UPDATE", "DELETE"};
    if (std::find(kEvents.begin(), kEvents.end(), b.event) == kEvents.end())
      return refuse("Unable to subscribe to changes with given parameters: unknown event " + shown);
    // A schema other than public is answered like a missing table, which is why publish() need not
    // compare schemas.
    const auto columns = b.schema == "public" ? columnsOf_(b.table) : std::nullopt;
    if (!columns) return refuse("Unable to subscribe to changes with given parameters: no such table " + shown);
    if (!filter.empty()) {
      // The first "=eq." splits the filter: in "status=eq.open" it stands at 6, giving the column
      // "status" and, from index 10, the value "open". A later "=eq." belongs to the value.
      const size_t eq = filter.find("=eq.");
      if (eq == std::string::npos) return refuse("Unable to subscribe: only column=eq.value filters are supported " + shown);
      b.filterColumn = filter.substr(0, eq);
      b.filterValue = filter.substr(eq + 4);
      if (std::find(columns->begin(), columns->end(), b.filterColumn) == columns->end())
        return refuse("Unable to subscribe to changes with given parameters: no such column " + shown);
    }
    // Ids run on across all sockets of the hub; those taken by a join that fails on a later entry
    // are not handed out again.
    b.id = nextId_++;
    ids.push_back(Json{{"id", b.id}, {"event", b.event}, {"schema", b.schema}, {"table", b.table}, {"filter", filter}});
    joined.bindings.push_back(std::move(b));
  }
  client.channels[frame.topic] = std::move(joined);
  // Stays set after the last channel is left, so the join deadline no longer applies to this
  // socket.
  client.joined = true;
  reply(ws, frame, "ok", Json{{"postgres_changes", ids}});
}

void RealtimeHub::expireTokens() {
  // Whole seconds, the unit of exp. A token whose exp equals now has already ended, and its
  // message says 0 seconds ago.
  const std::int64_t now = clock_->nowUtc().millisecondsSinceEpoch() / 1000;
  for (auto& [ws, client] : clients_) {
    for (auto it = client.channels.begin(); it != client.channels.end();) {
      const std::int64_t expiry = it->second.tokenExpiresAt;
      const Caller& caller = it->second.caller;
      // Asked on every pass, so ending a session closes its channels even where the expiry is 0.
      // Anonymous callers have no session to check.
      const bool ended = !caller.anon && !sessionLive_(caller.sessionId);
      if (!ended && (expiry == 0 || expiry > now)) {
        ++it;
        continue;
      }
      const std::string& topic = it->first;
      // Cuts the nine characters of the prefix, so "realtime:rooms" is reported as "rooms".
      const std::string channel = topic.rfind("realtime:", 0) == 0 ? topic.substr(9) : topic;
      const Json joinRef = it->second.joinRef.empty() ? Json() : Json(it->second.joinRef);
      // In v1 the join reference is left out of its own field, yet phx_close below carries it as
      // ref in both versions.
      const Json framedJoinRef = client.version == RealtimeVersion::v2 ? joinRef : Json();
      send(ws, client.version, framedJoinRef, Json(), topic, "system",
           Json{{"channel", channel}, {"extension", "system"}, {"status", "error"},
                {"message", ended && (expiry == 0 || expiry > now) ? std::string("Token has been revoked")
                                                  : "Token has expired " + std::to_string(now - expiry) + " seconds ago"}});
      send(ws, client.version, framedJoinRef, joinRef, topic, "phx_close", Json::object());
      // Comes last, because topic and caller refer into the entry being erased.
      it = client.channels.erase(it);
    }
  }
}

void RealtimeHub::publish(const std::vector<ChangeRecord>& changes) {
  expireTokens();
  const std::string stamp = clock_->nowUtc().toIso8601();
  for (const auto& change : changes) {
    const bool deleted = change.type == "DELETE";
    // Filters and visibility are judged by this row: the new state of an insert or update, the
    // last state of a delete. An update that moves a row out of a listener's filter is therefore
    // not sent to that listener.
    const Json& row = deleted ? change.oldRecord : change.record;
    Json sentOld = change.oldRecord;
    if (deleted) {
      const TableDef* t = findTable(change.table);
      sentOld = Json::object();
      // With an unknown table, or a row without its key, old_record stays an empty object.
      if (t && row.contains(t->key)) sentOld[t->key] = row[t->key];
    }
    for (auto& [ws, client] : clients_) {
      for (auto& [topic, joined] : client.channels) {
        Json ids = Json::array();
        // One frame per channel names all its matching listeners: if 3 listens to "*" and 4 to
        // "INSERT" on the same table, an insert is sent once with ids [3,4].
        for (const auto& b : joined.bindings) {
          if (b.table != change.table || (b.event != "*" && b.event != change.type)) continue;
          if (!b.filterColumn.empty()) {
            auto it = row.find(b.filterColumn);
            if (it == row.end()) continue;
            // Compared as text, the form the filter came in: 5 as "5", true as "true" and null as
            // "null".
            const std::string value = it->is_string() ? it->get<std::string>() : it->dump();
            if (value != b.filterValue) continue;
          }
          ids.push_back(b.id);
        }
        // Visibility is asked once per channel and after the matching, so channels without a
        // matching listener cost no check.
        if (ids.empty() || !visible_(joined.caller, change.table, row)) continue;
        Json data;
        data["schema"] = "public";
        data["table"] = change.table;
        data["commit_timestamp"] = stamp;
        data["type"] = change.type;
        data["record"] = change.record;
        data["old_record"] = sentOld;
        data["columns"] = Json::array();
        data["errors"] = Json();
        const Json joinRef = client.version == RealtimeVersion::v2 && !joined.joinRef.empty() ? Json(joined.joinRef) : Json();
        send(ws, client.version, joinRef, Json(), topic, "postgres_changes", Json{{"ids", ids}, {"data", data}});
      }
    }
  }
}

}  // namespace tenvora::local

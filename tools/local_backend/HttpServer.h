#pragma once
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Clock.h"

namespace tenvora::local {

struct ServerRequest {
  std::string method;
  std::string path;   // percent-decoded, without the query
  std::string query;  // raw, without "?"
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;
  // Who asks, as limits count callers: the peer's address, or the one a trusted proxy forwarded.
  std::string caller;

  std::string header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? std::string() : it->second;
  }
};

struct DeferredAnswer;

struct ServerResponse {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  ServerResponse(int status = 200, Headers headers = {}, std::string body = {})
      : status(status), headers(std::move(headers)), body(std::move(body)) {}

  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Set: the answer comes later, when this yields one; the connection waits and the server goes on serving.
  std::shared_ptr<DeferredAnswer> later;

  static ServerResponse json(int status, const std::string& body);
  static ServerResponse empty(int status);
  static ServerResponse deferred(std::shared_ptr<DeferredAnswer> answer);
};

// An answer that is not ready yet (a limit that slows a caller). Polled on a timer; dropped unanswered when its
// connection goes, which its destructor may tell whoever waits on it.
struct DeferredAnswer {
  virtual ~DeferredAnswer() = default;
  virtual std::optional<ServerResponse> poll() = 0;
};

// The first request in a connection's buffer: incomplete until its head and body have arrived.
struct RequestRead {
  enum class Outcome { incomplete, complete, malformed, tooLarge, headTooLarge };
  Outcome outcome = Outcome::incomplete;
  ServerRequest request;  // when complete
  qsizetype consumed = 0;  // bytes of the buffer it took, when complete
  qsizetype bodyLength = -1;  // the Content-Length once the head has arrived (0 without one)
};
RequestRead readRequest(const QByteArray& buffer);

// What a test asks the server to do with requests whose path starts with a prefix.
struct FaultRule {
  enum class Action { none, drop, hang, respond };
  std::string pathPrefix;
  std::string method;  // empty: every method
  std::chrono::milliseconds latency{0};
  Action action = Action::none;
  int status = 503;     // for respond
  std::string body;     // for respond (JSON)
  int remaining = -1;   // how many requests it applies to; -1 without end
  std::vector<std::pair<std::string, std::string>> headers = {};  // for respond
};

// The longest request, and the longest head of one: no client of ours comes near either.
inline constexpr qsizetype kMaxRequestBytes = 64 * 1024 * 1024;
inline constexpr qsizetype kMaxHeadBytes = 64 * 1024;

// What one caller may hold of the server, so no caller holds it for everyone.
struct ServerLimits {
  int maxConnections = 256;  // open at once; one more is answered 503 and closed
  // Open at once from one peer address (a trusted proxy aside); one more is answered 503 and closed.
  int maxConnectionsPerCaller = 32;
  // A head must arrive within this from its first byte, a body must move at least this often, and an idle
  // keep-alive connection is closed after it.
  std::chrono::milliseconds stall{10000};
  // A whole request, head and body, arrives within this of its first byte, however it trickles.
  std::chrono::milliseconds requestDeadline{60000};
  // The bodies all connections have announced and not yet sent in full; beyond it a request is answered 503.
  qsizetype maxPendingBodyBytes = 256 * 1024 * 1024;
  // Peers whose "X-Forwarded-For" names the caller; nobody's by default.
  std::vector<std::string> trustedProxies;
};

// The caller of a request from that peer: the peer itself, or, from a trusted proxy, the nearest forwarded
// address that is not one of the trusted proxies.
std::string callerAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies);

// A small HTTP/1.1 server with keep-alive, per-path latency and failures, and a hook that takes
// over a connection whose first request is a WebSocket upgrade.
class HttpServer : public QObject {
 public:
  using Handler = std::function<ServerResponse(const ServerRequest&)>;
  // Gets the socket with the upgrade request still unread, and its caller; answers whether it took it.
  using UpgradeHandler = std::function<bool(QTcpSocket*, const std::string& path, const std::string& caller)>;

  explicit HttpServer(Handler handler, std::shared_ptr<Clock> clock = systemClock(), ServerLimits limits = {},
                      QObject* parent = nullptr);
  bool listen(quint16 port);
  void close();  // stops listening and drops every open connection
  bool isListening() const { return server_.isListening(); }
  quint16 port() const { return server_.serverPort(); }
  void setUpgradeHandler(UpgradeHandler h) { upgrade_ = std::move(h); }

  void addFault(FaultRule rule) { faults_.push_back(std::move(rule)); }
  void clearFaults() { faults_.clear(); }
  int requestCount() const { return requests_; }
  int connectionCount() const { return static_cast<int>(connections_.size()); }
  // Closes every connection that stalled past the limit by the clock: a half-sent request is answered 408.
  // Runs on a timer; tests call it after moving their clock.
  void dropStalled();
  // Sends the deferred answers that are ready now. Runs on a timer; tests call it after moving their clock.
  void answerDeferred();
  int deferredCount() const { return static_cast<int>(deferred_.size()); }

 private:
  struct Connection {
    QByteArray buffer;
    bool busy = false;  // a response is pending (latency, hang)
    bool first = true;
    bool closing = false;  // answered with "Connection: close"
    std::int64_t headStartedMs = 0;  // when the request now arriving began (or the connection idled from)
    std::int64_t lastProgressMs = 0;
    std::int64_t firstByteMs = -1;  // when the first byte of the request now arriving came; -1 before it
    qsizetype announcedBody = -1;  // the Content-Length of the request now arriving, once its head is in
    std::string peer;
  };
  struct Pending {
    QPointer<QTcpSocket> socket;
    std::shared_ptr<DeferredAnswer> answer;
    bool keepAlive = true;
    bool head = false;  // a HEAD request: the answer goes without its body
  };
  std::int64_t nowMs() const { return clock_->nowUtc().millisecondsSinceEpoch(); }
  qsizetype pendingBodyBytes() const;
  void onNewConnection();
  void onReadyRead(QTcpSocket* socket);
  void process(QTcpSocket* socket);
  void write(QTcpSocket* socket, const ServerResponse& response, bool keepAlive);
  FaultRule* matchFault(const ServerRequest& request);
  bool trusted(const std::string& peer) const;
  int connectionsFrom(const std::string& peer) const;

  Handler handler_;
  std::shared_ptr<Clock> clock_;
  ServerLimits limits_;
  UpgradeHandler upgrade_;
  QTcpServer server_;
  QTimer stallCheck_;
  QTimer deferredCheck_;
  std::vector<Pending> deferred_;
  QElapsedTimer sinceSweep_;  // real time since the last look for stalled connections
  QHash<QTcpSocket*, Connection> connections_;
  std::vector<FaultRule> faults_;
  int requests_ = 0;
};

std::string percentDecode(std::string_view text);
// A query-string part: "+" is a blank (form encoding) as well as "%20"; a literal plus arrives as "%2B".
std::string formDecode(std::string_view text);

}  // namespace tenvora::local

/*
 * Serves HTTP/1.1 on the loopback address from Qt's event loop. Bytes from a socket go to
 * onReadyRead, which hands a WebSocket handshake to the upgrade handler or adds them to the
 * connection's buffer; process cuts one request at a time from it, applies a fault rule or calls
 * the handler, and write sends the answer. While a connection is busy its further requests stay
 * buffered, so answers keep the order of the requests. Answers not ready yet are parked in
 * deferred_ and polled by a timer, and a second timer ends stalled connections. connections_ is
 * the shared state: writing or aborting can remove a socket from it, so it is looked up again
 * afterwards.
 */
#include "tools/local_backend/HttpServer.h"

#include <QHostAddress>
#include <QTimer>

#include <algorithm>
#include <cctype>

namespace tenvora::local {
namespace {
const char* reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 406: return "Not Acceptable";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Entity";
    case 431: return "Request Header Fields Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
  }
}
std::string lower(std::string s) {
  // tolower is undefined for negative values, which a plain char holds for bytes above 127; hence
  // the cast.
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
std::string trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
  // For text of blanks alone both searches find nothing, so testing one of them is enough.
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}
// How often stalled connections are looked for; the limit itself is ServerLimits::stall.
constexpr std::chrono::seconds kStallCheckInterval{1};
// How often deferred answers are asked whether they are ready; what they wait for is timed by their own clock.
constexpr std::chrono::milliseconds kDeferredCheckInterval{200};

// The text goes into the JSON unescaped, so it must hold no quote or backslash.
ServerResponse busyAnswer(const char* why) {
  ServerResponse r = ServerResponse::json(503, std::string(R"({"message":")") + why + R"("})");
  r.headers.emplace_back("Retry-After", "1");
  return r;
}
}  // namespace

std::string percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Both hex digits must be there, which also keeps std::stoi from throwing. An incomplete or
    // invalid escape such as "%4" at the end or "%zz" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size() &&
        std::isxdigit(static_cast<unsigned char>(text[i + 1])) && std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      // Skips the two digits, so decoded text is not decoded again: "%2541" gives "%41", not "A".
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string formDecode(std::string_view text) {
  // Pluses become blanks before the escapes are decoded; the other way round an escaped plus would
  // be lost too. "a+b%2Bc" gives "a b+c".
  std::string blanks(text);
  for (auto& c : blanks)
    if (c == '+') c = ' ';
  return percentDecode(blanks);
}

RequestRead readRequest(const QByteArray& buf) {
  RequestRead out;
  const qsizetype headerEnd = buf.indexOf("\r\n\r\n");
  // The second half stops a head that never ends: without it the buffer would grow to the request
  // limit before a refusal.
  if (headerEnd > kMaxHeadBytes || (headerEnd < 0 && buf.size() > kMaxHeadBytes)) {
    out.outcome = RequestRead::Outcome::headTooLarge;
    return out;
  }
  // bodyLength is still -1 here, which tells callers that the head has not arrived, as opposed to
  // a body still missing.
  if (headerEnd < 0) return out;
  ServerRequest& req = out.request;
  const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
  const QList<QByteArray> start = lines.value(0).trimmed().split(' ');
  // Method, target and version are needed, so "GET /" alone is malformed; the version's text is
  // not looked at.
  if (start.size() < 3) {
    out.outcome = RequestRead::Outcome::malformed;
    return out;
  }
  req.method = start[0].toStdString();
  const std::string target = start[1].toStdString();
  const size_t q = target.find('?');
  // The target is split at "?" before decoding, so an escaped "%3F" stays part of the path.
  req.path = percentDecode(target.substr(0, q));
  req.query = q == std::string::npos ? std::string() : target.substr(q + 1);
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const std::string line = lines[i].toStdString();
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    // The trim also removes the "\r" that splitting at "\n" leaves behind. A name sent twice keeps
    // its last value.
    req.headers[lower(trim(line.substr(0, colon)))] = trim(line.substr(colon + 1));
  }
  // Digits only: a sign or any other text is no length, and reading it as one would split the stream elsewhere.
  long long length = 0;
  if (req.headers.count("content-length")) {
    const std::string text = req.header("content-length");
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
      out.outcome = RequestRead::Outcome::malformed;
      return out;
    }
    // Eighteen digits fit in a long long, so std::stoll cannot overflow; longer text is taken as
    // just over the limit and refused below.
    length = text.size() > 18 ? kMaxRequestBytes + 1 : std::stoll(text);
  }
  if (length > kMaxRequestBytes) {
    out.outcome = RequestRead::Outcome::tooLarge;
    return out;
  }
  out.bodyLength = static_cast<qsizetype>(length);
  // Still incomplete, but with the headers and bodyLength filled in: process counts the announced
  // body and onReadyRead reads the forwarded address from it. A head ending at 100 with a length
  // of 20 needs 124 bytes.
  if (buf.size() < headerEnd + 4 + length) return out;
  req.body = buf.mid(headerEnd + 4, static_cast<qsizetype>(length)).toStdString();
  out.consumed = headerEnd + 4 + static_cast<qsizetype>(length);
  out.outcome = RequestRead::Outcome::complete;
  return out;
}

ServerResponse ServerResponse::json(int status, const std::string& body) {
  return {status, {{"Content-Type", "application/json; charset=utf-8"}}, body};
}
ServerResponse ServerResponse::empty(int status) { return {status, {}, {}}; }
// The status of 200 and the empty body are never sent: process sees `later` set and waits for what
// its poll yields.
ServerResponse ServerResponse::deferred(std::shared_ptr<DeferredAnswer> answer) {
  ServerResponse r;
  r.later = std::move(answer);
  return r;
}

std::string callerAddress(const std::string& peer, const std::string& forwardedFor,
                          const std::vector<std::string>& trustedProxies) {
  const auto isTrusted = [&](const std::string& a) {
    return std::find(trustedProxies.begin(), trustedProxies.end(), a) != trustedProxies.end();
  };
  // A peer that is not a trusted proxy can write what it likes into the header, so its own address
  // counts.
  if (!isTrusted(peer) || forwardedFor.empty()) return peer;
  // Each proxy appends the address it heard from: the nearest one not a trusted proxy is the caller.
  std::vector<std::string> hops;
  size_t start = 0;
  // The last part ends at the text's size, which puts start one past it and ends the loop. For
  // "a,b" start goes 0, 2, 4; a trailing comma yields an empty hop, skipped below.
  while (start <= forwardedFor.size()) {
    const size_t comma = std::min(forwardedFor.find(',', start), forwardedFor.size());
    hops.push_back(trim(forwardedFor.substr(start, comma - start)));
    start = comma + 1;
  }
  // Read from the right, because entries further left may have been made up by the caller. With P
  // trusted, "a, b, P" gives b.
  for (auto it = hops.rbegin(); it != hops.rend(); ++it)
    if (!it->empty() && !isTrusted(*it)) return *it;
  return peer;
}

// The timers are only set up here; they run from a successful listen until close.
HttpServer::HttpServer(Handler handler, std::shared_ptr<Clock> clock, ServerLimits limits, QObject* parent)
    : QObject(parent), handler_(std::move(handler)), clock_(std::move(clock)), limits_(limits) {
  connect(&server_, &QTcpServer::newConnection, this, [this] { onNewConnection(); });
  stallCheck_.setInterval(kStallCheckInterval);
  connect(&stallCheck_, &QTimer::timeout, this, [this] { dropStalled(); });
  deferredCheck_.setInterval(kDeferredCheckInterval);
  connect(&deferredCheck_, &QTimer::timeout, this, [this] { answerDeferred(); });
}

bool HttpServer::listen(quint16 port) {
  if (!server_.listen(QHostAddress::LocalHost, port)) return false;
  stallCheck_.start();
  deferredCheck_.start();
  return true;
}

void HttpServer::close() {
  server_.close();
  stallCheck_.stop();
  deferredCheck_.stop();
  deferred_.clear();
  // The keys are copied and the table emptied before the sockets are aborted: abort emits
  // disconnected, and neither that slot nor a reading one may run for a connection being torn
  // down.
  const auto sockets = connections_.keys();
  connections_.clear();
  for (QTcpSocket* s : sockets) {
    s->disconnect(this);
    s->abort();
    s->deleteLater();
  }
}

bool HttpServer::trusted(const std::string& peer) const {
  // Compared as text, so an entry must be spelled as QHostAddress::toString prints the peer.
  return std::find(limits_.trustedProxies.begin(), limits_.trustedProxies.end(), peer) != limits_.trustedProxies.end();
}

// Refused sockets never enter connections_, so they do not count towards their peer's share.
int HttpServer::connectionsFrom(const std::string& peer) const {
  int n = 0;
  for (const auto& c : connections_) n += c.peer == peer;
  return n;
}

void HttpServer::onNewConnection() {
  // One signal may stand for several connections, so the queue is emptied each time.
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    const std::string peer = socket->peerAddress().toString().toStdString();
    // A trusted proxy speaks for many callers; it counts against the total only.
    const bool full = connections_.size() >= limits_.maxConnections;
    if (full || (!trusted(peer) && connectionsFrom(peer) >= limits_.maxConnectionsPerCaller)) {
      // Nothing it sends is read: the system's buffers hold it back.
      socket->setReadBufferSize(1);
      // This socket is not in connections_, so nothing else would delete it. Connected before the
      // write, which already starts the closing.
      connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      write(socket, busyAnswer(full ? "too many open connections" : "too many open connections from this caller"),
            false);
      continue;
    }
    Connection fresh;
    // Timed from the moment of acceptance, so a connection that never sends a byte is closed as
    // well.
    fresh.headStartedMs = fresh.lastProgressMs = nowMs();
    fresh.peer = peer;
    connections_.insert(socket, fresh);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
      // Only a socket still in the table is deleted here. deleteLater, because the socket is
      // emitting this very signal.
      if (connections_.remove(socket)) socket->deleteLater();
    });
  }
}

void HttpServer::onReadyRead(QTcpSocket* socket) {
  auto it = connections_.find(socket);
  if (it == connections_.end()) return;
  if (it->first && upgrade_) {
    // Look without reading, so a taken-over socket still holds its handshake.
    const QByteArray head = socket->peek(4096);
    // Until the head is whole or 4096 bytes are there, the bytes stay in the socket and not in the
    // buffer. headStartedMs alone times them, and dropStalled asks bytesAvailable to tell this
    // from an idle connection.
    if (head.indexOf("\r\n\r\n") < 0 && head.size() < 4096) return;
    const int sp1 = head.indexOf(' '), sp2 = head.indexOf(' ', sp1 + 1);
    if (sp1 > 0 && sp2 > sp1 && head.toLower().contains("upgrade: websocket")) {
      std::string target = head.mid(sp1 + 1, sp2 - sp1 - 1).toStdString();
      const std::string path = percentDecode(target.substr(0, target.find('?')));
      std::string forwarded;
      if (trusted(it->peer)) {
        const RequestRead read = readRequest(head);
        // A bodyLength of 0 or more means the head was parsed, even if its body is still missing.
        // Otherwise the header counts as absent and the caller is the proxy itself.
        if (read.outcome == RequestRead::Outcome::complete || read.bodyLength >= 0)
          forwarded = read.request.header("x-forwarded-for");
      }
      const std::string caller = callerAddress(it->peer, forwarded, limits_.trustedProxies);
      // Signals and table entry go before the handler runs, so a taken-over socket is neither read
      // nor timed out here. Path and caller are worked out earlier because erasing invalidates
      // `it`.
      socket->disconnect(this);
      connections_.erase(it);
      // On a refusal the socket is still ours to delete, and it is in no table any more.
      if (!upgrade_(socket, path, caller)) {
        socket->abort();
        socket->deleteLater();
      }
      return;
    }
  }
  it->first = false;
  // An answered refusal ends the connection: what else arrives is dropped, not kept.
  if (it->closing) {
    socket->readAll();
    return;
  }
  it->lastProgressMs = nowMs();
  // Later pieces do not move this time, so the deadline covers the whole request however slowly it
  // comes.
  if (it->buffer.isEmpty() && it->firstByteMs < 0) it->firstByteMs = it->lastProgressMs;
  // Checked before reading, so the buffer stays within the limit. It counts everything held: the
  // head, the body and requests queued behind a busy one.
  if (it->buffer.size() + socket->bytesAvailable() > kMaxRequestBytes) {
    write(socket, ServerResponse::json(413, R"({"message":"request too large"})"), false);
    return;
  }
  it->buffer += socket->readAll();
  process(socket);
}

// Handles at most one request and then calls itself for what is left in the buffer. While busy it
// returns at once; whoever sends the pending answer clears the flag and calls it again.
void HttpServer::process(QTcpSocket* socket) {
  auto it = connections_.find(socket);
  if (it == connections_.end() || it->busy || it->closing) return;
  QByteArray& buf = it->buffer;
  RequestRead read = readRequest(buf);
  if (read.outcome == RequestRead::Outcome::incomplete) {
    if (read.bodyLength >= 0 && it->announcedBody < 0) {
      // Set before the sum, so the sum includes this body, and taken back on refusal so it does
      // not weigh on others. With the default of 256 MiB, four bodies of 64 MiB fit exactly and a
      // fifth of one byte is refused.
      it->announcedBody = read.bodyLength;
      if (pendingBodyBytes() > limits_.maxPendingBodyBytes) {
        it->announcedBody = -1;
        write(socket, busyAnswer("too many request bodies in flight"), false);
      }
    }
    return;
  }
  it->announcedBody = -1;
  // These refusals close the connection: nothing was cut from the buffer, so where a next request
  // would begin is unknown.
  if (read.outcome == RequestRead::Outcome::headTooLarge) {
    write(socket, ServerResponse::json(431, R"({"message":"request head too large"})"), false);
    return;
  }
  if (read.outcome == RequestRead::Outcome::malformed) {
    write(socket, ServerResponse::json(400, R"({"code":"","message":"Bad request","details":"A malformed request line or Content-Length","hint":null})"), false);
    return;
  }
  if (read.outcome == RequestRead::Outcome::tooLarge) {
    write(socket, ServerResponse::json(413, R"({"message":"request too large"})"), false);
    return;
  }
  ServerRequest req = std::move(read.request);
  // Only this request's bytes go; what remains is the start of the next one, sent without waiting
  // for the answer.
  buf.remove(0, read.consumed);
  // A request already waiting behind this one started arriving now, as far as its deadline goes.
  it->firstByteMs = buf.isEmpty() ? -1 : nowMs();
  req.caller = callerAddress(it->peer, req.header("x-forwarded-for"), limits_.trustedProxies);
  ++requests_;
  const bool keepAlive = lower(req.header("connection")) != "close";

  FaultRule* fault = matchFault(req);
  // Copied, because the pointer leads into faults_ and a handler that adds or clears rules would
  // invalidate it.
  const FaultRule rule = fault ? *fault : FaultRule{};
  if (rule.action == FaultRule::Action::drop) {
    // abort emits disconnected, whose slot removes the entry, so `it` must not be used after this.
    socket->abort();
    return;
  }
  if (rule.action == FaultRule::Action::hang) {
    it->busy = true;  // never answered; the client's timeout ends it
    return;
  }
  ServerResponse response = rule.action == FaultRule::Action::respond
                                ? ServerResponse::json(rule.status, rule.body.empty() ? R"({"message":"injected failure"})" : rule.body)
                                : handler_(req);
  if (rule.action == FaultRule::Action::respond)
    response.headers.insert(response.headers.end(), rule.headers.begin(), rule.headers.end());
  if (req.method == "HEAD") response.body.clear();
  if (response.later) {
    // Holds back the connection's next requests and keeps dropStalled away until answerDeferred
    // clears it.
    it->busy = true;
    deferred_.push_back({socket, std::move(response.later), keepAlive, req.method == "HEAD"});
    return;
  }
  // The handler has already run, so its effects take place at once and only the answer is late.
  if (rule.latency.count() > 0) {
    it->busy = true;
    // The socket may be deleted while the timer runs; the guard then turns null instead of
    // dangling.
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(rule.latency, this, [this, guard, response, keepAlive] {
      if (!guard || !connections_.contains(guard.data())) return;
      connections_[guard.data()].busy = false;
      write(guard.data(), response, keepAlive);
      if (guard && connections_.contains(guard.data())) process(guard.data());
    });
    return;
  }
  write(socket, response, keepAlive);
  // write may have closed the socket and removed its entry, so the table is asked anew rather than
  // `it`.
  if (connections_.contains(socket)) process(socket);
}

void HttpServer::answerDeferred() {
  // Polled from a copy: an answer's write may start the next request on its connection, which may defer again.
  auto pending = std::move(deferred_);
  // A moved-from vector has no promised content; clearing makes it surely empty for answers
  // deferred during the loop.
  deferred_.clear();
  std::vector<Pending> waiting;
  for (auto& p : pending) {
    if (!p.socket || !connections_.contains(p.socket.data())) continue;  // gone: dropped unanswered
    std::optional<ServerResponse> ready = p.answer->poll();
    if (!ready) {
      waiting.push_back(std::move(p));
      continue;
    }
    if (p.head) ready->body.clear();
    // Cleared before process is called, which would otherwise return at once and leave the
    // buffered requests lying.
    connections_[p.socket.data()].busy = false;
    write(p.socket.data(), *ready, p.keepAlive);
    if (p.socket && connections_.contains(p.socket.data())) process(p.socket.data());
  }
  // Answers deferred during the loop go behind those already waiting, so the oldest are polled
  // first.
  for (auto& p : deferred_) waiting.push_back(std::move(p));
  deferred_ = std::move(waiting);
}

// A body counts in full until its last byte is in: 10 MiB announced with 9 MiB received still
// counts as 10.
qsizetype HttpServer::pendingBodyBytes() const {
  qsizetype total = 0;
  for (const auto& c : connections_)
    if (c.announcedBody > 0) total += c.announcedBody;
  return total;
}

void HttpServer::dropStalled() {
  const std::int64_t now = nowMs();
  // A sweep that comes late found the server itself busy (one long request): what waited meanwhile was not the
  // callers' stalling, so every connection's time starts again.
  const bool late = sinceSweep_.isValid() && sinceSweep_.elapsed() > 3 * std::chrono::milliseconds(kStallCheckInterval).count();
  // Real time, not clock_, so moving a test's clock does not look like a late sweep. The first
  // sweep has nothing to compare with and is never late.
  sinceSweep_.start();
  if (late) {
    for (auto& c : connections_) {
      c.headStartedMs = c.lastProgressMs = now;
      if (c.firstByteMs >= 0) c.firstByteMs = now;
    }
    return;
  }
  const std::int64_t limit = limits_.stall.count();
  enum class Ending { quiet, answered, abort };
  std::vector<std::pair<QTcpSocket*, Ending>> stalled;
  for (auto it = connections_.begin(); it != connections_.end(); ++it) {
    // Here the connection waits for the server, so its caller is not the one stalling.
    if (it->busy) continue;
    const bool bodyUnderWay = it->announcedBody >= 0;
    // A body is timed from its last piece, a head from its start. With a limit of 10 s, a head
    // trickling a byte a second is cut off after 10 s, while a body moving every 9 s goes on until
    // the request deadline.
    const std::int64_t since = bodyUnderWay ? it->lastProgressMs : it->headStartedMs;
    const bool pastDeadline = it->firstByteMs >= 0 && now - it->firstByteMs > limits_.requestDeadline.count();
    if (now - since <= limit && !pastDeadline) continue;
    // A refusal already answered whose caller neither reads nor closes ends without more words.
    const bool underWay = bodyUnderWay || !it->buffer.isEmpty() || it.key()->bytesAvailable() > 0;
    stalled.emplace_back(it.key(), it->closing ? Ending::abort : underWay ? Ending::answered : Ending::quiet);
  }
  // Handled after the scan, because removing entries while iterating connections_ would invalidate
  // the iterator.
  for (const auto& [socket, ending] : stalled) {
    if (!connections_.contains(socket)) continue;
    connections_.remove(socket);
    socket->disconnect(this);
    if (ending == Ending::abort) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    socket->setReadBufferSize(1);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // An idle connection is closed without a 408, which its client could take for the answer to
    // its next request.
    if (ending == Ending::answered) write(socket, ServerResponse::json(408, R"({"message":"request timed out"})"), false);
    else socket->disconnectFromHost();
  }
}

void HttpServer::write(QTcpSocket* socket, const ServerResponse& response, bool keepAlive) {
  // The next request's head is timed from the end of this answer.
  if (auto it = connections_.find(socket); it != connections_.end()) {
    it->headStartedMs = it->lastProgressMs = nowMs();
    it->closing = it->closing || !keepAlive;
  }
  std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reason(response.status) + "\r\n";
  // A header that would end the line early is left out rather than let text from a request shape the answer.
  for (const auto& [k, v] : response.headers)
    if ((k + v).find_first_of("\r\n") == std::string::npos) head += k + ": " + v + "\r\n";
  head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
  head += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  socket->write(head.data(), static_cast<qint64>(head.size()));
  socket->write(response.body.data(), static_cast<qint64>(response.body.size()));
  // Qt sends what is still buffered before it closes, so the answer is not cut short.
  if (!keepAlive) socket->disconnectFromHost();
}

// The first fitting rule in order of adding wins. A rule with `remaining` 2 serves two requests,
// then stays in the list at 0 and is passed over; -1 never counts down.
FaultRule* HttpServer::matchFault(const ServerRequest& request) {
  for (auto it = faults_.begin(); it != faults_.end(); ++it) {
    // rfind from position 0 can only match at the start, so this tests the prefix without
    // searching the path; an empty prefix fits every path.
    if (request.path.rfind(it->pathPrefix, 0) != 0) continue;
    if (!it->method.empty() && it->method != request.method) continue;
    if (it->remaining == 0) continue;
    if (it->remaining > 0) --it->remaining;
    return &*it;
  }
  return nullptr;
}

}  // namespace tenvora::local

#include "tests/tools/local_backend/StandIn.h"

#include <QHostAddress>
#include <QUrl>

#include <cctype>

#include "tests/support/RawHttpExchange.h"
#include "tools/local_backend/HttpServer.h"

namespace tenvora::test {

// Decodes each name and value before encoding it again, so an existing escape is not escaped
// twice: "select=id%2Cname" stays "select=id%2Cname", and "select=id,name" becomes the same. A
// part without "=" gains one, so "flag" comes out as "flag=".
std::string formEncodeQuery(const std::string& ourQuery) {
  static const char* hex = "0123456789ABCDEF";
  auto encode = [](const std::string& text) {
    std::string out;
    // Unsigned, because a negative char would be invalid for isalnum and would index outside the
    // hex table; byte 0xC3 gives 12 and 3, written "%C3".
    for (unsigned char c : text) {
      if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') {
        out += static_cast<char>(c);
      } else if (c == ' ') {
        out += '+';
      } else {
        out += '%';
        out += hex[c >> 4];
        out += hex[c & 15];
      }
    }
    return out;
  };
  std::string out;
  size_t start = 0;
  while (start < ourQuery.size()) {
    size_t end = ourQuery.find('&', start);
    if (end == std::string::npos) end = ourQuery.size();
    const std::string part = ourQuery.substr(start, end - start);
    // Only the first "=" separates name from value; a later one belongs to the value and leaves as
    // "%3D".
    const size_t eq = part.find('=');
    out += (out.empty() ? "" : "&") + encode(local::percentDecode(part.substr(0, eq))) + "=" +
           encode(eq == std::string::npos ? "" : local::percentDecode(part.substr(eq + 1)));
    start = end + 1;
  }
  return out;
}

// The order matters: the harness needs the clock, the account needs the harness, and signing in
// needs both harness and account. A derived fixture that overrides this calls it first.
void StandIn::SetUp() {
  harness = std::make_unique<local::LocalBackendHarness>(clock);
  owner = harness->landlord("owner@example.com");
  client = signIn(owner);
}

// A failed sign-in is recorded but does not stop the test here, since ASSERT cannot be used in a
// function that returns a value; the client is returned either way.
std::shared_ptr<BackendClient> StandIn::signIn(const local::LocalBackend::Account& account) {
  auto c = harness->makeClient();
  auto signedIn = runTask(c->signInWithPassword(account.email, account.password));
  EXPECT_TRUE(signedIn.ok()) << signedIn.error().toString();
  return c;
}

// An empty bearer falls back to the anonymous key. JSON is assumed only for a non-empty body whose
// caller named no content type, so an upload can pass its own.
HttpResponse StandIn::raw(const std::string& method, const std::string& pathAndQuery, const std::string& body,
                          const std::string& bearer, HttpHeaders headers) {
  HttpRequest r;
  r.method = method;
  r.url = harness->config().url + pathAndQuery;
  r.body = body;
  r.headers = std::move(headers);
  r.setHeader("apikey", harness->config().anonKey);
  r.setHeader("Authorization", "Bearer " + (bearer.empty() ? harness->config().anonKey : bearer));
  if (!body.empty() && !r.header("Content-Type")) r.setHeader("Content-Type", "application/json");
  return runTask(harness->http()->send(r));
}

std::pair<int, std::string> StandIn::rawExact(const std::string& method, const std::string& target,
                                              const std::string& body, const std::string& bearer) {
  const std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " +
                              harness->config().anonKey + "\r\nAuthorization: Bearer " + bearer +
                              "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
  return rawHttpExchange(harness->backend().port(), request);
}

Json StandIn::property(const std::string& id, const std::string& userId, const Json& parent) const {
  return Json{{"property_id", id}, {"parent_id", parent}, {"user_id", userId}, {"property_name", "P " + id},
              {"property_type", "site"}, {"owners", Json::array()}, {"updated_at", "2026-01-05T09:07:03.004Z"}};
}

// The text is kept in a member because it is written only once the connection opens, after the
// constructor has returned. Binding before connecting sets the source address; port 0 lets the
// system pick a free one.
SourcedRequest::SourcedRequest(quint16 port, const std::string& source, std::string request)
    : request_(std::move(request)) {
  QObject::connect(&socket_, &QTcpSocket::connected, [this] {
    socket_.write(request_.data(), static_cast<qint64>(request_.size()));
    sent_ = true;
  });
  socket_.bind(QHostAddress(QString::fromStdString(source)), 0);
  socket_.connectToHost(QHostAddress::LocalHost, port);
}

// Needs both conditions: a connection that never opened is also unconnected, but it sent nothing
// and so never counts as done.
bool SourcedRequest::done() {
  answer_ += socket_.readAll();
  return sent_ && socket_.state() == QAbstractSocket::UnconnectedState;
}

int SourcedRequest::status() const {
  const QList<QByteArray> line = answer_.left(answer_.indexOf("\r\n")).split(' ');
  return line.size() > 1 ? line[1].toInt() : 0;
}

std::string SourcedRequest::body() const {
  const qsizetype split = answer_.indexOf("\r\n\r\n");
  return split < 0 ? std::string() : answer_.mid(split + 4).toStdString();
}

namespace {
// "Connection: close" matters here, as SourcedRequest::done waits for the server to end the
// connection.
std::string post(const std::string& anonKey, const std::string& target, const std::string& body) {
  return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\napikey: " + anonKey + "\r\nAuthorization: Bearer " +
         anonKey + "\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}
}  // namespace

std::string signInRequest(const std::string& anonKey, const std::string& email, const std::string& password) {
  return post(anonKey, "/auth/v1/token?grant_type=password", Json{{"email", email}, {"password", password}}.dump());
}

std::string functionRequest(const std::string& anonKey, const std::string& name, const Json& body) {
  return post(anonKey, "/functions/v1/" + name, body.dump());
}

// With one request answered at once and another held for 3 seconds, the clock moves three steps
// and 3 s is returned. On reaching the limit it returns with requests still open, so callers check
// done or status.
std::chrono::seconds pump(local::LocalBackend& backend, FakeClock& clock, const std::vector<SourcedRequest*>& requests,
                          std::chrono::seconds limit) {
  const auto open = [&] {
    int n = 0;
    // Asks each request without stopping early, because done also reads what has arrived on its
    // socket.
    for (auto* r : requests) n += !r->done();
    return n;
  };
  // Answered, or every open one held back by the stand-in: only moving the clock brings more.
  const auto settled = [&] {
    const int n = open();
    return n == 0 || backend.deferredAnswerCount() >= n;
  };
  std::chrono::seconds moved{0};
  waitUntil(settled);
  while (open() > 0 && moved < limit) {
    clock.advance(std::chrono::seconds(1));
    moved += std::chrono::seconds(1);
    backend.answerDeferred();
    // Lets released answers arrive before open requests are counted again; otherwise the clock
    // would move a second too far.
    waitUntil(settled);
  }
  return moved;
}

Frame frameOf(const Json& m, bool v2) {
  Frame f;
  if (v2 && m.is_array() && m.size() == 5 && m[2].is_string() && m[3].is_string())
    f = {m[0], m[1], m[2].get<std::string>(), m[3].get<std::string>(), m[4]};
  else if (!v2 && m.is_object())
    f = {m.value("join_ref", Json()), m.value("ref", Json()), m.value("topic", std::string()),
         m.value("event", std::string()), m.value("payload", Json())};
  // Callers look up keys in the payload directly, which throws on a non-object. An unrecognised
  // message, including the discarded value from RawSocket::next, thus reads as an empty frame.
  if (!f.payload.is_object()) f.payload = Json::object();
  return f;
}

// Version 2 is positional, so a null join reference keeps its slot; the object form leaves that
// key out.
std::string frameText(bool v2, const Json& joinRef, const Json& ref, const std::string& topic,
                      const std::string& event, const Json& payload) {
  if (v2) return Json::array({joinRef, ref, topic, event, payload}).dump();
  Json m = {{"topic", topic}, {"event", event}, {"payload", payload}, {"ref", ref}};
  if (!joinRef.is_null()) m["join_ref"] = joinRef;
  return m.dump();
}

// Handlers are attached before opening so that no early message or close is missed. The
// constructor also returns when the handshake is refused, so callers check connected.
RawSocket::RawSocket(const BackendConfig& config, const std::string& vsn) {
  QObject::connect(&socket_, &QWebSocket::textMessageReceived, [this](const QString& t) {
    messages_.push_back(Json::parse(t.toStdString(), nullptr, false));
  });
  QObject::connect(&socket_, &QWebSocket::disconnected, [this] { closed_ = true; });
  std::string url = config.realtimeUrl() + "/websocket?apikey=" + config.anonKey;
  if (!vsn.empty()) url += "&vsn=" + vsn;
  socket_.open(QUrl(QString::fromStdString(url)));
  waitUntil([this] { return connected() || closed_; });
}

Json RawSocket::next(int limitMs) {
  // A close ends the wait early, yet messages that came before it are still handed out in order.
  if (!waitUntil([this] { return messages_.size() > taken_ || closed_; }, limitMs) || messages_.size() <= taken_)
    return Json::value_t::discarded;
  return messages_[taken_++];
}

}  // namespace tenvora::test

#pragma once
#include <QTcpSocket>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

// A query string as published clients send it: form encoding, blanks as "+", everything but letters,
// digits and "*-._" percent-encoded.
std::string formEncodeQuery(const std::string& ourQuery);

// A stand-in with one signed-in landlord, and raw requests beside the client.
class StandIn : public ::testing::Test {
 protected:
  void SetUp() override;

  // A request straight to the stand-in with the key, and the bearer when given.
  HttpResponse raw(const std::string& method, const std::string& pathAndQuery, const std::string& body = {},
                   const std::string& bearer = {}, HttpHeaders headers = {});
  // The same over a bare socket, with the target sent exactly as given (no client tidies its dots); answers
  // the status and the body.
  std::pair<int, std::string> rawExact(const std::string& method, const std::string& target, const std::string& body,
                                       const std::string& bearer);
  std::shared_ptr<BackendClient> signIn(const local::LocalBackend::Account& account);
  Json property(const std::string& id, const std::string& userId, const Json& parent = Json()) const;
  // Rows as the administrator sees them.
  Json rows(const std::string& table) { return harness->backend().adminRows(table); }

  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2026, 1, 15, 9, 0));
  std::unique_ptr<local::LocalBackendHarness> harness;
  local::LocalBackend::Account owner;
  std::shared_ptr<BackendClient> client;
};

// One request written out by hand ("Connection: close") from a chosen loopback address (127.0.0.2, ...): a
// caller as the stand-in's limits count them. A limit may hold its answer back; `pump` moves the clock until
// it comes.
class SourcedRequest {
 public:
  SourcedRequest(quint16 port, const std::string& source, std::string request);
  // Takes what arrived; true once the server has answered and closed.
  bool done();
  int status() const;
  std::string body() const;

 private:
  QTcpSocket socket_;
  std::string request_;
  QByteArray answer_;
  bool sent_ = false;
};
std::string signInRequest(const std::string& anonKey, const std::string& email, const std::string& password);
std::string functionRequest(const std::string& anonKey, const std::string& name, const Json& body);
// Delivers events and moves the clock a second at a time, answering what the stand-in held back, until every
// request is answered or the limit passed; answers the time the clock moved.
std::chrono::seconds pump(local::LocalBackend& backend, FakeClock& clock, const std::vector<SourcedRequest*>& requests,
                          std::chrono::seconds limit = std::chrono::seconds(600));

// A realtime frame of either protocol version, read into its parts.
struct Frame {
  Json joinRef, ref;
  std::string topic, event;
  Json payload;
};
Frame frameOf(const Json& message, bool v2);
std::string frameText(bool v2, const Json& joinRef, const Json& ref, const std::string& topic, const std::string& event,
                      const Json& payload);

// A raw realtime socket speaking one protocol version, collecting what the stand-in sends.
class RawSocket {
 public:
  RawSocket(const BackendConfig& config, const std::string& vsn);
  bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  void sendText(const std::string& text) { socket_.sendTextMessage(QString::fromStdString(text)); }
  void sendBinary(const QByteArray& bytes) { socket_.sendBinaryMessage(bytes); }
  // Waits for the next message after those already taken; discarded JSON when none comes.
  Json next(int limitMs = 3000);
  QWebSocketProtocol::CloseCode closeCode() const { return socket_.closeCode(); }
  std::string closeReason() const { return socket_.closeReason().toStdString(); }
  bool closed() const { return closed_; }

 private:
  QWebSocket socket_;
  std::vector<Json> messages_;
  size_t taken_ = 0;
  bool closed_ = false;
};

}  // namespace tenvora::test

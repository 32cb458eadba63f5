#pragma once
#include <QString>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/backend/BackendConfig.h"
#include "core/foundation/Clock.h"
#include "core/foundation/Json.h"
#include "tools/local_backend/HttpServer.h"
#include "tools/local_backend/ServerFunctions.h"

namespace tenvora::sqlite {
class Database;
class Transaction;
}  // namespace tenvora::sqlite

namespace tenvora::local {

class AuthService;
class RestService;
class StorageService;
class RealtimeHub;

struct LocalBackendOptions {
  quint16 port = 0;         // 0 picks a free port
  QString dataDir;          // empty: everything in memory, gone at the end
  std::shared_ptr<Clock> clock = systemClock();
  std::chrono::seconds accessTokenLifetime{3600};
  bool printMail = true;    // write e-mailed messages to stderr
  std::string inviteLinkBase = "tenvora://invite";
  ServerLimits limits;               // connections, stalls, bodies in flight and the proxies trusted
  // Times the stalls. Apart from `clock`, so a test that moves the backend's time by hours ends no connection.
  std::shared_ptr<Clock> connectionClock = systemClock();
  int maxRealtimeSockets = 256;      // realtime sockets open at once
  int maxChannelsPerSocket = 100;    // realtime channels joined on one socket
  int maxRealtimeSocketsPerCaller = 16;  // realtime sockets open at once from one caller
};

// The loopback stand-in of the hosted backend: REST tables, auth, server functions, storage and
// realtime on 127.0.0.1, rows in SQLite with foreign keys on.
class LocalBackend {
 public:
  // How often, by the clock, requests to the auth service and the functions remove what no rule needs any more.
  static constexpr std::chrono::seconds kPruneInterval{60};

  explicit LocalBackend(LocalBackendOptions options = {});
  ~LocalBackend();
  LocalBackend(const LocalBackend&) = delete;
  LocalBackend& operator=(const LocalBackend&) = delete;

  // Listens on the port (the same one again after stop() when it was picked); false when taken.
  bool start();
  // Stops listening and drops every connection; the data stays.
  void stop();
  bool isRunning() const;
  quint16 port() const { return port_; }
  std::string url() const;
  const std::string& anonKey() const { return anonKey_; }
  BackendConfig config() const { return {url(), anonKey_}; }

  // --- administration (tests, demo) ---
  struct Account {
    std::string userId;
    std::string email;
    std::string password;
  };
  // A confirmed account with its "users" row; role "landlord" (stored as null) or a staff role with its owner.
  Account createAccount(const std::string& email, const std::string& password, const std::string& role = "landlord",
                        const std::string& createdBy = {}, const std::string& firstName = "Test",
                        const std::string& lastName = "User");
  // The demo landlord. With a data folder its password is made once and kept there (owner-only), so every
  // start answers the same one; in memory a new one each call.
  Account seedDemo(const std::string& email = "demo@tenvora.local");
  // For trying the application at scale: fills an account that has no units yet with a large portfolio (10 sites
  // of 20 buildings of 10 floors, rooms up to 20,000 nodes, 5,000 leases with 10 payments each, 50,000 expenses).
  void seedLargePortfolio(const std::string& userId);
  // Signs with a new secret from now on, as a hosted key rotation does: issued access tokens stop
  // working, refresh tokens go on.
  void replaceSigningSecret();
  // Changes a row as an administrator would (no policies), and tells realtime subscribers.
  void adminUpdate(const std::string& table, const std::string& keyValue, const Json& values);
  // Inserts a row as an administrator would.
  void adminInsert(const std::string& table, const Json& row);
  // Removes a row as an administrator would.
  void adminDelete(const std::string& table, const std::string& keyValue);
  // Every row of a table, unscoped.
  Json adminRows(const std::string& table);
  // Every stored object: bucket, path, content type, cache control, owner and the bytes as text.
  Json adminObjects();
  // Failed sign-ins and wrong codes at the address within the past hour, from every caller.
  int failedGuesses(const std::string& email);
  // Rows of codes, proofs, failure counts, locks and pending sign-ups: what guesses and sign-ups leave behind.
  int accountStateRows();
  // Empties every table, account, object and code; keeps the keys.
  void reset();
  // Tests: every change to rows, accounts and objects after beginUndoable() is undone by undoChanges().
  void beginUndoable();
  void undoChanges();

  // Caps every table read at this many rows, as hosted backends do (none: no cap).
  void setMaxRows(std::optional<int> rows);
  // Answers 414 to a request whose path and query are longer than this (none: no limit).
  void setMaxRequestLine(std::optional<std::size_t> characters) { maxRequestLine_ = characters; }

  // Answers a request as the server does for one read off a socket, faults aside (the fuzz target's way in).
  ServerResponse respond(const ServerRequest& request) { return route(request); }

  void addFault(FaultRule rule);
  void clearFaults();
  int requestCount() const;
  int openConnectionCount() const;
  // Closes the connections that stalled past the limit by the connection clock, and the realtime sockets that
  // joined no channel in time (a timer does it every second).
  void dropStalledConnections();
  // Sends the answers a limit held back that are due by the clock (a timer looks several times a second).
  void answerDeferred();
  int deferredAnswerCount() const;
  void dropRealtimeConnections();
  int realtimeClientCount() const;
  int realtimeChannelCount() const;

  const std::vector<MailMessage>& mail() const { return mail_; }
  // The code of the newest message to that address.
  std::optional<std::string> lastCodeFor(const std::string& email) const;
  std::optional<std::string> lastMailBodyFor(const std::string& email) const;

 private:
  ServerResponse route(const ServerRequest& request);
  ServerResponse dispatch(const ServerRequest& request);
  void openDatabase();
  void storeSigningSecret(std::string secret);
  std::string keptDemoPassword() const;
  void publish(std::vector<ChangeRecord> changes);
  // Bounded growth: what no rule needs any more goes, at most once per kPruneInterval by the clock.
  void pruneNowAndThen();

  LocalBackendOptions options_;
  std::unique_ptr<sqlite::Database> db_;
  std::unique_ptr<sqlite::Transaction> undoable_;
  std::string jwtSecret_;
  std::string anonKey_;
  std::unique_ptr<AuthService> auth_;
  std::unique_ptr<RestService> rest_;
  std::unique_ptr<StorageService> storage_;
  std::unique_ptr<ServerFunctions> functions_;
  std::unique_ptr<RealtimeHub> realtime_;
  std::unique_ptr<HttpServer> http_;
  quint16 port_ = 0;
  std::vector<MailMessage> mail_;
  std::optional<std::size_t> maxRequestLine_;
  std::optional<std::int64_t> lastPruneMs_;
};

}  // namespace tenvora::local

/*
 * Joins one SQLite database and the services that share it into a backend on the loopback address.
 * A request enters at route(), which turns thrown errors into answers, and goes on to dispatch(),
 * which checks the API key, resolves the caller and picks a service by path prefix. Changes
 * reported by the REST service and the server functions come back through publish() to the
 * realtime hub, which asks the auth and REST services who may see a row. The admin methods go to
 * the database directly, past those checks. The database and its secret must be ready before the
 * services are built.
 */
#include "tools/local_backend/LocalBackend.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <stdexcept>

#include "core/data/sqlite/Sqlite.h"
#include "core/platform/PlatformName.h"
#include "tools/local_backend/AccountCodes.h"
#include "tools/local_backend/AuthService.h"
#include "tools/local_backend/RealtimeHub.h"
#include "tools/local_backend/RestService.h"
#include "tools/local_backend/Schema.h"
#include "tools/local_backend/StorageService.h"
#include "tools/local_backend/Tokens.h"

namespace tenvora::local {
namespace {
// Searching backwards from position 0 can match only at the very start, so this is a prefix test:
// "Bearer abc" gives "abc", and any other header gives an empty token.
std::string bearerOf(const ServerRequest& r) {
  const std::string h = r.header("authorization");
  return h.rfind("Bearer ", 0) == 0 ? h.substr(7) : std::string();
}
// Creates the file owner-only when missing, and narrows it to the owner when it is there.
void keepOwnerOnly(const QString& path) {
  QFile file(path);
  // NewOnly makes open() fail on a file that already exists, so one that appears after the check
  // keeps its contents and falls through to the permission change below.
  if (!file.exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner)) {
    file.close();
    return;
  }
  file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
}
// The header wins. The query is read only when the header is empty, and of repeated apikey
// parameters the last one parsed counts.
std::string apikeyOf(const ServerRequest& r) {
  std::string key = r.header("apikey");
  if (key.empty())
    for (const auto& [k, v] : parseQuery(r.query))
      if (k == "apikey") key = v;
  return key;
}
}  // namespace

LocalBackend::LocalBackend(LocalBackendOptions options) : options_(std::move(options)) {
  openDatabase();
  // jwtSecret_ was loaded or made by openDatabase(), so that call has to come first.
  auth_ = std::make_unique<AuthService>(*db_, options_.clock, jwtSecret_, options_.accessTokenLifetime);
  // realtime_ is still null here. The lambda reads it only when a change is reported, so no
  // service may report one before the constructor is done.
  auto sink = [this](std::vector<ChangeRecord> changes) { publish(std::move(changes)); };
  rest_ = std::make_unique<RestService>(*db_, options_.clock, sink);
  storage_ = std::make_unique<StorageService>(*db_, *rest_);
  functions_ = std::make_unique<ServerFunctions>(
      *db_, *auth_, options_.clock,
      [this](const MailMessage& m) {
        // Kept in sending order, which lastCodeFor() and lastMailBodyFor() rely on when they
        // search from the back.
        mail_.push_back(m);
        if (options_.printMail) std::fprintf(stderr, "mail to %s: %s: %s\n", m.to.c_str(), m.subject.c_str(), m.body.c_str());
      },
      sink, [this] { return options_.inviteLinkBase; });
  // The hub knows neither tokens nor tables itself. It asks through these callbacks, so a
  // subscriber is judged by the same auth and row rules as a REST request.
  realtime_ = std::make_unique<RealtimeHub>(
      [this](const std::string& token) -> std::optional<Caller> {
        // The hub expects an empty optional for a refused token, while callerFor() throws an error
        // made for HTTP answers, so the one is turned into the other here.
        try {
          return auth_->callerFor(token, anonKey_);
        } catch (const ApiError&) {
          return std::nullopt;
        }
      },
      [this](const std::string& sessionId) { return auth_->sessionLive(sessionId); },
      [this](const std::string& key) { return key == anonKey_; },
      [this](const Caller& caller, const std::string& table, const Json& row) {
        // An unknown table counts as not visible.
        const TableDef* t = findTable(table);
        return t && rest_->rowVisible(*t, caller, row);
      },
      [](const std::string& table) -> std::optional<std::vector<std::string>> {
        const TableDef* t = findTable(table);
        if (!t) return std::nullopt;
        std::vector<std::string> names;
        for (const auto& c : t->columns) names.push_back(c.name);
        return names;
      },
      options_.clock,
      RealtimeLimits{options_.maxRealtimeSockets, options_.maxChannelsPerSocket, options_.maxRealtimeSocketsPerCaller},
      options_.connectionClock);
  http_ = std::make_unique<HttpServer>([this](const ServerRequest& r) { return route(r); }, options_.connectionClock,
                                       options_.limits);
  // Compares the whole path, so an upgrade to any other path returns false before the hub is given
  // the socket.
  http_->setUpgradeHandler([this](QTcpSocket* socket, const std::string& path, const std::string& caller) {
    return path == "/realtime/v1/websocket" && realtime_->take(socket, caller);
  });
}

// Closes the server and the hub while every member is still alive. Members are destroyed in
// reverse order of declaration, so without this mail_, which the mail callback writes to, would be
// gone before http_.
LocalBackend::~LocalBackend() {
  if (http_) http_->close();
  realtime_.reset();
}

void LocalBackend::openDatabase() {
  sqlite::OpenOptions o;
  o.foreignKeys = true;
  std::string path = ":memory:";
  if (!options_.dataDir.isEmpty()) {
    QDir().mkpath(options_.dataDir);
    const QString file = QDir(options_.dataDir).filePath(QStringLiteral("local_backend.db"));
    // The database holds the signing secret: owner-only, and SQLite gives its journal files the same mode.
    keepOwnerOnly(file);
    // keepOwnerOnly() may just have made an empty file here. SQLite takes a file of zero length as
    // a new database.
    path = file.toStdString();
  } else {
    // A database in memory has no file to put a write-ahead log beside.
    o.wal = false;
  }
  db_ = sqlite::Database::open(path, o);
  db_->exec("CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)");
  for (const auto& t : backendTables()) db_->exec(t.createSql());
  AuthService::createTables(*db_);
  ServerFunctions::createTables(*db_);
  StorageService::createTables(*db_);
  // The anonymous key is public by design; it stays the same for a data folder so a built client keeps working.
  if (auto row = db_->queryOne("SELECT value FROM meta WHERE key = 'anon_key'")) {
    anonKey_ = row->text("value").value_or("");
  } else {
    Json claims;
    claims["iss"] = "tenvora-local-backend";
    claims["role"] = "anon";
    claims["ref"] = randomToken(12);
    // The signing secret is dropped at once, so this signature cannot be checked later. dispatch()
    // and the hub compare the key as a whole string instead. The random ref also makes the key
    // differ between data folders.
    anonKey_ = signJwt(claims, randomToken(32));
    db_->execute("INSERT INTO meta (key, value) VALUES ('anon_key', ?)", {anonKey_});
  }
  // Kept like the anonymous key, so the sessions of a data folder outlive a restart.
  if (auto row = db_->queryOne("SELECT value FROM meta WHERE key = 'jwt_secret'"))
    jwtSecret_ = row->text("value").value_or("");
  // Covers a missing row as well as a null or empty value, which is why the secret is stored with
  // an upsert.
  if (jwtSecret_.empty()) storeSigningSecret(randomToken(32));
}

// Keeps the member and the stored row in step. It leaves auth_ alone, because openDatabase() calls
// it before auth_ exists; later callers must tell auth_ themselves, as replaceSigningSecret()
// does.
void LocalBackend::storeSigningSecret(std::string secret) {
  jwtSecret_ = std::move(secret);
  db_->execute("INSERT INTO meta (key, value) VALUES ('jwt_secret', ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value",
               {jwtSecret_});
}

void LocalBackend::replaceSigningSecret() {
  storeSigningSecret(randomToken(32));
  auth_->setSigningSecret(jwtSecret_);
}

// Once a port was bound, port_ wins over the option. With option 0 the first call may get 50123;
// stop() leaves port_ at 50123, so the next call asks for 50123 and clients keep their address. A
// call while listening changes nothing.
bool LocalBackend::start() {
  if (http_->isListening()) return true;
  if (!http_->listen(port_ ? port_ : options_.port)) return false;
  port_ = http_->port();
  return true;
}

// Listening ends first, so no client can come back while the hub drops its sockets.
void LocalBackend::stop() {
  http_->close();
  realtime_->dropAll();
}

bool LocalBackend::isRunning() const { return http_->isListening(); }

// port_ is 0 until the first successful start(), so the address is of use only after that.
std::string LocalBackend::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LocalBackend::publish(std::vector<ChangeRecord> changes) { realtime_->publish(changes); }

namespace {
// Nothing may escape into the event loop: a fault of the stand-in is a 500 in the backend's shape.
template <typename Answer>
ServerResponse guarded(Answer&& answer) {
  try {
    return answer();
  } catch (const ApiError& e) {
    return e.toResponse();
  } catch (const std::exception& e) {
    return ApiError{500, "XX000", std::string("internal error: ") + e.what(), "", ""}.toResponse();
  }
}
// A deferred answer whose faults are answered like those of any other.
struct GuardedAnswer : DeferredAnswer {
  explicit GuardedAnswer(std::shared_ptr<DeferredAnswer> inner) : inner_(std::move(inner)) {}
  // guarded() has to return a ServerResponse, so the polled answer leaves through ready, and the
  // default response, counted on to have status 200, means that nothing was thrown. If the inner
  // poll() throws an ApiError with status 429, fault.status is 429 and that answer is sent.
  // Otherwise ready is returned, still empty while the answer is waiting.
  std::optional<ServerResponse> poll() override {
    std::optional<ServerResponse> ready;
    ServerResponse fault = guarded([&] {
      ready = inner_->poll();
      return ServerResponse{};
    });
    return fault.status != 200 ? std::optional<ServerResponse>(std::move(fault)) : ready;
  }
  std::shared_ptr<DeferredAnswer> inner_;
};
}  // namespace

ServerResponse LocalBackend::route(const ServerRequest& request) {
  ServerResponse answer = guarded([&] { return dispatch(request); });
  // guarded() above covers only the call to dispatch(). A deferred answer is polled after that
  // call has returned, so it needs a guard of its own.
  if (answer.later) answer.later = std::make_shared<GuardedAnswer>(std::move(answer.later));
  return answer;
}

void LocalBackend::setMaxRows(std::optional<int> rows) { rest_->setMaxRows(rows); }

// The order of the checks matters. Public storage reads are answered before the key check, so a
// plain link works without a key. Auth requests are answered before the bearer token is resolved,
// so a token that callerFor() refuses does not by itself turn them away here.
ServerResponse LocalBackend::dispatch(const ServerRequest& request) {
  const std::string& path = request.path;
  // The 1 stands for the question mark and is added even when the query is empty. A path of 30 and
  // a query of 69 characters make 100, which passes a limit of 100 and is refused at 99.
  if (maxRequestLine_ && path.size() + 1 + request.query.size() > *maxRequestLine_)
    return ServerResponse::json(414, R"({"code":"","message":"URI Too Long","details":null,"hint":null})");
  // Storage and auth get the path with its leading slash: from "/storage/v1/object/a", substr(11)
  // leaves "/object/a". The REST service and the functions get theirs without it.
  if (path.rfind("/storage/v1/", 0) == 0 && StorageService::isPublicRead(request))
    return storage_->handle(request, Caller{}, path.substr(11));
  const std::string key = apikeyOf(request);
  if (key.empty())
    return ServerResponse::json(401, R"({"message":"No API key found in request","hint":"No `apikey` request header or url param was found."})");
  if (key != anonKey_) return ServerResponse::json(401, R"({"message":"Invalid API key","hint":"Double check your Supabase `anon` or `service_role` API key."})");
  if (path.rfind("/auth/v1/", 0) == 0 || path.rfind("/functions/v1/", 0) == 0) pruneNowAndThen();
  if (path.rfind("/auth/v1/", 0) == 0) {
    ServerResponse answer = auth_->handle(request, path.substr(8));
    // Sessions ended by a sign-out or a password change close their realtime channels now, not at the next check.
    if ((path == "/auth/v1/logout" && answer.status == 204) ||
        (path == "/auth/v1/user" && request.method == "PUT" && answer.status == 200))
      realtime_->expireTokens();
    return answer;
  }
  Caller caller;
  // A refused token is answered in the error shape of the service that the path names, since each
  // has its own.
  try {
    caller = auth_->callerFor(bearerOf(request), anonKey_);
  } catch (const ApiError& e) {
    if (path.rfind("/functions/v1/", 0) == 0) return functionError(401, e.message);
    if (path.rfind("/storage/v1/", 0) == 0) return storageError(403, "Unauthorized", e.message);
    return e.toResponse();
  }
  // Must stand before the "/rest/v1/" test, which matches these paths too and would take "rpc" for
  // the start of a table path.
  if (path.rfind("/rest/v1/rpc/", 0) == 0) return rest_->rpc(request, caller, path.substr(13));
  if (path.rfind("/rest/v1/", 0) == 0) return rest_->handle(request, caller, path.substr(9));
  if (path.rfind("/functions/v1/", 0) == 0) {
    ServerResponse answer = functions_->handle(request, caller, path.substr(14));
    // A reset or a removal may have ended sessions.
    realtime_->expireTokens();
    return answer;
  }
  if (path.rfind("/storage/v1/", 0) == 0) return storage_->handle(request, caller, path.substr(11));
  return ServerResponse::json(404, R"({"message":"no route"})");
}

void LocalBackend::pruneNowAndThen() {
  const std::int64_t now = options_.clock->nowUtc().millisecondsSinceEpoch();
  // The first call finds no earlier time and prunes. After that a call 59,999 ms later returns
  // here and one 60,000 ms later goes on. If the clock is set back the difference is negative, and
  // pruning waits until the clock has caught up.
  if (lastPruneMs_ && now - *lastPruneMs_ < std::chrono::milliseconds(kPruneInterval).count()) return;
  // Noted before the work, so a prune that throws is not tried again by the very next request.
  lastPruneMs_ = now;
  // One transaction for both, so a throw in the second leaves the first uncommitted as well.
  auto tx = db_->transaction();
  auth_->prune();
  functions_->prune();
  tx.commit();
}

LocalBackend::Account LocalBackend::createAccount(const std::string& email, const std::string& password,
                                                  const std::string& role, const std::string& createdBy,
                                                  const std::string& firstName, const std::string& lastName) {
  Json meta;
  meta["first_name"] = firstName;
  meta["last_name"] = lastName;
  // The auth account comes first because its id becomes the key of the users row.
  const std::string id = auth_->createAccount(email, password, true, !createdBy.empty(), meta);
  // A landlord is stored with a null role, and an account without a creator with a null
  // created_by, not an empty string. Role "manager" with creator "u1" is stored as given.
  db_->execute(
      "INSERT INTO users (user_id, first_name, last_name, phone, email, role, created_by, is_blocked, country_code, created_at)"
      " VALUES (?, ?, ?, '', ?, ?, ?, 0, 'ET', ?)",
      {id, firstName, lastName, email, role == "landlord" ? sqlite::Value(sqlite::Null{}) : sqlite::Value(role),
       createdBy.empty() ? sqlite::Value(sqlite::Null{}) : sqlite::Value(createdBy), options_.clock->nowUtc().toIso8601()});
  return {id, email, password};
}

LocalBackend::Account LocalBackend::seedDemo(const std::string& email) {
  // The demo runs the current build: one version row for its platform that neither asks for an update nor blocks.
  bool hasVersion = false;
  // Looks for the platform first, so seeding again on a kept data folder adds no second version
  // row.
  for (const auto& row : adminRows("app_versions"))
    hasVersion = hasVersion || row.value("platform", "") == std::string(kPlatformName);
  if (!hasVersion) {
    Json row = Json::object();
    row["platform"] = kPlatformName;
    row["version_code"] = 1;
    row["version_name"] = "1.0.0";
    row["min_supported_version_code"] = 1;
    row["is_force_update"] = false;
    row["is_kill_switch_active"] = false;
    row["update_message"] = nullptr;
    row["download_url"] = nullptr;
    row["created_at"] = options_.clock->nowUtc().toIso8601();
    adminInsert("app_versions", row);
  }
  // In memory each call draws a new password, so a second call for the same address changes the
  // password of the existing account.
  const std::string password = options_.dataDir.isEmpty() ? randomPassword(16) : keptDemoPassword();
  if (auto id = auth_->userIdByEmail(email)) {
    // The printed password always signs in, even after "Change Password" in the demo.
    if (!auth_->checkPassword(*id, password)) auth_->setPassword(*id, password);
    return {*id, email, password};
  }
  return createAccount(email, password, "landlord", {}, "Demo", "Landlord");
}

// Const for the object, but it may write to the data folder. It throws when a new password cannot
// be written, because the next start would then answer a different one.
std::string LocalBackend::keptDemoPassword() const {
  const QString path = QDir(options_.dataDir).filePath(QStringLiteral("demo-password"));
  QFile kept(path);
  if (kept.open(QIODevice::ReadOnly)) {
    // Trimmed, so a line break left by an editor does not become part of the password.
    const std::string text = kept.readAll().trimmed().toStdString();
    kept.close();
    if (!text.empty()) {
      keepOwnerOnly(path);
      return text;
    }
  }
  const std::string password = randomPassword(16);
  // NewOnly below refuses an existing file, so an empty or unreadable one has to go first.
  QFile::remove(path);
  QFile fresh(path);
  // Created owner-only, so the password is never readable by others, not even for a moment.
  if (!fresh.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner) ||
      fresh.write(password.data(), static_cast<qint64>(password.size())) != static_cast<qint64>(password.size()))
    throw std::runtime_error("cannot keep the demo password in " + path.toStdString());
  return password;
}

// Reads the row, changes it and reads it again, so that subscribers get both the old and the new
// state. An unknown table or key does nothing.
void LocalBackend::adminUpdate(const std::string& table, const std::string& keyValue, const Json& values) {
  const TableDef* t = findTable(table);
  if (!t) return;
  std::vector<std::string> cols;
  for (const auto& c : t->columns) cols.push_back(c.name);
  auto before = db_->queryOne("SELECT * FROM \"" + t->name + "\" WHERE \"" + t->key + "\" = ?", {keyValue});
  if (!before) return;
  const Json old = RestService::rowToJson(*t, *before, cols);
  for (auto it = values.begin(); it != values.end(); ++it) {
    // A column name cannot be bound as a parameter, so only names found in the table definition
    // reach the SQL text; other keys are skipped.
    const ColumnDef* c = t->column(it.key());
    if (!c) continue;
    sqlite::Value v = sqlite::Null{};
    // SQLite has no boolean type, so true becomes 1 and false 0. Integers are tested before
    // numbers in general, because is_number() holds for them too and would turn them into doubles.
    // Arrays and objects are stored as JSON text.
    if (it->is_boolean()) v = std::int64_t{it->get<bool>() ? 1 : 0};
    else if (it->is_number_integer()) v = it->get<std::int64_t>();
    else if (it->is_number()) v = it->get<double>();
    else if (it->is_string()) v = it->get<std::string>();
    else if (!it->is_null()) v = it->dump();
    db_->execute("UPDATE \"" + t->name + "\" SET \"" + c->name + "\" = ? WHERE \"" + t->key + "\" = ?", {v, keyValue});
  }
  // Read back rather than built from the given values, so the published row is what the database
  // really holds.
  auto after = db_->queryOne("SELECT * FROM \"" + t->name + "\" WHERE \"" + t->key + "\" = ?", {keyValue});
  if (after) publish({{t->name, "UPDATE", RestService::rowToJson(*t, *after, cols), old}});
}

// Builds the column list and the placeholders side by side, one of each per known key: two known
// keys and one unknown give two quoted names, "?, ?" and two values. Unlike adminUpdate() it
// publishes nothing.
void LocalBackend::adminInsert(const std::string& table, const Json& row) {
  const TableDef* t = findTable(table);
  if (!t) return;
  std::string cols, marks;
  std::vector<sqlite::Value> values;
  for (auto it = row.begin(); it != row.end(); ++it) {
    if (!t->hasColumn(it.key())) continue;
    cols += (cols.empty() ? "\"" : ", \"") + it.key() + "\"";
    marks += marks.empty() ? "?" : ", ?";
    if (it->is_boolean()) values.emplace_back(std::int64_t{it->get<bool>() ? 1 : 0});
    else if (it->is_number_integer()) values.emplace_back(it->get<std::int64_t>());
    else if (it->is_number()) values.emplace_back(it->get<double>());
    else if (it->is_string()) values.emplace_back(it->get<std::string>());
    else if (it->is_null()) values.emplace_back(sqlite::Null{});
    else values.emplace_back(it->dump());
  }
  db_->execute("INSERT INTO \"" + t->name + "\" (" + cols + ") VALUES (" + marks + ")", values);
}

// Foreign keys are on, so the schema decides what happens to rows that refer to this one.
// Subscribers are not told.
void LocalBackend::adminDelete(const std::string& table, const std::string& keyValue) {
  const TableDef* t = findTable(table);
  if (t) db_->execute("DELETE FROM \"" + t->name + "\" WHERE \"" + t->key + "\" = ?", {keyValue});
}

Json LocalBackend::adminRows(const std::string& table) {
  const TableDef* t = findTable(table);
  Json rows = Json::array();
  // An unknown table gives the same empty array as a table without rows.
  if (!t) return rows;
  std::vector<std::string> cols;
  for (const auto& c : t->columns) cols.push_back(c.name);
  for (const auto& row : db_->query("SELECT * FROM \"" + t->name + "\" ORDER BY rowid")) rows.push_back(RestService::rowToJson(*t, row, cols));
  return rows;
}

Json LocalBackend::adminObjects() {
  Json objects = Json::array();
  for (const auto& row : db_->query("SELECT * FROM storage_objects ORDER BY bucket, path")) {
    std::string bytes;
    // The bytes go in as they are, without any encoding, so the text may not be valid UTF-8. Data
    // that is not a blob gives an empty string.
    if (const auto* blob = std::get_if<sqlite::Blob>(&row["data"])) bytes.assign(blob->begin(), blob->end());
    objects.push_back(Json{{"bucket", row.text("bucket").value_or("")}, {"path", row.text("path").value_or("")},
                           {"content_type", row.text("content_type").value_or("")},
                           {"cache_control", row.text("cache_control").value_or("")},
                           {"owner", row.text("owner").value_or("")}, {"data", bytes}});
  }
  return objects;
}

int LocalBackend::failedGuesses(const std::string& email) {
  const std::string address = AccountCodes::addressKey(email);
  // Whole seconds, as the at column holds them. At 10:00:00 only failures later than 09:00:00
  // count, so one exactly an hour old is left out.
  const std::int64_t since = options_.clock->nowUtc().millisecondsSinceEpoch() / 1000 - 3600;
  int n = 0;
  for (const char* table : {"auth_password_failures", "auth_code_failures"}) {
    auto row = db_->queryOne(std::string("SELECT COUNT(*) AS n FROM ") + table + " WHERE email = ? AND at > ?",
                             {address, since});
    n += static_cast<int>(row ? row->integer("n").value_or(0) : 0);
  }
  return n;
}

// Adds up the rows over all addresses. Of the accounts only those neither confirmed nor invited
// count, so a staff account waiting on its invitation is not taken for a pending sign-up.
int LocalBackend::accountStateRows() {
  int n = 0;
  for (const char* query :
       {"SELECT COUNT(*) AS n FROM auth_codes", "SELECT COUNT(*) AS n FROM auth_code_events",
        "SELECT COUNT(*) AS n FROM auth_code_failures", "SELECT COUNT(*) AS n FROM auth_proofs",
        "SELECT COUNT(*) AS n FROM auth_password_failures", "SELECT COUNT(*) AS n FROM auth_password_locks",
        "SELECT COUNT(*) AS n FROM auth_users WHERE email_confirmed_at IS NULL AND invited = 0"}) {
    auto row = db_->queryOne(query);
    n += static_cast<int>(row ? row->integer("n").value_or(0) : 0);
  }
  return n;
}

void LocalBackend::reset() {
  db_->exec("PRAGMA foreign_keys = OFF");
  for (const auto& t : backendTables()) db_->exec("DELETE FROM \"" + t.name + "\"");
  db_->exec(
      "DELETE FROM auth_users; DELETE FROM auth_sessions; DELETE FROM auth_refresh_tokens; DELETE FROM storage_objects;"
      "DELETE FROM auth_password_failures; DELETE FROM auth_password_locks; DELETE FROM auth_known_callers;"
      "DELETE FROM signup_contests;");
  AccountCodes::clearTables(*db_);
  db_->exec("PRAGMA foreign_keys = ON");
  // The meta table is not touched above, which is how the keys survive. Mail and faults live in
  // memory and are cleared apart from the rows.
  mail_.clear();
  http_->clearFaults();
}

void LocalBackend::beginUndoable() {
  // Ends an earlier transaction before the next begins. The assignment alone would open the new
  // one while the old one was still held.
  undoable_.reset();
  undoable_ = std::make_unique<sqlite::Transaction>(db_->transaction());
}

// Destroying the transaction without a commit rolls it back; with none open this does nothing.
// Only the database goes back, while mail_ keeps what was sent meanwhile.
void LocalBackend::undoChanges() { undoable_.reset(); }

void LocalBackend::addFault(FaultRule rule) { http_->addFault(std::move(rule)); }
void LocalBackend::clearFaults() { http_->clearFaults(); }
int LocalBackend::requestCount() const { return http_->requestCount(); }
int LocalBackend::openConnectionCount() const { return http_->connectionCount(); }
void LocalBackend::dropStalledConnections() {
  http_->dropStalled();
  realtime_->closeUnjoined();
}
void LocalBackend::answerDeferred() { http_->answerDeferred(); }
int LocalBackend::deferredAnswerCount() const { return http_->deferredCount(); }
void LocalBackend::dropRealtimeConnections() { realtime_->dropAll(); }
int LocalBackend::realtimeClientCount() const { return realtime_->clientCount(); }
int LocalBackend::realtimeChannelCount() const { return realtime_->joinedChannelCount(); }

// Passes over newer messages that carry no code: after a code mail and then a plain notice, this
// still gives the code, while lastMailBodyFor() gives the notice. The address must match exactly,
// including case.
std::optional<std::string> LocalBackend::lastCodeFor(const std::string& email) const {
  for (auto it = mail_.rbegin(); it != mail_.rend(); ++it)
    if (it->to == email && !it->code.empty()) return it->code;
  return std::nullopt;
}

std::optional<std::string> LocalBackend::lastMailBodyFor(const std::string& email) const {
  for (auto it = mail_.rbegin(); it != mail_.rend(); ++it)
    if (it->to == email) return it->body;
  return std::nullopt;
}

}  // namespace tenvora::local

/*
 * Answers the sign-in API from SQLite tables and turns a bearer token into the caller that other
 * services act for. handle picks the route: /token leads to a password or refresh grant, the rest
 * first pass sessionUser. A password grant goes through the lock and the pacer to checkSignIn,
 * which records a failure or issues a session. Access tokens are signed and carry a session id;
 * sessionUser and callerFor look that session up each time, so revoking its row ends a token
 * before it expires. Failures, locks and known callers are kept per normalised address and caller.
 * createTables has to run before the other methods.
 */
#include "tools/local_backend/AuthService.h"

#include <algorithm>

#include "core/foundation/Uuid.h"
#include "tools/local_backend/AccountCodes.h"
#include "tools/local_backend/RequestJson.h"
#include "tools/local_backend/RestService.h"
#include "tools/local_backend/Tokens.h"

namespace tenvora::local {
namespace {
std::string isoOf(std::int64_t seconds) { return DateTime::fromMillisecondsSinceEpoch(seconds * 1000, true).toIso8601(); }
// The scheme must be written exactly "Bearer " with one blank. Otherwise the result is empty, and
// sessionUser then finds no valid token in it.
std::string bearerOf(const ServerRequest& r) {
  const std::string h = r.header("authorization");
  return h.rfind("Bearer ", 0) == 0 ? h.substr(7) : std::string();
}
// The first of the keys whose value is there but no text; empty when each is a text, null or absent.
std::string nonTextField(const Json& body, std::initializer_list<const char*> keys) {
  // A body of {"email": 5} returns "email". This runs before textField, which would read the
  // number as an empty text and lead to a misleading "missing" answer.
  for (const char* key : keys)
    if (auto it = body.find(key); it != body.end() && !it->is_string() && !it->is_null()) return key;
  return {};
}
// Missing, null and non-text values all come out as an empty text, so callers test for emptiness
// alone.
std::string textField(const Json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}
ServerResponse notText(const std::string& key) {
  return authError(400, "bad_json", "Could not read the request body: \"" + key + "\" must be a text");
}
// One answer serves an unknown address, a wrong password, a locked caller and a second guess while
// the first still waits, so it does not tell them apart. Keep these cases on this function.
ServerResponse invalidCredentials() { return authError(400, "invalid_credentials", "Invalid login credentials"); }
// What a password is hashed with when there is no account, or no password, to check it against.
const std::string& dummySalt() {
  // Made once per process and as long as the salts of real accounts, so that hashing for a missing
  // account costs the same.
  static const std::string salt = randomToken(16);
  return salt;
}
}  // namespace

// clock_ takes a copy of the pointer because the last initialiser moves the parameter into pacer_.
AuthService::AuthService(sqlite::Database& db, std::shared_ptr<Clock> clock, std::string jwtSecret,
                         std::chrono::seconds accessTokenLifetime)
    : db_(db),
      clock_(clock),
      secret_(std::move(jwtSecret)),
      lifetime_(accessTokenLifetime),
      pacer_(std::move(clock), kSignInPace) {}

// Can run on each start. The e-mail column is unique without regard to letter case, so two
// accounts cannot differ in case alone.
void AuthService::createTables(sqlite::Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS auth_users (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
      " password_hash TEXT, password_salt TEXT, email_confirmed_at INTEGER, user_metadata TEXT, invited INTEGER DEFAULT 0,"
      " created_at INTEGER);"
      "CREATE TABLE IF NOT EXISTS auth_sessions (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, revoked INTEGER DEFAULT 0,"
      " created_at INTEGER, ends_at INTEGER, proved_at INTEGER);"
      "CREATE TABLE IF NOT EXISTS auth_refresh_tokens (token_hash TEXT PRIMARY KEY, session_id TEXT NOT NULL,"
      " user_id TEXT NOT NULL, revoked INTEGER DEFAULT 0, created_at INTEGER);"
      // Counted per address alone before; those counts mean nothing per caller.
      "DROP TABLE IF EXISTS auth_signin_failures; DROP TABLE IF EXISTS auth_signin_locks;"
      "CREATE TABLE IF NOT EXISTS auth_password_failures (email TEXT NOT NULL, caller TEXT NOT NULL, at INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS auth_password_failures_by_address ON auth_password_failures (email, caller, at);"
      "CREATE TABLE IF NOT EXISTS auth_password_locks (email TEXT NOT NULL, caller TEXT NOT NULL, until INTEGER NOT NULL,"
      " PRIMARY KEY (email, caller));"
      "CREATE TABLE IF NOT EXISTS auth_known_callers (email TEXT NOT NULL, caller TEXT NOT NULL, at INTEGER NOT NULL,"
      " PRIMARY KEY (email, caller));");
  // Sessions kept in a data folder from before their end and proof times.
  const auto columns = db.columnsOf("auth_sessions");
  // CREATE TABLE IF NOT EXISTS leaves an older table as it is, so the columns are added here.
  // Older rows get null in both: no end time, so the session goes on, and no proof time, so it
  // needs a new sign-in before a password change.
  for (const char* column : {"ends_at", "proved_at"})
    if (std::find(columns.begin(), columns.end(), column) == columns.end())
      db.exec(std::string("ALTER TABLE auth_sessions ADD COLUMN ") + column + " INTEGER");
}

void AuthService::prune() {
  const std::int64_t t = now();
  // An hour is as far back as failuresThisHour looks.
  db_.execute("DELETE FROM auth_password_failures WHERE at <= ?", {t - 3600});
  db_.execute("DELETE FROM auth_password_locks WHERE until <= ?", {t});
  db_.execute("DELETE FROM auth_known_callers WHERE at <= ?", {t - kKnownCallerLifetime.count()});
  // An ended session's tokens are refused whether or not it is kept.
  db_.execute(
      "DELETE FROM auth_refresh_tokens WHERE session_id IN (SELECT id FROM auth_sessions WHERE revoked != 0 OR"
      " ends_at <= ?)",
      {t});
  // Sessions go after their tokens, because the delete above finds the tokens through these rows.
  // A null ends_at does not satisfy the comparison, so sessions without an end stay until they are
  // revoked.
  db_.execute("DELETE FROM auth_sessions WHERE revoked != 0 OR ends_at <= ?", {t});
}

std::int64_t AuthService::now() const { return clock_->nowUtc().millisecondsSinceEpoch() / 1000; }

// A missing password or confirmation is stored as null, which is what hasPassword and isConfirmed
// test for. The salt is written in either case. The address is stored as given, not normalised.
std::string AuthService::createAccount(const std::string& email, const std::optional<std::string>& password,
                                       bool confirmed, bool invited, const Json& userMetadata) {
  const std::string id = newUuid();
  const std::string salt = randomToken(16);
  db_.execute(
      "INSERT INTO auth_users (id, email, password_hash, password_salt, email_confirmed_at, user_metadata, invited, created_at)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {id, email, password ? sqlite::Value(passwordHash(*password, salt)) : sqlite::Value(sqlite::Null{}), salt,
       confirmed ? sqlite::Value(now()) : sqlite::Value(sqlite::Null{}), userMetadata.dump(),
       std::int64_t{invited ? 1 : 0}, now()});
  return id;
}

// Ignores letter case but does not trim blanks, unlike addressKey.
std::optional<std::string> AuthService::userIdByEmail(const std::string& email) const {
  auto row = db_.queryOne("SELECT id FROM auth_users WHERE email = ? COLLATE NOCASE", {email});
  return row ? row->text("id") : std::nullopt;
}

std::optional<std::string> AuthService::emailOf(const std::string& userId) const {
  auto row = db_.queryOne("SELECT email FROM auth_users WHERE id = ?", {userId});
  return row ? row->text("email") : std::nullopt;
}

bool AuthService::isConfirmed(const std::string& userId) const {
  auto row = db_.queryOne("SELECT email_confirmed_at FROM auth_users WHERE id = ?", {userId});
  return row && row->integer("email_confirmed_at").has_value();
}

bool AuthService::hasPassword(const std::string& userId) const {
  auto row = db_.queryOne("SELECT password_hash FROM auth_users WHERE id = ?", {userId});
  return row && row->text("password_hash").has_value();
}

// An unknown user and an account without a password both leave stored empty and are refused alike.
bool AuthService::checkPassword(const std::string& userId, const std::string& password) const {
  auto row = db_.queryOne("SELECT password_hash, password_salt FROM auth_users WHERE id = ?", {userId});
  const auto stored = row ? row->text("password_hash") : std::nullopt;
  // Hashed either way, so the time of a refusal tells nothing about the account.
  const std::string hash = passwordHash(password, stored ? row->text("password_salt").value_or("") : dummySalt());
  // The test of stored comes first: it keeps the empty value from being read, and it refuses
  // whatever the hash against dummySalt gave.
  return stored && constantTimeEqual(hash, *stored);
}

// A new password gets a new salt, so setting the same one again gives a different hash. Sessions
// are not touched here; updateUser ends the others itself.
void AuthService::setPassword(const std::string& userId, const std::string& password) {
  const std::string salt = randomToken(16);
  db_.execute("UPDATE auth_users SET password_hash = ?, password_salt = ? WHERE id = ?",
              {passwordHash(password, salt), salt, userId});
}

void AuthService::confirmEmail(const std::string& userId) {
  // COALESCE keeps the first confirmation time when an address is confirmed again.
  db_.execute("UPDATE auth_users SET email_confirmed_at = COALESCE(email_confirmed_at, ?) WHERE id = ?", {now(), userId});
}

// Merges at the top level: {"a":1,"b":2} with {"b":3} gives {"a":1,"b":3}. A nested object is
// replaced as a whole, and a null is stored as null, not taken as a removal. An unknown user is
// ignored.
void AuthService::mergeUserMetadata(const std::string& userId, const Json& fields) {
  auto row = db_.queryOne("SELECT user_metadata FROM auth_users WHERE id = ?", {userId});
  if (!row) return;
  // Parsing is told not to throw. Unreadable stored text gives a value that is no object, and the
  // next line then starts from an empty one.
  Json meta = Json::parse(row->text("user_metadata").value_or("{}"), nullptr, false);
  if (!meta.is_object()) meta = Json::object();
  for (auto it = fields.begin(); it != fields.end(); ++it) meta[it.key()] = *it;
  db_.execute("UPDATE auth_users SET user_metadata = ? WHERE id = ?", {meta.dump(), userId});
}

void AuthService::changeEmail(const std::string& userId, const std::string& email) {
  db_.execute("UPDATE auth_users SET email = ? WHERE id = ?", {email, userId});
}

// Revoking the sessions is what stops access tokens already handed out: their signature stays
// valid, but sessionLive refuses them. The session rows themselves remain until prune.
void AuthService::deleteAccount(const std::string& userId) {
  revokeSessions(userId);
  db_.execute("DELETE FROM auth_users WHERE id = ?", {userId});
}

// Spares exceptSession, so that someone who changes their password stays signed in where they did
// it. Sessions and refresh tokens are marked in step.
void AuthService::revokeSessions(const std::string& userId, const std::string& exceptSession) {
  db_.execute("UPDATE auth_sessions SET revoked = 1 WHERE user_id = ? AND id IS NOT ?", {userId, exceptSession});
  db_.execute("UPDATE auth_refresh_tokens SET revoked = 1 WHERE user_id = ? AND session_id IS NOT ?",
              {userId, exceptSession});
}

// Takes an address already in addressKey form, as callerFailures and countFailedSignIn do. The
// lock is over at the second stored in until.
bool AuthService::signInLocked(const std::string& address, const std::string& caller) const {
  return db_.queryOne("SELECT 1 FROM auth_password_locks WHERE email = ? AND caller = ? AND until > ?",
                      {address, caller, now()})
      .has_value();
}

// Two lower bounds apply, the window and the end of the last lock. With a lock until 5000, a
// failure at 4990 is left out and one at 5000 counts; while the lock still runs, the count is
// therefore zero.
int AuthService::callerFailures(const std::string& address, const std::string& caller) const {
  // The count starts afresh when a lock ends: failures before it do not count again.
  auto row = db_.queryOne(
      "SELECT COUNT(*) AS n FROM auth_password_failures WHERE email = ? AND caller = ? AND at > ? AND at >="
      " COALESCE((SELECT until FROM auth_password_locks WHERE email = ? AND caller = ?), 0)",
      {address, caller, now() - kFailedSignInWindow.count(), address, caller});
  return static_cast<int>(row ? row->integer("n").value_or(0) : 0);
}

// Counts over all callers. It is what the pacer is given to judge how hard an address is being
// tried, while locks rest on callerFailures.
int AuthService::failuresThisHour(const std::string& address) const {
  auto row = db_.queryOne("SELECT COUNT(*) AS n FROM auth_password_failures WHERE email = ? AND at > ?",
                          {address, now() - 3600});
  return static_cast<int>(row ? row->integer("n").value_or(0) : 0);
}

void AuthService::countFailedSignIn(const std::string& address, const std::string& caller) {
  const std::int64_t t = now();
  // Inserted before counting, so the failure that reaches the limit sets the lock itself and not
  // the one after it.
  db_.execute("INSERT INTO auth_password_failures (email, caller, at) VALUES (?, ?, ?)", {address, caller, t});
  if (callerFailures(address, caller) < kFailedSignInsPerWindow) return;
  db_.execute("INSERT OR REPLACE INTO auth_password_locks (email, caller, until) VALUES (?, ?, ?)",
              {address, caller, t + kSignInLock.count()});
}

// Normalises the address itself, so it takes either form. The time is that of the last correct
// password from this caller, so regular use keeps the entry alive.
bool AuthService::knownCaller(const std::string& email, const std::string& caller) const {
  return db_.queryOne("SELECT 1 FROM auth_known_callers WHERE email = ? AND caller = ? AND at > ?",
                      {AccountCodes::addressKey(email), caller, now() - kKnownCallerLifetime.count()})
      .has_value();
}

// Works for the address as a whole, whichever caller failed. The pacer keeps its own state beside
// the tables and has to be told separately, or it would go on slowing the address.
void AuthService::liftSignInLimits(const std::string& email) {
  const std::string address = AccountCodes::addressKey(email);
  db_.execute("DELETE FROM auth_password_failures WHERE email = ?", {address});
  db_.execute("DELETE FROM auth_password_locks WHERE email = ?", {address});
  pacer_.forget(address);
}

void AuthService::markProved(const std::string& sessionId) {
  db_.execute("UPDATE auth_sessions SET proved_at = ? WHERE id = ?", {now(), sessionId});
}

// A session that was never proved has null here, and the comparison then finds no row, so the
// answer is no.
bool AuthService::recentlyProved(const std::string& sessionId) const {
  return db_.queryOne("SELECT 1 FROM auth_sessions WHERE id = ? AND proved_at > ?",
                      {sessionId, now() - kRecentProof.count()})
      .has_value();
}

// The one test of whether a session still counts, shared by refreshGrant, sessionUser and
// callerFor. An unknown id is not live, and a null end means no time limit.
bool AuthService::sessionLive(const std::string& sessionId) const {
  return db_.queryOne("SELECT 1 FROM auth_sessions WHERE id = ? AND revoked = 0 AND (ends_at IS NULL OR ends_at > ?)",
                      {sessionId, now()})
      .has_value();
}

// An unknown user gives a null Json. An unconfirmed address shows as null, and metadata that
// cannot be read as an object shows as an empty one.
Json AuthService::userJson(const std::string& userId) const {
  auto row = db_.queryOne("SELECT * FROM auth_users WHERE id = ?", {userId});
  if (!row) return Json();
  Json u;
  u["id"] = userId;
  u["aud"] = "authenticated";
  u["role"] = "authenticated";
  u["email"] = row->text("email").value_or("");
  u["email_confirmed_at"] = row->integer("email_confirmed_at") ? Json(isoOf(*row->integer("email_confirmed_at"))) : Json();
  u["phone"] = "";
  u["app_metadata"] = Json{{"provider", "email"}, {"providers", Json::array({"email"})}};
  Json meta = Json::parse(row->text("user_metadata").value_or("{}"), nullptr, false);
  u["user_metadata"] = meta.is_object() ? meta : Json::object();
  u["created_at"] = isoOf(row->integer("created_at").value_or(0));
  return u;
}

// Times are in whole seconds, as the exp and iat claims require. The session_id claim is what ties
// the token to a row that can be revoked.
std::string AuthService::accessToken(const std::string& userId, const std::string& sessionId) const {
  Json claims;
  claims["aud"] = "authenticated";
  claims["exp"] = now() + lifetime_.count();
  claims["iat"] = now();
  claims["sub"] = userId;
  claims["email"] = emailOf(userId).value_or("");
  claims["role"] = "authenticated";
  claims["session_id"] = sessionId;
  return signJwt(claims, secret_);
}

// An invitation session gets an end time and no proof time: opening a link is not a sign-in, so
// updateUser refuses it a password change. Other kinds have no end and count as proved from now.
Json AuthService::issueSession(const std::string& userId, SessionKind kind) {
  const std::string sessionId = newUuid();
  const bool invitation = kind == SessionKind::invitation;
  db_.execute("INSERT INTO auth_sessions (id, user_id, created_at, ends_at, proved_at) VALUES (?, ?, ?, ?, ?)",
              {sessionId, userId, now(),
               invitation ? sqlite::Value(now() + kInvitationLifetime.count()) : sqlite::Value(sqlite::Null{}),
               invitation ? sqlite::Value(sqlite::Null{}) : sqlite::Value(now())});
  // The client gets the plain token and the table its hash, so refreshGrant has to hash what it is
  // sent before looking it up.
  const std::string refresh = randomToken(24);
  db_.execute("INSERT INTO auth_refresh_tokens (token_hash, session_id, user_id, created_at) VALUES (?, ?, ?, ?)",
              {sha256Hex(refresh), sessionId, userId, now()});
  Json s;
  s["access_token"] = accessToken(userId, sessionId);
  s["token_type"] = "bearer";
  s["expires_in"] = lifetime_.count();
  s["expires_at"] = now() + lifetime_.count();
  s["refresh_token"] = refresh;
  s["user"] = userJson(userId);
  return s;
}

ServerResponse AuthService::passwordGrant(const Json& body, const std::string& caller) {
  const std::string email = textField(body, "email");
  const std::string password = textField(body, "password");
  if (email.empty() || password.empty()) return authError(400, "validation_failed", "missing email or password");
  const std::string address = AccountCodes::addressKey(email);
  // Locked: the usual refusal, right password or not, and no hash spent on it.
  if (signInLocked(address, caller)) return invalidCredentials();
  // A caller who lately signed in to this address is not paced, so strangers guessing at it do not
  // slow its owner. The lock check above still applies to them.
  if (knownCaller(address, caller)) return checkSignIn(email, password, caller);
  // The pacer is told whether this caller has a clean record, how to count the address's failures,
  // and what to run when the turn comes. The second lambda copies its texts because it may run
  // after this method's arguments are gone.
  auto paced = pacer_.pace(
      address, caller, callerFailures(address, caller) == 0, [this, address] { return failuresThisHour(address); },
      [this, email, password, caller] { return checkSignIn(email, password, caller); });
  // A second guess of a caller whose first still waits is answered as a locked one.
  return paced ? std::move(*paced) : invalidCredentials();
}

ServerResponse AuthService::checkSignIn(const std::string& email, const std::string& password, const std::string& caller) {
  const std::string address = AccountCodes::addressKey(email);
  // It may have waited: a lock that came meanwhile holds.
  if (signInLocked(address, caller)) return invalidCredentials();
  // An unknown address goes on with an empty id, so that checkPassword still does its hashing and
  // the refusal takes as long.
  const auto id = userIdByEmail(email);
  if (!checkPassword(id.value_or(std::string()), password)) {
    countFailedSignIn(address, caller);
    return invalidCredentials();
  }
  // A correct password clears this caller's failures alone; those of others at the address keep
  // counting.
  db_.execute("DELETE FROM auth_password_failures WHERE email = ? AND caller = ?", {address, caller});
  db_.execute("INSERT OR REPLACE INTO auth_known_callers (email, caller, at) VALUES (?, ?, ?)", {address, caller, now()});
  // Told only after the password was right, so a guesser cannot learn the state of an address from
  // it. The id is set here, since checkPassword refuses when there is none.
  if (!isConfirmed(*id)) return authError(400, "email_not_confirmed", "Email not confirmed");
  return ServerResponse::json(200, issueSession(*id).dump());
}

// Each refresh token works once. Using R1 gives R2 in the same session; R1 sent again ends the
// session, and R2 then fails as well.
ServerResponse AuthService::refreshGrant(const Json& body) {
  const std::string token = textField(body, "refresh_token");
  if (token.empty()) return authError(400, "validation_failed", "Refresh token cannot be empty");
  // The join means that a token whose session row is gone is treated like an unknown one.
  auto row = db_.queryOne(
      "SELECT t.session_id AS sid, t.user_id AS uid, t.revoked AS tr, s.revoked AS sr FROM auth_refresh_tokens t"
      " JOIN auth_sessions s ON s.id = t.session_id WHERE t.token_hash = ?",
      {sha256Hex(token)});
  // An invitation link's session past its time is answered like any ended one.
  if (!row || row->integer("sr").value_or(1) != 0 || !sessionLive(row->text("sid").value_or("")))
    return authError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  const std::string sid = *row->text("sid"), uid = *row->text("uid");
  // The session is checked before this, so a used token of an ended session is answered as not
  // found and not as already used.
  if (row->integer("tr").value_or(1) != 0) {
    // A used token presented again: the session may be stolen, end it.
    db_.execute("UPDATE auth_sessions SET revoked = 1 WHERE id = ?", {sid});
    return authError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
  }
  // Marked as revoked and not deleted: a deleted token would look unknown, and its second use
  // could not be recognised.
  db_.execute("UPDATE auth_refresh_tokens SET revoked = 1 WHERE token_hash = ?", {sha256Hex(token)});
  const std::string refresh = randomToken(24);
  db_.execute("INSERT INTO auth_refresh_tokens (token_hash, session_id, user_id, created_at) VALUES (?, ?, ?, ?)",
              {sha256Hex(refresh), sid, uid, now()});
  // The new tokens stay in the same session and proved_at is left alone, so refreshing does not
  // count as a recent sign-in for updateUser.
  Json s;
  s["access_token"] = accessToken(uid, sid);
  s["token_type"] = "bearer";
  s["expires_in"] = lifetime_.count();
  s["expires_at"] = now() + lifetime_.count();
  s["refresh_token"] = refresh;
  s["user"] = userJson(uid);
  return ServerResponse::json(200, s.dump());
}

// On failure error is filled and nothing returned; on success sessionId is set if a place for it
// was given. The order matters: claims are read only once the signature has been verified.
std::optional<std::string> AuthService::sessionUser(const ServerRequest& request, std::string* sessionId,
                                                    ServerResponse* error) const {
  auto claims = verifyJwt(bearerOf(request), secret_);
  if (!claims || !(*claims).contains("sub")) {
    *error = authError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature");
    return std::nullopt;
  }
  // A token without an expiry reads as 0 and so counts as expired.
  if ((*claims).value("exp", std::int64_t{0}) <= now()) {
    *error = authError(403, "bad_jwt", "invalid JWT: token is expired");
    return std::nullopt;
  }
  const std::string sid = (*claims).value("session_id", std::string());
  if (!sessionLive(sid)) {
    *error = authError(403, "session_not_found", "Session from session_id claim in JWT does not exist");
    return std::nullopt;
  }
  if (sessionId) *sessionId = sid;
  return (*claims)["sub"].get<std::string>();
}

ServerResponse AuthService::handle(const ServerRequest& request, const std::string& subpath) {
  // An empty body is read as an empty object, so requests that send none, such as a logout, are
  // not taken for broken JSON.
  const RequestJson read = readRequestJson(request.body.empty() ? "{}" : request.body);
  if (read.outcome == RequestJson::Outcome::tooDeep)
    return authError(400, "bad_json", "Could not parse request body as JSON");
  const Json& body = read.value;  // null when invalid; each route that needs a body says so
  if (subpath == "/token" && request.method == "POST") {
    std::string grant;
    // If the query repeats grant_type, the last one counts.
    for (const auto& [k, v] : parseQuery(request.query))
      if (k == "grant_type") grant = v;
    if (!body.is_object()) return authError(400, "bad_json", "Could not parse request body as JSON");
    if (const auto key = nonTextField(body, {"email", "password", "refresh_token"}); !key.empty()) return notText(key);
    if (grant == "password") return passwordGrant(body, request.caller);
    if (grant == "refresh_token") return refreshGrant(body);
    return authError(400, "unsupported_grant_type", "unsupported_grant_type");
  }
  ServerResponse error;
  std::string sid;
  if (subpath == "/logout" && request.method == "POST") {
    auto uid = sessionUser(request, &sid, &error);
    if (!uid) return error;
    // Ends this session alone; the user's other devices stay signed in. The access token used for
    // this request stops working too.
    db_.execute("UPDATE auth_sessions SET revoked = 1 WHERE id = ?", {sid});
    db_.execute("UPDATE auth_refresh_tokens SET revoked = 1 WHERE session_id = ?", {sid});
    return ServerResponse::empty(204);
  }
  // The session is checked before the method, so an unsupported method without a valid session
  // gets the session error, and with one falls through to the 404 below.
  if (subpath == "/user") {
    auto uid = sessionUser(request, &sid, &error);
    if (!uid) return error;
    if (request.method == "GET") return ServerResponse::json(200, userJson(*uid).dump());
    if (request.method == "PUT") return updateUser(body, *uid, sid);
  }
  return authError(404, "not_found", "no route for " + request.method + " " + subpath);
}

ServerResponse AuthService::updateUser(const Json& body, const std::string& userId, const std::string& sessionId) {
  if (!body.is_object()) return authError(400, "bad_json", "Could not parse request body as JSON");
  if (const auto key = nonTextField(body, {"email", "password", "phone"}); !key.empty()) return notText(key);
  // A null field counts as not given, so it needs no recent sign-in and changes nothing.
  const auto given = [&](const char* key) { return body.contains(key) && !body[key].is_null(); };
  // A stolen access token alone does not make the account its holder's.
  if ((given("password") || given("email")) && !recentlyProved(sessionId))
    return authError(401, "reauthentication_needed",
                     "Sign in again to change your password or email: this session's last sign-in is more than " +
                         std::to_string(kRecentProof.count() / 60) + " minutes old.");
  if (given("password")) {
    const std::string pw = textField(body, "password");
    // Counts bytes, not characters: an accented letter in UTF-8 counts as two. An empty password
    // ends here as well.
    if (pw.size() < 6) return authError(422, "weak_password", "Password should be at least 6 characters.");
    setPassword(userId, pw);
    // As a reset does: whoever held the old password keeps no session.
    revokeSessions(userId, sessionId);
  }
  return ServerResponse::json(200, userJson(userId).dump());
}

// Signals refusal by throwing ApiError, where sessionUser fills in a response. A returned caller
// is either anonymous or backed by a live session.
Caller AuthService::callerFor(const std::string& bearer, const std::string& anonKey) const {
  Caller c;
  if (bearer.empty() || bearer == anonKey) return c;
  auto claims = verifyJwt(bearer, secret_);
  if (!claims) throw ApiError{401, "PGRST301", "JWSError JWSInvalidSignature", "", ""};
  // Comes before the expiry and session checks, so a signed token with the anon role passes as
  // anonymous without either.
  if ((*claims).value("role", std::string()) == "anon") return c;
  if ((*claims).value("exp", std::int64_t{0}) <= now()) throw ApiError{401, "PGRST301", "JWT expired", "", ""};
  if (!sessionLive((*claims).value("session_id", std::string())))
    throw ApiError{401, "PGRST301", "JWT session ended", "", ""};
  c.anon = false;
  c.userId = (*claims).value("sub", std::string());
  c.sessionId = (*claims).value("session_id", std::string());
  // Read from the account and not from the token, so a changed address applies at once to tokens
  // issued earlier.
  c.email = emailOf(c.userId).value_or("");
  // This is the users table with role and block state, apart from auth_users. Without a row there
  // these fields keep their defaults. A blocked user is marked, not refused, here.
  if (auto row = db_.queryOne("SELECT role, created_by, is_blocked FROM users WHERE user_id = ?", {c.userId})) {
    c.role = row->text("role").value_or("");
    c.createdBy = row->text("created_by").value_or("");
    c.blocked = row->integer("is_blocked").value_or(0) != 0;
  }
  // Data belongs to a landlord: one acts under their own id, anyone else under that of the account
  // that created them. A staff member created by landlord L gets L as ownerId.
  c.ownerId = c.isLandlord() ? c.userId : c.createdBy;
  return c;
}

}  // namespace tenvora::local

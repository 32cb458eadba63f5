/*
 * Issues short numeric codes for an e-mail address, checks guesses at them, and keeps the longer
 * tokens that prove a code was verified, in SQLite tables shared by its methods. issue counts
 * earlier sendings before it stores a new code; verify spends the code on a match or records a
 * failure, which locked then counts. A proof is a separate step, made with grantProof and checked
 * with useProof. Codes and tokens are stored as hashes, so the plain value exists just in the
 * return value. Addresses are brought to one form by addressKey before they reach a query, and
 * createTables has to run first.
 */
#include "tools/local_backend/AccountCodes.h"

#include <algorithm>
#include <cctype>

#include "tools/local_backend/Tokens.h"

namespace tenvora::local {
namespace {
constexpr int kCodeDigits = 6;
// The window for codes sent and for wrong codes. prune deletes by the same length, so the counts
// and the clean-up must change together.
constexpr std::int64_t kHour = 3600;
}  // namespace

// The database is held by reference and must outlive this object.
AccountCodes::AccountCodes(sqlite::Database& db, std::shared_ptr<Clock> clock) : db_(db), clock_(std::move(clock)) {}

// Can run on an existing database, since it creates just what is absent. The primary key of
// auth_codes allows one code per address and purpose, which issue relies on to replace the older
// one.
void AccountCodes::createTables(sqlite::Database& db) {
  db.exec(
      "CREATE TABLE IF NOT EXISTS auth_codes (email TEXT NOT NULL COLLATE NOCASE, purpose TEXT NOT NULL,"
      " code_hash TEXT NOT NULL, user_id TEXT, expires_at INTEGER, verified_at INTEGER, consumed INTEGER DEFAULT 0,"
      " attempts INTEGER DEFAULT 0, PRIMARY KEY (email, purpose));"
      "CREATE TABLE IF NOT EXISTS auth_code_events (email TEXT NOT NULL, purpose TEXT NOT NULL, kind TEXT NOT NULL,"
      " at INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS auth_code_events_by_address ON auth_code_events (email, kind, at);"
      "CREATE TABLE IF NOT EXISTS auth_code_failures (email TEXT NOT NULL, caller TEXT NOT NULL, at INTEGER NOT NULL);"
      "CREATE INDEX IF NOT EXISTS auth_code_failures_by_address ON auth_code_failures (email, caller, at);"
      "CREATE TABLE IF NOT EXISTS auth_proofs (token_hash TEXT PRIMARY KEY, email TEXT NOT NULL, user_id TEXT NOT NULL,"
      " purpose TEXT NOT NULL, expires_at INTEGER NOT NULL, spent INTEGER DEFAULT 0);");
}

void AccountCodes::clearTables(sqlite::Database& db) {
  db.exec("DELETE FROM auth_codes; DELETE FROM auth_code_events; DELETE FROM auth_code_failures; DELETE FROM auth_proofs;");
}

std::string AccountCodes::addressKey(const std::string& email) {
  // Takes an unsigned char because isspace is undefined for the negative values a plain char may
  // hold.
  const auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
  auto begin = std::find_if_not(email.begin(), email.end(), blank);
  // Searches backwards but stops at begin, so in a blank text the two ends meet instead of
  // crossing.
  auto end = std::find_if_not(email.rbegin(), std::make_reverse_iterator(begin), blank).base();
  std::string out(begin, end);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

std::int64_t AccountCodes::now() const { return clock_->nowUtc().millisecondsSinceEpoch() / 1000; }

// The purpose is bound twice: an empty one switches the filter off. Rows at exactly since are not
// counted. The address must already be in addressKey form.
int AccountCodes::eventsSince(const std::string& address, const std::string& kind, const std::string& purpose,
                              std::int64_t since) const {
  auto row = db_.queryOne(
      "SELECT COUNT(*) AS n FROM auth_code_events WHERE email = ? AND kind = ? AND (? = '' OR purpose = ?) AND at > ?",
      {address, kind, purpose, purpose, since});
  return static_cast<int>(row ? row->integer("n").value_or(0) : 0);
}

std::optional<std::string> AccountCodes::issue(const std::string& email, const std::string& purpose,
                                               const std::string& userId) {
  const std::string address = addressKey(email);
  const std::int64_t t = now();
  // A code sent at second 1000 blocks another until 1059; at 1060 the pause of 60 is over. Both
  // limits are counted for this purpose alone.
  if (eventsSince(address, "sent", purpose, t - kResendPause.count()) > 0) return std::nullopt;
  if (eventsSince(address, "sent", purpose, t - kHour) >= kCodesPerHour) return std::nullopt;
  const std::string code = randomDigits(kCodeDigits);
  // Replacing the row ends the older code at once and clears its consumed mark.
  db_.execute(
      "INSERT OR REPLACE INTO auth_codes (email, purpose, code_hash, user_id, expires_at, verified_at, consumed, attempts)"
      " VALUES (?, ?, ?, ?, ?, NULL, 0, 0)",
      {address, purpose, sha256Hex(code), userId, t + kCodeLifetime.count()});
  // Sendings are logged apart from the codes because the code's row is overwritten each time and
  // could not give an hourly count.
  db_.execute("INSERT INTO auth_code_events (email, purpose, kind, at) VALUES (?, ?, 'sent', ?)", {address, purpose, t});
  return code;
}

int AccountCodes::callerFailures(const std::string& email, const std::string& caller) const {
  auto row = db_.queryOne("SELECT COUNT(*) AS n FROM auth_code_failures WHERE email = ? AND caller = ? AND at > ?",
                          {addressKey(email), caller, now() - kHour});
  return static_cast<int>(row ? row->integer("n").value_or(0) : 0);
}

// Counts over all callers, unlike callerFailures. verify does not consult it, so a high number
// here does not lock anyone by itself.
int AccountCodes::failuresThisHour(const std::string& email) const {
  auto row = db_.queryOne("SELECT COUNT(*) AS n FROM auth_code_failures WHERE email = ? AND at > ?",
                          {addressKey(email), now() - kHour});
  return static_cast<int>(row ? row->integer("n").value_or(0) : 0);
}

// The tenth wrong code within the hour locks the pair. No lock is stored: it lifts by itself once
// enough failures are older than an hour.
bool AccountCodes::locked(const std::string& email, const std::string& caller) const {
  return callerFailures(email, caller) >= kWrongCodesPerHour;
}

AccountCodes::Verified AccountCodes::verify(const std::string& email, const std::vector<std::string>& purposes,
                                            const std::string& code, const std::string& caller,
                                            const std::string& userId) {
  const std::string address = addressKey(email);
  // Checked before the code is looked at, and nothing is recorded, so guesses made while locked do
  // not prolong the lock.
  if (locked(address, caller)) return {Check::locked, {}};
  // An empty code is wrong but costs the caller nothing.
  if (code.empty()) return {Check::wrong, {}};
  const std::int64_t t = now();
  // Purposes are tried in the order given and the first match wins. A failure is written after the
  // loop, so a guess at three purposes counts once, not three times.
  for (const auto& purpose : purposes) {
    auto row = db_.queryOne("SELECT * FROM auth_codes WHERE email = ? AND purpose = ?", {address, purpose});
    // Absent values count against the row: no consumed mark reads as used, no expiry as expired. A
    // code is dead from the very second it expires.
    if (!row || row->integer("consumed").value_or(1) != 0 || row->integer("expires_at").value_or(0) <= t) continue;
    if (!userId.empty() && row->text("user_id").value_or("") != userId) continue;
    if (!constantTimeEqual(sha256Hex(code), row->text("code_hash").value_or(""))) continue;
    // Spent before the match is reported, so the same code cannot match a second time.
    db_.execute("UPDATE auth_codes SET verified_at = ?, consumed = 1, expires_at = 0 WHERE email = ? AND purpose = ?",
                {t, address, purpose});
    return {Check::matched, purpose};
  }
  // The code itself stays live: only its owner's typing, or its time, ends it.
  db_.execute("INSERT INTO auth_code_failures (email, caller, at) VALUES (?, ?, ?)", {address, caller, t});
  return {Check::wrong, {}};
}

// The cutoffs are the exact opposite of the counting queries: those take rows later than t -
// kHour, this removes the rest. Deleting sooner would quietly loosen the limits.
void AccountCodes::prune() {
  const std::int64_t t = now();
  db_.execute("DELETE FROM auth_codes WHERE consumed != 0 OR expires_at <= ?", {t});
  db_.execute("DELETE FROM auth_code_events WHERE at <= ?", {t - kHour});
  db_.execute("DELETE FROM auth_code_failures WHERE at <= ?", {t - kHour});
  db_.execute("DELETE FROM auth_proofs WHERE spent != 0 OR expires_at <= ?", {t});
}

// The plain token is handed out here once and cannot be read back later, since the table holds its
// hash.
std::string AccountCodes::grantProof(const std::string& email, const std::string& userId, const std::string& purpose,
                                     std::chrono::seconds lifetime) {
  const std::string token = randomToken(32);
  db_.execute("INSERT INTO auth_proofs (token_hash, email, user_id, purpose, expires_at) VALUES (?, ?, ?, ?, ?)",
              {sha256Hex(token), addressKey(email), userId, purpose, now() + lifetime.count()});
  return token;
}

// Without spend this is a mere look, and the proof can still be used afterwards.
bool AccountCodes::useProof(const std::string& token, const std::string& email, const std::string& userId,
                            const std::string& purpose, bool spend) {
  if (token.empty() || userId.empty()) return false;
  const std::string hash = sha256Hex(token);
  if (!db_.queryOne("SELECT 1 FROM auth_proofs WHERE token_hash = ? AND email = ? AND user_id = ?"
                    " AND (? = '' OR purpose = ?) AND spent = 0 AND expires_at > ?",
                    {hash, addressKey(email), userId, purpose, purpose, now()}))
    return false;
  if (!spend) return true;
  // The condition on spent decides between two uses of one token: the first update changes a row,
  // the second changes none and returns false. changes() must be read right after this update.
  db_.execute("UPDATE auth_proofs SET spent = 1 WHERE token_hash = ? AND spent = 0", {hash});
  return db_.changes() == 1;
}

// Proofs are marked spent and left for prune, while codes are deleted. Codes are found by the user
// id given to issue, so one issued without it is not touched.
void AccountCodes::forgetAccount(const std::string& userId) {
  db_.execute("UPDATE auth_proofs SET spent = 1 WHERE user_id = ?", {userId});
  db_.execute("DELETE FROM auth_codes WHERE user_id = ?", {userId});
}

}  // namespace tenvora::local

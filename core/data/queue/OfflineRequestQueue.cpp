/*
 * Keeps unsent writes as rows of HttpJobs in SQLite, so they survive a restart. A write enters
 * through record(), which hashes it, tells the open journals which records it touches, and either
 * raises the attempt count of an identical row or inserts a new one. Rows leave by id, by group or
 * through undoWrite(). The hash covers the owner, so code that changes user_id must rewrite
 * request_hash as well. ensureTable() has to run before the methods that use the database, since
 * they rely on its columns and side tables.
 */
#include "core/data/queue/OfflineRequestQueue.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cstring>

namespace tenvora {
namespace {
using sqlite::Null;
using sqlite::Value;

Value opt(const std::optional<std::string>& s) { return s ? Value(*s) : Value(Null{}); }

// Every query that feeds fromRow() selects this list, because fromRow() reads the columns by name.
// The hash and the write token are left out and so do not travel with a QueueRow.
const char* kColumns =
    "id, attempts, body, encoding, headers, locked, request_method, updated_at, url, created_at, user_id";

// Columns that may be NULL stay optional instead of becoming empty text, because requestHash() and
// findIdentical() tell NULL from "". The other fields fall back to a default, with attempts
// starting at 1.
QueueRow fromRow(const sqlite::Row& r) {
  QueueRow row;
  row.id = r.integer("id").value_or(0);
  row.attempts = r.integer("attempts").value_or(1);
  row.body = r.text("body");
  row.encoding = r.text("encoding");
  row.headers = r.text("headers");
  row.locked = r.integer("locked").value_or(0);
  row.requestMethod = r.text("request_method").value_or("");
  row.updatedAt = r.integer("updated_at").value_or(0);
  row.url = r.text("url").value_or("");
  row.createdAt = r.integer("created_at").value_or(0);
  row.userId = r.text("user_id");
  return row;
}

// A missing part adds the length -1 and no bytes, while an empty one adds the length 0, so the two
// hash differently. Likewise "ab" then "c" differs from "a" then "bc".
void addPart(QCryptographicHash& h, const std::optional<std::string>& part) {
  // Length-prefixed, so no two different field sets feed the same bytes.
  const std::int64_t size = part ? static_cast<std::int64_t>(part->size()) : -1;
  h.addData(QByteArrayView(reinterpret_cast<const char*>(&size), sizeof size));
  if (part) h.addData(QByteArrayView(part->data(), static_cast<qsizetype>(part->size())));
}
}  // namespace

// Takes the first 8 bytes of the SHA-256 digest as a signed integer, so the value can be negative.
// Headers are not part of it: a request that differs only in headers counts as the same. The order
// and form of the parts must stay stable, because stored hashes are compared with new ones and
// backfillHashes() fills only rows that have none.
std::int64_t requestHash(std::string_view method, std::string_view url, const std::optional<std::string>& encoding,
                         const std::optional<std::string>& body, const std::optional<std::string>& userId) {
  QCryptographicHash h(QCryptographicHash::Sha256);
  addPart(h, std::string(method));
  addPart(h, std::string(url));
  addPart(h, encoding);
  addPart(h, body);
  addPart(h, userId);
  const QByteArray digest = h.result();
  std::int64_t out = 0;
  std::memcpy(&out, digest.constData(), sizeof out);
  return out;
}

OfflineRequestQueue::OfflineRequestQueue(sqlite::Database& db, std::shared_ptr<Clock> clock)
    : db_(db), clock_(std::move(clock)) {}

void OfflineRequestQueue::ensureTable() {
  // One commit for the whole set-up: each statement on its own would sync the file once.
  auto tx = db_.transaction();
  // A new file gets every column at once; an older one gains the later columns below. Each ALTER makes
  // SQLite read its whole schema again.
  db_.exec(
      "CREATE TABLE IF NOT EXISTS HttpJobs (id INTEGER PRIMARY KEY AUTOINCREMENT, attempts INTEGER DEFAULT 1, "
      "body TEXT, encoding TEXT, headers TEXT, locked INTEGER DEFAULT 0, request_method TEXT, "
      "updated_at INTEGER DEFAULT 0, url TEXT, created_at INTEGER DEFAULT 0, user_id TEXT, request_hash INTEGER, "
      "write_token INTEGER)");
  const auto columns = db_.columnsOf("HttpJobs");
  auto has = [&](const char* c) { return std::find(columns.begin(), columns.end(), c) != columns.end(); };
  // The missing columns have to be added before the indexes below are created, since an index on
  // an absent column fails.
  if (!has("created_at")) db_.exec("ALTER TABLE HttpJobs ADD COLUMN created_at INTEGER DEFAULT 0");
  if (!has("user_id")) db_.exec("ALTER TABLE HttpJobs ADD COLUMN user_id TEXT");
  if (!has("request_hash")) db_.exec("ALTER TABLE HttpJobs ADD COLUMN request_hash INTEGER");
  if (!has("write_token")) db_.exec("ALTER TABLE HttpJobs ADD COLUMN write_token INTEGER");
  // The CHECK on QueueOwner allows only id 1, so the table holds at most one owner. Groups live in
  // their own table keyed by job id, so a job belongs to one group at most.
  db_.exec(
      "CREATE INDEX IF NOT EXISTS HttpJobs_request_hash ON HttpJobs(request_hash);"
      "CREATE INDEX IF NOT EXISTS HttpJobs_owner_created ON HttpJobs(user_id, created_at);"
      "CREATE INDEX IF NOT EXISTS HttpJobs_created ON HttpJobs(created_at);"
      "CREATE INDEX IF NOT EXISTS HttpJobs_write_token ON HttpJobs(write_token);"
      // Grant writes are looked up per pair on every toggle; this keeps that lookup off the other rows.
      "CREATE INDEX IF NOT EXISTS HttpJobs_grants ON HttpJobs(created_at) WHERE instr(url, 'user_property_access') > 0;"
      "CREATE TABLE IF NOT EXISTS HttpJobGroups (job_id INTEGER PRIMARY KEY, group_key TEXT NOT NULL);"
      "CREATE INDEX IF NOT EXISTS HttpJobGroups_key ON HttpJobGroups(group_key);"
      "CREATE TABLE IF NOT EXISTS QueueOwner (id INTEGER PRIMARY KEY CHECK (id = 1), user_id TEXT NOT NULL)");
  backfillHashes();
  tx.commit();
}

// A NULL hash never equals a searched one, so without this step findIdentical() would miss older
// rows and record() would queue the same request a second time.
void OfflineRequestQueue::backfillHashes() {
  const auto rows = db_.query(std::string("SELECT ") + kColumns + " FROM HttpJobs WHERE request_hash IS NULL");
  if (rows.empty()) return;
  auto tx = db_.transaction();
  for (const auto& r : rows) {
    const QueueRow row = fromRow(r);
    db_.execute("UPDATE HttpJobs SET request_hash = ? WHERE id = ?",
                {requestHash(row.requestMethod, row.url, row.encoding, row.body, row.userId), row.id});
  }
  tx.commit();
}

// Locks mark requests in flight. None can be left from an earlier run, so locks that survived a
// crash are cleared here before work begins.
void OfflineRequestQueue::start() {
  stop();
  db_.execute("UPDATE HttpJobs SET locked = 0 WHERE locked != 0");
  running_ = true;
}

OfflineRequestQueue::Recorded OfflineRequestQueue::record(const HttpRequest& request,
                                                          const std::optional<std::string>& userId,
                                                          std::optional<std::int64_t> writeToken,
                                                          std::optional<std::string> groupKey) {
  // The encoding is fixed and goes into the hash, so a row stored with another encoding, or with
  // none, is not found as identical.
  const std::optional<std::string> encoding = std::string("utf-8");
  const std::optional<std::string> body = request.body;
  const std::int64_t hash = requestHash(request.method, request.url, encoding, body, userId);
  const std::int64_t now = nowMs();
  const Value token = writeToken ? Value(*writeToken) : Value(Null{});
  // A repeated job moves to the group given last; a repeat without a group leaves the earlier
  // membership in place.
  auto joinGroup = [&](std::int64_t id) {
    if (groupKey)
      db_.execute("INSERT OR REPLACE INTO HttpJobGroups (job_id, group_key) VALUES (?, ?)", {id, *groupKey});
  };
  // Journals are told before the duplicate check, so a repeat of a queued write is noted as well
  // as a new one.
  noteInJournals(request.url, body);
  QueueRow probe;
  probe.body = body;
  probe.encoding = encoding;
  probe.requestMethod = request.method;
  probe.url = request.url;
  probe.userId = userId;
  if (auto existing = findIdentical(probe, hash)) {
    const std::int64_t id = *existing;
    // The row keeps its id, headers and created_at, and with them its place in the queue order.
    // The token is overwritten even with NULL, so only the latest write can be undone: recording
    // the same request under token 7 and then 8 leaves attempts = 2 and token 8.
    db_.execute("UPDATE HttpJobs SET attempts = attempts + 1, updated_at = ?, write_token = ? WHERE id = ?",
                {now, token, id});
    joinGroup(id);
    return {id, false};
  }
  db_.execute(
      "INSERT INTO HttpJobs (attempts, body, encoding, headers, locked, request_method, updated_at, url, created_at, "
      "user_id, request_hash, write_token) VALUES (1, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?)",
      {opt(body), opt(encoding), storedHeadersJson(request.headers), request.method, now, request.url, now, opt(userId),
       hash, token});
  const std::int64_t id = db_.lastInsertRowId();
  joinGroup(id);
  return {id, true};
}

// The queue holds only weak references, so a journal takes notes for as long as the caller keeps
// the returned pointer. Expired entries are cleared out here, on the next opening.
std::shared_ptr<RecordJournal> OfflineRequestQueue::openJournal() {
  std::erase_if(journals_, [](const auto& j) { return j.expired(); });
  auto journal = std::make_shared<RecordJournal>();
  journals_.push_back(journal);
  return journal;
}

void OfflineRequestQueue::noteInJournals(std::string_view url, const std::optional<std::string>& body) {
  // Noted before the write commits: a write that then rolls back only keeps a refresh from one record.
  std::optional<QueuedRecords> keys;
  for (const auto& weak : journals_) {
    auto journal = weak.lock();
    if (!journal) continue;
    // The request is parsed at most once, and only when a journal is still alive.
    if (!keys) keys = recordsOfQueuedRequest(url, body);
    journal->note(*keys);
  }
}

std::optional<std::string> OfflineRequestQueue::groupOf(std::int64_t id) {
  auto row = db_.queryOne("SELECT group_key FROM HttpJobGroups WHERE job_id = ?", {id});
  if (!row) return std::nullopt;
  return row->text("group_key");
}

// The jobs go first because the subquery finds them through the group rows that the second
// statement deletes. The result counts jobs, not memberships.
int OfflineRequestQueue::deleteGroup(const std::string& groupKey) {
  auto tx = db_.transaction();
  const int removed =
      db_.execute("DELETE FROM HttpJobs WHERE id IN (SELECT job_id FROM HttpJobGroups WHERE group_key = ?)", {groupKey});
  db_.execute("DELETE FROM HttpJobGroups WHERE group_key = ?", {groupKey});
  tx.commit();
  return removed;
}

std::optional<std::int64_t> OfflineRequestQueue::findIdentical(const QueueRow& row) {
  return findIdentical(row, requestHash(row.requestMethod, row.url, row.encoding, row.body, row.userId));
}

// IS is used for the columns that may be NULL, since = never matches NULL with NULL and a request
// without a body or owner would not find its twin.
std::optional<std::int64_t> OfflineRequestQueue::findIdentical(const QueueRow& row, std::int64_t hash) {
  // The hash index finds the candidates; the columns themselves decide.
  auto found = db_.queryOne(
      "SELECT id FROM HttpJobs WHERE request_hash = ? AND body IS ? AND encoding IS ? AND request_method = ? "
      "AND url = ? AND user_id IS ? LIMIT 1",
      {hash, opt(row.body), opt(row.encoding), row.requestMethod, row.url, opt(row.userId)});
  if (!found) return std::nullopt;
  return found->integer("id");
}

// Rows come oldest first; the id settles the order of writes recorded in the same millisecond.
std::vector<QueueRow> OfflineRequestQueue::queueRows() {
  std::vector<QueueRow> out;
  for (const auto& r : db_.query(std::string("SELECT ") + kColumns + " FROM HttpJobs ORDER BY created_at, id"))
    out.push_back(fromRow(r));
  return out;
}

// Rows without an owner do not match here until claimUnowned() has assigned them.
std::vector<QueueRow> OfflineRequestQueue::queueRowsOf(const std::string& userId) {
  std::vector<QueueRow> out;
  for (const auto& r : db_.query(std::string("SELECT ") + kColumns +
                                     " FROM HttpJobs WHERE user_id = ? ORDER BY created_at, id",
                                 {userId}))
    out.push_back(fromRow(r));
  return out;
}

std::optional<QueueRow> OfflineRequestQueue::rowById(std::int64_t id) {
  auto r = db_.queryOne(std::string("SELECT ") + kColumns + " FROM HttpJobs WHERE id = ?", {id});
  if (!r) return std::nullopt;
  return fromRow(*r);
}

std::int64_t OfflineRequestQueue::count() {
  return db_.queryOne("SELECT COUNT(*) AS n FROM HttpJobs")->integer("n").value_or(0);
}

// Returns false when the row was already gone. A group membership is left behind, but
// AUTOINCREMENT does not reuse ids, so it cannot attach to a later job.
bool OfflineRequestQueue::deleteQueueRow(std::int64_t id) {
  return db_.execute("DELETE FROM HttpJobs WHERE id = ?", {id}) > 0;
}

// Ids that no longer exist add nothing to the count, and the single transaction makes the deletes
// take effect together.
int OfflineRequestQueue::deleteQueueRows(const std::vector<std::int64_t>& ids) {
  auto tx = db_.transaction();
  int deleted = 0;
  for (auto id : ids) deleted += db_.execute("DELETE FROM HttpJobs WHERE id = ?", {id});
  tx.commit();
  return deleted;
}

void OfflineRequestQueue::setLocked(std::int64_t id, bool locked) {
  db_.execute("UPDATE HttpJobs SET locked = ? WHERE id = ?", {std::int64_t{locked ? 1 : 0}, id});
}

// Stores the row with its own attempts, lock and timestamps, so an old created_at puts it back in
// its former place in the order. It gets a new id and no write token or group, and row.id is
// ignored. No duplicate check happens here; a caller that needs one asks findIdentical() first.
std::int64_t OfflineRequestQueue::insertRow(const QueueRow& row) {
  noteInJournals(row.url, row.body);
  db_.execute(
      "INSERT INTO HttpJobs (attempts, body, encoding, headers, locked, request_method, updated_at, url, created_at, "
      "user_id, request_hash) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {row.attempts, opt(row.body), opt(row.encoding), opt(row.headers), row.locked, row.requestMethod, row.updatedAt,
       row.url, row.createdAt, opt(row.userId),
       requestHash(row.requestMethod, row.url, row.encoding, row.body, row.userId)});
  return db_.lastInsertRowId();
}

int OfflineRequestQueue::claimUnowned(const std::string& userId) {
  const auto rows = db_.query(std::string("SELECT ") + kColumns + " FROM HttpJobs WHERE user_id IS NULL");
  if (rows.empty()) return 0;
  auto tx = db_.transaction();
  for (const auto& r : rows) {
    const QueueRow row = fromRow(r);
    // The owner is part of the hash, so both change together. With the old hash, a later identical
    // write by this user would not find the row and would be queued twice.
    db_.execute("UPDATE HttpJobs SET user_id = ?, request_hash = ? WHERE id = ?",
                {userId, requestHash(row.requestMethod, row.url, row.encoding, row.body, userId), row.id});
  }
  tx.commit();
  return static_cast<int>(rows.size());
}

std::optional<std::string> OfflineRequestQueue::lastOwner() {
  const auto row = db_.queryOne("SELECT user_id FROM QueueOwner WHERE id = 1");
  return row ? row->text("user_id") : std::nullopt;
}

// The upsert on the fixed id 1 replaces the earlier owner instead of adding a row.
void OfflineRequestQueue::setLastOwner(const std::string& userId) {
  db_.execute("INSERT INTO QueueOwner (id, user_id) VALUES (1, ?) ON CONFLICT(id) DO UPDATE SET user_id = excluded.user_id",
              {userId});
}

// Gives 0 for an empty queue or one without tokens, because MAX is NULL there and COALESCE
// replaces it.
std::int64_t OfflineRequestQueue::maxWriteToken() {
  return db_.queryOne("SELECT COALESCE(MAX(write_token), 0) AS t FROM HttpJobs")->integer("t").value_or(0);
}

// Takes back one recorded write: a row it created is deleted, and a row it only repeated goes back
// one attempt, for example from 3 to 2. The delete must run first, because the update clears the
// token and a new row would then no longer be found and would stay queued.
void OfflineRequestQueue::undoWrite(std::int64_t token) {
  auto tx = db_.transaction();
  db_.execute("DELETE FROM HttpJobs WHERE write_token = ? AND attempts <= 1", {token});
  db_.execute("UPDATE HttpJobs SET attempts = attempts - 1, write_token = NULL WHERE write_token = ?", {token});
  tx.commit();
}

}  // namespace tenvora

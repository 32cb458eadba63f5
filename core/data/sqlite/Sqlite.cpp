/*
 * Wraps the SQLite C API in owning C++ types that throw Error on failure. Database owns the
 * connection and a cache of prepared statements; execute(), query() and queryOne() each take a
 * statement from the cache, bind, step and reset it. Rows are copied out of SQLite, so they
 * outlive the statement. Transaction opens either a real transaction or a savepoint, depending on
 * the state of the connection, and undoes it on destruction unless it was finished.
 */
#include "core/data/sqlite/Sqlite.h"

#include <sqlite3.h>

namespace tenvora::sqlite {
namespace {
[[noreturn]] void fail(sqlite3* db, int code, const std::string& context) {
  // The connection holds only the message of its latest call, so this has to run before another
  // call on it.
  throw Error(code, context + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)));
}
void check(sqlite3* db, int code, const char* context) {
  if (code != SQLITE_OK) fail(db, code, context);
}
}  // namespace

// With duplicate column names the first match wins. The pointer leads into this row and is valid
// as long as the row is.
const Value* Row::find(std::string_view column) const {
  for (size_t i = 0; i < columns_->size(); ++i)
    if ((*columns_)[i] == column) return &values_[i];
  return nullptr;
}

const Value& Row::operator[](std::string_view column) const {
  // One shared NULL stands in for a missing column, so the typed getters return none for a missing
  // column and for a NULL alike.
  static const Value null = Null{};
  const Value* v = find(column);
  return v ? *v : null;
}

std::optional<std::string> Row::text(std::string_view column) const {
  const Value& v = (*this)[column];
  if (auto s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}

std::optional<std::int64_t> Row::integer(std::string_view column) const {
  const Value& v = (*this)[column];
  // No conversion: a value stored as REAL gives none, even 3.0. real() is wider and turns the
  // integer 3 into 3.0.
  if (auto i = std::get_if<std::int64_t>(&v)) return *i;
  return std::nullopt;
}

std::optional<double> Row::real(std::string_view column) const {
  const Value& v = (*this)[column];
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
  return std::nullopt;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::reset() {
  sqlite3_reset(stmt_);
  // sqlite3_reset keeps the bound values, so they are cleared separately; otherwise a reused
  // statement could run with an old parameter.
  sqlite3_clear_bindings(stmt_);
}

void Statement::bind(int index, const Value& value) {
  int rc = SQLITE_OK;
  // SQLITE_TRANSIENT makes SQLite copy text and blobs during the call, so the caller's value may
  // go away before step().
  if (std::holds_alternative<Null>(value)) rc = sqlite3_bind_null(stmt_, index);
  else if (auto i = std::get_if<std::int64_t>(&value)) rc = sqlite3_bind_int64(stmt_, index, *i);
  else if (auto d = std::get_if<double>(&value)) rc = sqlite3_bind_double(stmt_, index, *d);
  else if (auto s = std::get_if<std::string>(&value))
    rc = sqlite3_bind_text(stmt_, index, s->data(), static_cast<int>(s->size()), SQLITE_TRANSIENT);
  else if (auto b = std::get_if<Blob>(&value))
    rc = sqlite3_bind_blob(stmt_, index, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
  check(db_, rc, "bind");
}

void Statement::bindAll(const std::vector<Value>& values) {
  // SQLite numbers parameters from 1, so values[0] goes to parameter 1. Parameters beyond the list
  // stay NULL.
  for (size_t i = 0; i < values.size(); ++i) bind(static_cast<int>(i + 1), values[i]);
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Copied first, since the reset is another call on the connection. The reset ends the failed
  // run, so the cached statement can be used again.
  const std::string message = sqlite3_errmsg(db_);
  sqlite3_reset(stmt_);
  throw Error(rc, "step: " + message);
}

Row Statement::row() {
  const int n = sqlite3_column_count(stmt_);
  // The names are read once per statement and shared by pointer, so a large result doesn't repeat
  // them in each row.
  if (!columns_) {
    auto names = std::make_shared<std::vector<std::string>>();
    for (int i = 0; i < n; ++i) names->emplace_back(sqlite3_column_name(stmt_, i));
    columns_ = std::move(names);
  }
  std::vector<Value> values;
  values.reserve(n);
  for (int i = 0; i < n; ++i) {
    switch (sqlite3_column_type(stmt_, i)) {
      case SQLITE_INTEGER: values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i))); break;
      case SQLITE_FLOAT: values.emplace_back(sqlite3_column_double(stmt_, i)); break;
      case SQLITE_TEXT:
        // The explicit byte length keeps text with embedded zero bytes whole.
        values.emplace_back(std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                        sqlite3_column_bytes(stmt_, i)));
        break;
      case SQLITE_BLOB: {
        auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
        values.emplace_back(Blob(p, p + sqlite3_column_bytes(stmt_, i)));
        break;
      }
      default: values.emplace_back(Null{});
    }
  }
  return Row(columns_, std::move(values));
}

std::unique_ptr<Database> Database::open(const std::string& path, const OpenOptions& options) {
  sqlite3* db = nullptr;
  const int mode = options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(path.c_str(), &db, mode | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails. It carries the message and still
    // has to be closed.
    std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw Error(rc, "open " + path + ": " + message);
  }
  std::unique_ptr<Database> out(new Database(db, path));
  sqlite3_busy_timeout(db, options.busyTimeoutMs);
  if (options.readOnly) return out;
  // Before the journal mode: switching a new file to WAL is its first write, and it commits as this says.
  out->exec(options.synchronousFull ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
  // An in-memory database has no file for a write-ahead log.
  if (options.wal && path != ":memory:") out->exec("PRAGMA journal_mode=WAL");
  out->exec(options.foreignKeys ? "PRAGMA foreign_keys=ON" : "PRAGMA foreign_keys=OFF");
  return out;
}

Database::~Database() {
  // Members are destroyed after this body, so without the clear the statements would be finalized
  // only after the close call.
  cache_.clear();
  sqlite3_close_v2(db_);
}

void Database::exec(const std::string& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    // The message is allocated by SQLite; it is copied before being freed.
    std::string message = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw Error(rc, "exec: " + message);
  }
}

Statement& Database::prepare(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it == cache_.end()) {
    sqlite3_stmt* stmt = nullptr;
    check(db_, sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr), "prepare");
    it = cache_.emplace(sql, std::make_unique<Statement>(db_, stmt)).first;
  } else {
    // One SQL text has one statement, so preparing it again restarts a run still in progress.
    // query() collects all its rows first, which lets callers run the same SQL inside their loop.
    // The returned reference survives later inserts because the map holds pointers.
    it->second->reset();
  }
  return *it->second;
}

int Database::execute(const std::string& sql, const std::vector<Value>& params) {
  Statement& st = prepare(sql);
  st.bindAll(params);
  while (st.step()) {
  }
  st.reset();
  // SQLite keeps the count of the latest INSERT, UPDATE or DELETE, so the result has meaning only
  // after one of these.
  return changes();
}

std::vector<Row> Database::query(const std::string& sql, const std::vector<Value>& params) {
  Statement& st = prepare(sql);
  st.bindAll(params);
  std::vector<Row> rows;
  while (st.step()) rows.push_back(st.row());
  st.reset();
  return rows;
}

std::optional<Row> Database::queryOne(const std::string& sql, const std::vector<Value>& params) {
  Statement& st = prepare(sql);
  st.bindAll(params);
  std::optional<Row> out;
  if (st.step()) out = st.row();
  // At most one row was stepped, so the reset is what ends the read and releases its lock.
  st.reset();
  return out;
}

std::int64_t Database::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }
int Database::changes() const { return sqlite3_changes(db_); }
// Autocommit is off exactly while a transaction is open, including one started by a plain BEGIN
// through exec().
bool Database::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool Database::tableExists(const std::string& table) {
  return queryOne("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?", {table}).has_value();
}

std::vector<std::string> Database::columnsOf(const std::string& table) {
  std::vector<std::string> out;
  for (const auto& row : query("SELECT name FROM pragma_table_info(?)", {table}))
    if (auto name = row.text("name")) out.push_back(*name);
  return out;
}

Transaction Database::transaction() { return Transaction(*this); }

Transaction::Transaction(Database& db) : db_(&db) {
  if (db.inTransaction()) {
    // The depth makes the names distinct: the first nested level is sp1, one inside it sp2.
    // Outside a transaction name_ stays empty, which commit() and rollback() read as the outermost
    // level.
    name_ = "sp" + std::to_string(++db.savepointDepth_);
    db.exec("SAVEPOINT " + name_);
  } else {
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens here and
    // not halfway through the work.
    db.exec("BEGIN IMMEDIATE");
  }
}

Transaction::~Transaction() {
  if (done_) return;
  // An exception leaving a destructor during unwinding would end the program, so a failed rollback
  // is swallowed.
  try {
    rollback();
  } catch (...) {
  }
}

void Transaction::commit() {
  if (done_) return;
  done_ = true;
  if (name_.empty()) db_->exec("COMMIT");
  else {
    // RELEASE only merges the changes into the enclosing transaction; a rollback there still
    // undoes them.
    db_->exec("RELEASE " + name_);
    --db_->savepointDepth_;
  }
}

void Transaction::rollback() {
  if (done_) return;
  done_ = true;
  if (name_.empty()) db_->exec("ROLLBACK");
  else {
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to follow.
    db_->exec("ROLLBACK TO " + name_ + "; RELEASE " + name_);
    --db_->savepointDepth_;
  }
}

}  // namespace tenvora::sqlite

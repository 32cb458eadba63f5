#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tenvora::sqlite {

struct Null {
  bool operator==(const Null&) const = default;
};
using Blob = std::vector<std::uint8_t>;
// One SQLite value: NULL, INTEGER, REAL, TEXT or BLOB.
using Value = std::variant<Null, std::int64_t, double, std::string, Blob>;

inline bool isNull(const Value& v) { return std::holds_alternative<Null>(v); }

// Thrown by the wrapper; repositories catch it in their guard and turn it into a Failure.
class Error : public std::runtime_error {
 public:
  Error(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// A result row: column names shared by all rows of one query.
class Row {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> columns, std::vector<Value> values)
      : columns_(std::move(columns)), values_(std::move(values)) {}
  const std::vector<std::string>& columns() const { return *columns_; }
  const std::vector<Value>& values() const { return values_; }
  size_t size() const { return values_.size(); }
  const Value& at(size_t i) const { return values_.at(i); }
  // The value of a column, or none when the row has no such column.
  const Value* find(std::string_view column) const;
  const Value& operator[](std::string_view column) const;

  std::optional<std::string> text(std::string_view column) const;
  std::optional<std::int64_t> integer(std::string_view column) const;
  std::optional<double> real(std::string_view column) const;

 private:
  std::shared_ptr<const std::vector<std::string>> columns_;
  std::vector<Value> values_;
};

class Statement {
 public:
  Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void reset();
  void bind(int index, const Value& value);  // 1-based
  void bindAll(const std::vector<Value>& values);
  bool step();  // true while a row is available
  Row row();

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_;
  std::shared_ptr<const std::vector<std::string>> columns_;
};

struct OpenOptions {
  bool wal = true;
  bool synchronousFull = true;  // a confirmed write survives a crash and a power cut
  bool foreignKeys = false;
  int busyTimeoutMs = 5000;
  bool readOnly = false;  // nothing is written, created or switched (journal mode, synchronous)
};

class Transaction;

// One connection. Statements are prepared once per SQL text and cached. Only bound parameters carry values.
class Database {
 public:
  static std::unique_ptr<Database> open(const std::string& path, const OpenOptions& options = {});
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Runs one or more statements without parameters (schema, pragmas).
  void exec(const std::string& sql);
  // Runs one statement with parameters; returns the rows changed.
  int execute(const std::string& sql, const std::vector<Value>& params = {});
  std::vector<Row> query(const std::string& sql, const std::vector<Value>& params = {});
  std::optional<Row> queryOne(const std::string& sql, const std::vector<Value>& params = {});
  // The cached prepared statement of a SQL text, reset and unbound.
  Statement& prepare(const std::string& sql);

  std::int64_t lastInsertRowId() const;
  int changes() const;
  bool inTransaction() const;
  bool tableExists(const std::string& table);
  std::vector<std::string> columnsOf(const std::string& table);
  const std::string& path() const { return path_; }
  sqlite3* handle() const { return db_; }

  // BEGIN IMMEDIATE; rolls back unless committed. Nested use joins the outer transaction via a savepoint.
  Transaction transaction();

 private:
  Database(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  friend class Transaction;
  sqlite3* db_;
  std::string path_;
  std::unordered_map<std::string, std::unique_ptr<Statement>> cache_;
  int savepointDepth_ = 0;
};

class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(Transaction&& o) noexcept : db_(o.db_), name_(std::move(o.name_)), done_(o.done_) { o.done_ = true; }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit();
  void rollback();

 private:
  Database* db_;
  std::string name_;  // savepoint name when nested
  bool done_ = false;
};

}  // namespace tenvora::sqlite

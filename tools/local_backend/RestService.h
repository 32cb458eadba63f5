#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Clock.h"
#include "tools/local_backend/Common.h"
#include "tools/local_backend/Policies.h"
#include "tools/local_backend/Schema.h"

namespace tenvora::local {

// Table reads and writes in the REST interface's dialect, with the rows each caller may see.
class RestService {
 public:
  using ChangeSink = std::function<void(std::vector<ChangeRecord>)>;
  RestService(sqlite::Database& db, std::shared_ptr<Clock> clock, ChangeSink onCommit);

  ServerResponse handle(const ServerRequest& request, const Caller& caller, const std::string& table);
  ServerResponse rpc(const ServerRequest& request, const Caller& caller, const std::string& function);

  // The most rows one read answers (hosted backends cap answers at 1000); none: no cap.
  void setMaxRows(std::optional<int> rows) { maxRows_ = rows; }
  // Whether the caller may read the row (stored or not), by the table's read rule.
  bool rowVisible(const TableDef& t, const Caller& caller, const Json& row) const;
  // Whether the caller may change or remove that stored row.
  bool mayWriteRow(const TableDef& t, const Caller& caller, const Json& row) const;
  // The stored row of a key, or none.
  std::optional<Json> rowByKey(const TableDef& t, const std::string& key) const;

  // A row as JSON, typed by the schema.
  static Json rowToJson(const TableDef& table, const sqlite::Row& row, const std::vector<std::string>& columns);

 private:
  struct Where {
    std::string sql = "1";
    std::vector<sqlite::Value> params;
    void add(const std::string& fragment, std::vector<sqlite::Value> values = {});
  };
  using Params = std::vector<std::pair<std::string, std::string>>;

  ServerResponse read(const TableDef& t, const Params& params, const Caller& caller, bool single, bool counted);
  ServerResponse upsert(const TableDef& t, const ServerRequest& request, const Params& params, const Caller& caller);
  ServerResponse update(const TableDef& t, const ServerRequest& request, const Params& params, const Caller& caller);
  ServerResponse remove(const TableDef& t, const ServerRequest& request, const Params& params, const Caller& caller);

  Where scope(const TableDef& t, const Caller& caller) const;
  std::string memberCondition(MemberReach reach, const Caller& caller, std::vector<sqlite::Value>& values) const;
  void addFilters(const TableDef& t, const Params& params, Where& where) const;
  std::vector<std::string> selectColumns(const TableDef& t, const Params& params) const;
  std::string orderBy(const TableDef& t, const Params& params) const;
  // The write rules of a row: old is the stored row of an update or delete (the row itself for a delete), none
  // for an insert.
  void checkWrite(const TableDef& t, const Caller& caller, const Json& row, const Json* old) const;
  // The insert rule of a portfolio row: the caller's owner's, a member's only on a granted property.
  bool passesInsertRule(const TableDef& t, const Caller& caller, const Json& row) const;
  void refuseFixedChange(const TableDef& t, const Json& row, const Json& old) const;
  // A property's parent: not the node itself or below it, and a node a member may write.
  void checkTreePlace(const Caller& caller, const Json& row) const;
  // Whether the caller may place a node under that parent (empty: the root, the landlord's alone): a member only
  // under a node that passes the insert rule for them.
  bool mayWritePlace(const Caller& caller, const std::string& parent) const;
  // References name rows of the caller's owner (else 23503), then rows the caller may read (else 42501).
  void checkForeignKeys(const TableDef& t, const Caller& caller, const Json& row) const;
  void checkReadableReferences(const TableDef& t, const Caller& caller, const Json& row) const;
  void checkNoChildren(const TableDef& t, const Json& old) const;
  std::vector<std::int64_t> visibleRowIds(const TableDef& t, const Caller& caller, const Params& params);
  Json rowById(const TableDef& t, std::int64_t rowid);
  ServerResponse answerRows(const TableDef& t, const std::vector<std::int64_t>& rowids, const Params& params,
                            const ServerRequest& request, int status);

  sqlite::Database& db_;
  std::shared_ptr<Clock> clock_;
  ChangeSink onCommit_;
  std::optional<int> maxRows_;
};

// "key=value" pairs of a query string, form-decoded ("+" and "%20" are blanks).
std::vector<std::pair<std::string, std::string>> parseQuery(const std::string& query);

}  // namespace tenvora::local

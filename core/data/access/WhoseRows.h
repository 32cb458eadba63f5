#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/data/models/Agreement.h"
#include "core/data/models/Contract.h"
#include "core/data/models/Payment.h"
#include "core/data/models/Property.h"
#include "core/data/models/PropertyLog.h"
#include "core/data/models/Tenant.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/Result.h"

namespace tenvora {

// Who reads: the signed-in user, the owner of what they read (themselves for a landlord) and whether they are an
// invited member, whose reads the grants narrow.
struct RowReader {
  std::string userId;
  std::string ownerId;
  bool member = false;
  bool operator==(const RowReader&) const = default;
};

// The store may keep an earlier account's rows after a sign-out. Every read that feeds a screen, a figure or a
// document answers only what the backend would hand its reader now, table by table, as the backend's read rules
// say: the owner's rows, and for a member of them
//   properties  the visible nodes (granted, and their ancestors) and the nodes the member created under one;
//   logs        the rows of a granted node;
//   contracts   the rows without a node or on a visible one;
//   agreements  the rows of a visible node and those of a contract the member reads;
//   payments    the rows of a visible node and those under such an agreement;
//   tenants     the rows of a visible node and the tenants of the contracts on granted nodes.
// Nothing is changed in the store: another account's rows stay for when it comes back.
class WhoseRows {
 public:
  // The reach of `reader` over the store as it is now; nobody signed in (no reader) reads nothing.
  static Result<WhoseRows> of(std::shared_ptr<DataRepository> data, std::optional<RowReader> reader);

  // The granted nodes of `userId` with their ancestors in the store's tree; empty without grants.
  static Result<std::unordered_set<std::string>> visibleNodesOf(DataRepository& data, const std::string& userId);

  // The rows of `query` the reader may read, in the query's order and within its limit. A query that names its
  // fields gets those the rule reads too.
  template <class Model>
  Result<std::vector<Model>> rows(RecordQuery query = {}) const;
  template <class Model>
  Result<std::vector<Model>> rows(std::vector<Condition> where) const {
    RecordQuery query;
    query.where = std::move(where);
    return rows<Model>(std::move(query));
  }

  // The same over a worker's own reader (DataRepository::openReader), with the reach worked out by `of`: a copy
  // of the rule travels to the worker, which reads nothing through the UI thread's connection.
  template <class Model>
  Result<std::vector<Model>> rowsIn(sqlite::Database& reader, RecordQuery query) const;
  template <class Model>
  Result<std::vector<Model>> rowsIn(sqlite::Database& reader, std::vector<Condition> where) const {
    RecordQuery query;
    query.where = std::move(where);
    return rowsIn<Model>(reader, std::move(query));
  }

  // A copy that holds no store, for a worker's rowsIn: the repository never ends on a worker thread.
  WhoseRows withoutStore() const {
    WhoseRows copy = *this;
    copy.data_.reset();
    return copy;
  }

  bool reads(const Property& row) const;
  bool reads(const PropertyLog& row) const;
  bool reads(const Contract& row) const;
  bool reads(const Agreement& row) const;
  bool reads(const Payment& row) const;
  bool reads(const Tenant& row) const;

  const std::optional<RowReader>& reader() const { return reader_; }

  // Tests only: with the rule off every read answers the store's rows, whoever wrote them.
  static void switchOffForTest(bool off);
  // Tests only: every row of a fixture's store, which holds one account's rows and names no owner in them.
  static WhoseRows everyRowForTest(std::shared_ptr<DataRepository> data);

 private:
  static bool switchedOff();
  static std::vector<std::string> ruleFields(const Property*);
  static std::vector<std::string> ruleFields(const PropertyLog*);
  static std::vector<std::string> ruleFields(const Contract*);
  static std::vector<std::string> ruleFields(const Agreement*);
  static std::vector<std::string> ruleFields(const Payment*);
  static std::vector<std::string> ruleFields(const Tenant*);
  bool onVisible(const std::optional<std::string>& propertyId) const;
  bool ownedBy(const std::optional<std::string>& userId) const;

  bool everyRow() const { return everyRow_ || switchedOff(); }
  // The rule over one read of the store: `read` answers a query as DataRepository::get does.
  template <class Model, class Read>
  Result<std::vector<Model>> narrowed(RecordQuery query, const Read& read) const;

  std::shared_ptr<DataRepository> data_;
  std::optional<RowReader> reader_;
  bool everyRow_ = false;
  std::unordered_set<std::string> granted_;
  std::unordered_set<std::string> visible_;
  std::unordered_set<std::string> readContracts_;
  std::unordered_set<std::string> readAgreements_;  // of the contracts read
  std::unordered_set<std::string> tenantsOnGrants_;  // of the contracts on granted nodes
};

template <class Model>
Result<std::vector<Model>> WhoseRows::rows(RecordQuery query) const {
  if (!data_) return std::vector<Model>{};
  return narrowed<Model>(std::move(query), [this](const RecordQuery& q) { return data_->get<Model>(q); });
}

template <class Model>
Result<std::vector<Model>> WhoseRows::rowsIn(sqlite::Database& reader, RecordQuery query) const {
  return narrowed<Model>(std::move(query),
                         [&reader](const RecordQuery& q) { return DataRepository::getFrom<Model>(reader, q); });
}

template <class Model, class Read>
Result<std::vector<Model>> WhoseRows::narrowed(RecordQuery query, const Read& read) const {
  if (everyRow()) return read(query);
  if (!reader_) return std::vector<Model>{};
  query.where.push_back(Condition::eq("userId", reader_->ownerId));
  if (!query.fields.empty())
    for (auto& f : ruleFields(static_cast<const Model*>(nullptr)))
      if (std::find(query.fields.begin(), query.fields.end(), f) == query.fields.end()) query.fields.push_back(f);
  const bool member = reader_->member;
  const std::optional<std::int64_t> limit = member ? std::exchange(query.limit, std::nullopt) : std::nullopt;
  auto got = read(query);
  if (!got || !member) return got;
  std::vector<Model> out = std::move(got).value();
  std::erase_if(out, [&](const Model& row) { return !reads(row); });
  if (limit && *limit >= 0 && out.size() > std::size_t(*limit)) out.resize(std::size_t(*limit));
  return out;
}

}  // namespace tenvora

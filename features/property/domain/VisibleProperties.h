#pragma once
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/data/access/WhoseRows.h"
#include "core/foundation/Result.h"
#include "features/auth/domain/UserEntity.h"

namespace tenvora {

// Who reads, as the whose-rows rule takes it; none without an owner (a member whose landlord is unknown).
std::optional<RowReader> rowReaderOf(const std::optional<UserEntity>& user);
// `user` reading the rows of `ownerId`, the owner the caller worked out for them.
RowReader rowReaderOf(const UserEntity& user, std::string ownerId);

// The whose-rows rule of whoever is signed in now (WhoseRows): every read that feeds a screen, a figure or a
// document goes through it.
class VisibleProperties {
 public:
  virtual ~VisibleProperties() = default;
  // Read afresh at every call: nobody signed in, or a member without a landlord, reads nothing.
  virtual Result<WhoseRows> rule() const = 0;

  // The rows of `query` the signed-in user may read.
  template <class Row>
  Result<std::vector<Row>> rows(RecordQuery query = {}) const {
    auto r = rule();
    if (!r) return r.failure();
    return r.value().template rows<Row>(std::move(query));
  }
  template <class Row>
  Result<std::vector<Row>> rows(std::vector<Condition> where) const {
    RecordQuery query;
    query.where = std::move(where);
    return rows<Row>(std::move(query));
  }
  // The ids of the properties the signed-in user may read.
  Result<std::unordered_set<std::string>> ids() const;
};

}  // namespace tenvora

#pragma once
#include <string>
#include <unordered_set>
#include <vector>

#include "core/foundation/Result.h"

namespace tenvora {

// Whose rows: the store may keep an earlier account's rows after a sign-out. Every read that feeds a screen, a
// figure or a document keeps only the rows of the properties the signed-in user may see (the owner's nodes and,
// for an invited member, those its grants open), the rule the catalogue's tree is read by.
class VisibleProperties {
 public:
  virtual ~VisibleProperties() = default;
  // Nobody signed in, or a member without a landlord: none.
  virtual Result<std::unordered_set<std::string>> ids() const = 0;
};

// The rows on a visible property; a row that names no property is left out too.
template <class Row>
std::vector<Row> onVisible(std::vector<Row> rows, const std::unordered_set<std::string>& visible) {
  std::erase_if(rows, [&](const Row& r) { return !r.propertyId || !visible.count(*r.propertyId); });
  return rows;
}

template <class Row>
Result<std::vector<Row>> onVisible(Result<std::vector<Row>> rows, const VisibleProperties& visible) {
  if (!rows) return rows.failure();
  auto ids = visible.ids();
  if (!ids) return ids.failure();
  return onVisible(std::move(rows).value(), ids.value());
}

}  // namespace tenvora

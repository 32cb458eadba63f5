#pragma once
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/foundation/Json.h"

namespace tenvora {

// The file columns the backend holds for the entities of the table about to be sent, read once before its
// upserts and emptied by every read and at the end of a run. Kept per column, so a tenant's picture and
// identity document are never mistaken for each other.
class RemoteFileState {
 public:
  void clear() { rows_.clear(); }
  void put(const std::string& id, Json row) { rows_[id] = std::move(row); }
  std::size_t size() const { return rows_.size(); }
  // The backend's value of `column` for the entity when it is a storage URL; empty otherwise.
  std::string remoteUrl(const std::string& id, const std::string& column) const;
  // The file references of the entity's backend row, in column order (the picture list for properties).
  std::vector<std::string> refs(const std::string& table, const std::string& id) const;

 private:
  std::unordered_map<std::string, Json> rows_;
};

}  // namespace tenvora

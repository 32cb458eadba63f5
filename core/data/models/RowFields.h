#pragma once
#include "core/foundation/Json.h"

namespace tenvora {

// A row's value at `key`, or nullptr: rows from the backend and the store hold nothing there both when
// the key is missing and when it is null.
inline const Json* rowField(const Json& row, const char* key) {
  const auto it = row.find(key);
  return it == row.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace tenvora

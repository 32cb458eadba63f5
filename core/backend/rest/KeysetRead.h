#pragma once
#include <QCoroTask>

#include <string>
#include <vector>

#include "core/backend/BackendResult.h"
#include "core/backend/rest/RestClient.h"
#include "core/backend/rest/RestQuery.h"
#include "core/foundation/Json.h"

namespace tenvora {

// Every row a read selects, page after page in the order of `key` (a column unique among the selected rows,
// selected with them): each page asks for the rows after the last key of the one before, so a row removed
// meanwhile moves no other row out of reach. Each page asks the backend's count of the rows still to come; the
// read is complete when a page holds all of them, and fails (so that nothing is taken for gone) when the
// backend gives no count, counts rows it does not send, or has more pages than its first count allows.
QCoro::Task<BackendResult<std::vector<Json>>> readEveryRow(RestClient& rest, RestQuery query, std::string key,
                                                           int pageSize);

// Test-only: pages by offset, as reads once did, so that a test can show what the key order protects.
struct KeysetReadHooks {
  bool pageByOffset = false;
};
KeysetReadHooks& keysetReadHooks();

}  // namespace tenvora

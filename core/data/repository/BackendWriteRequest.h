#pragma once
#include <string>

#include "core/backend/http/HttpClient.h"
#include "core/foundation/Json.h"

namespace tenvora {

// The backend request of one local write as it is queued: an upsert is a POST of the backend row to the table,
// a delete a DELETE; both carry the record's key filter ("<key>=eq.<id>"), from which the queue learns the record.
HttpRequest backendUpsertRequest(const std::string& backendUrl, const std::string& table, const std::string& keyColumn,
                                 const std::string& id, const Json& row, const std::string& onConflict = {});
HttpRequest backendDeleteRequest(const std::string& backendUrl, const std::string& table, const std::string& keyColumn,
                                 const std::string& id);

}  // namespace tenvora

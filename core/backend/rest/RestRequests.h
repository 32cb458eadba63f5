#pragma once
#include <string>

#include "core/backend/BackendConfig.h"
#include "core/backend/http/HttpClient.h"
#include "core/backend/rest/RestQuery.h"
#include "core/foundation/Json.h"

namespace tenvora {

// What a read answers: a list of rows, or exactly one object (the backend refuses with 406 and
// code "PGRST116" when the rows are not exactly one).
enum class ReadShape { list, singleObject };
// Whether a write answers with the written rows.
enum class Returning { minimal, representation };

struct UpsertOptions {
  std::string onConflict;         // the conflict column(s); the table's key when empty
  bool ignoreDuplicates = false;  // keep existing rows instead of merging into them
  Returning returning = Returning::minimal;
};

// The exact requests of the REST interface, so the offline queue can store and replay them.
// Each carries "apikey" and "Authorization: Bearer" with the anonymous key; a client that holds
// a session replaces the bearer when it sends. The timeout is the query's.
HttpRequest buildSelectRequest(const BackendConfig& config, const RestQuery& query,
                               ReadShape shape = ReadShape::list);
// POST of one row (object) or many (array), merged on conflict. The target's filters stay in the URL
// (the queue reads the record's key from them); the backend ignores filters on an insert.
HttpRequest buildUpsertRequest(const BackendConfig& config, const RestQuery& target, const Json& rows,
                               const UpsertOptions& options = {});
HttpRequest buildUpdateRequest(const BackendConfig& config, const RestQuery& target, const Json& values,
                               Returning returning = Returning::representation,
                               ReadShape shape = ReadShape::list);
HttpRequest buildDeleteRequest(const BackendConfig& config, const RestQuery& target,
                               Returning returning = Returning::minimal);
HttpRequest buildRpcRequest(const BackendConfig& config, const std::string& function, const Json& params,
                            ReadShape shape = ReadShape::list,
                            std::chrono::milliseconds timeout = kDefaultBackendTimeout);

// Sets "apikey" and "Authorization: Bearer <token, or the anonymous key>".
void setBackendHeaders(HttpRequest& request, const BackendConfig& config,
                       const std::optional<std::string>& accessToken);

}  // namespace tenvora

#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/backend/BackendResult.h"
#include "core/backend/rest/RestRequests.h"

namespace tenvora {

// One page of a read: its rows and, when the read asked for it, the backend's count of every row the filters
// select (none when the backend did not answer one).
struct RestPage {
  Json rows = Json::array();
  std::optional<std::int64_t> total;
};

// The current access token, or none to send the anonymous key.
using AccessTokenProvider = std::function<std::optional<std::string>()>;

// Table reads and writes over any HttpClient (the network, or the offline queue client).
class RestClient {
 public:
  RestClient(BackendConfig config, std::shared_ptr<HttpClient> http, AccessTokenProvider token = {});

  const BackendConfig& config() const { return config_; }

  // The rows as a JSON array.
  QCoro::Task<BackendResult<Json>> select(RestQuery query);
  // The rows with the count of the query's Content-Range (ask for it with RestQuery::countRows).
  QCoro::Task<BackendResult<RestPage>> selectPage(RestQuery query);
  // Exactly one row as an object; none or several rows are an error (406, "PGRST116").
  QCoro::Task<BackendResult<Json>> single(RestQuery query);
  // At most one row; several rows are an error (406, "PGRST116").
  QCoro::Task<BackendResult<std::optional<Json>>> maybeSingle(RestQuery query);
  // Insert or merge on conflict; answers the written rows (an empty array for Returning::minimal).
  QCoro::Task<BackendResult<Json>> upsert(RestQuery target, Json rows, UpsertOptions options = {});
  // Update the rows the filters select; answers the updated rows.
  QCoro::Task<BackendResult<Json>> update(RestQuery target, Json values);
  // Update and answer the one updated row as an object.
  QCoro::Task<BackendResult<Json>> updateSingle(RestQuery target, Json values);
  // Delete the rows the filters select; answers the deleted rows.
  QCoro::Task<BackendResult<Json>> remove(RestQuery target);
  QCoro::Task<BackendResult<Json>> rpc(std::string function, Json params = Json::object(),
                                       ReadShape shape = ReadShape::list);

  // Sends a request built above (or rebuilt from the queue) with the current bearer and reads the
  // answer: the decoded JSON body, null for an empty body.
  QCoro::Task<BackendResult<Json>> execute(HttpRequest request);

 private:
  // The same, with the answer's headers put in `head`.
  QCoro::Task<BackendResult<Json>> exchange(HttpRequest request, HttpResponse* head);

  BackendConfig config_;
  std::shared_ptr<HttpClient> http_;
  AccessTokenProvider token_;
};

}  // namespace tenvora

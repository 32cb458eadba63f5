#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/backend/http/HttpClient.h"
#include "core/data/queue/OfflineRequestQueue.h"

namespace tenvora {

// The HTTP client of the repository's own backend traffic: every write is recorded in HttpJobs before it is
// sent, and its row stays until the backend answers with a status outside the retry list.
class OfflineQueueClient final : public HttpClient {
 public:
  static constexpr const char* kUnknownErrorBody = "unknown internal error";
  static const std::vector<int>& retryStatusCodes();
  static const std::vector<std::string>& defaultIgnoredPaths();  // "/auth/v1", "/storage/v1"
  static bool isWriteMethod(std::string_view method);

  // `currentUserId` names the signed-in account that owns the rows recorded now.
  OfflineQueueClient(std::shared_ptr<OfflineRequestQueue> queue, std::shared_ptr<HttpClient> inner,
                     std::vector<std::string> ignoredPaths, std::function<std::optional<std::string>()> currentUserId);

  QCoro::Task<HttpResponse> send(HttpRequest request) override;
  // Sends a write whose row the caller already recorded (inside its own transaction) and settles the row.
  QCoro::Task<HttpResponse> sendRecorded(std::int64_t rowId, HttpRequest request);

  bool isIgnored(std::string_view url) const;
  OfflineRequestQueue& queue() { return *queue_; }

 private:
  std::shared_ptr<OfflineRequestQueue> queue_;
  std::shared_ptr<HttpClient> inner_;
  std::vector<std::string> ignoredPaths_;
  std::function<std::optional<std::string>()> currentUserId_;
};

}  // namespace tenvora

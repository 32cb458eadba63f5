/*
 * Wraps another HTTP client so that a write has its queue row before it goes out. send() passes
 * reads and ignored paths straight through; for other requests it records the write and hands the
 * row id to sendRecorded(), which locks the row, sends, and then deletes or unlocks it by the
 * outcome. A caller that recorded the row itself enters at sendRecorded().
 */
#include "core/data/queue/OfflineQueueClient.h"

#include <QUrl>

#include <algorithm>

namespace tenvora {

const std::vector<int>& OfflineQueueClient::retryStatusCodes() {
  static const std::vector<int> codes{400, 401, 403, 404, 405, 408, 409, 429, 500, 502, 503, 504};
  return codes;
}

const std::vector<std::string>& OfflineQueueClient::defaultIgnoredPaths() {
  static const std::vector<std::string> paths{"/auth/v1", "/storage/v1"};
  return paths;
}

bool OfflineQueueClient::isWriteMethod(std::string_view method) {
  return method == "POST" || method == "PUT" || method == "DELETE" || method == "PATCH";
}

OfflineQueueClient::OfflineQueueClient(std::shared_ptr<OfflineRequestQueue> queue, std::shared_ptr<HttpClient> inner,
                                       std::vector<std::string> ignoredPaths,
                                       std::function<std::optional<std::string>()> currentUserId)
    : queue_(std::move(queue)),
      inner_(std::move(inner)),
      ignoredPaths_(std::move(ignoredPaths)),
      currentUserId_(std::move(currentUserId)) {}

// Only the path counts, compared as a prefix: with the default list "/auth/v1/token" is ignored
// and "/rest/v1/tenants" is not, whatever the host or query.
bool OfflineQueueClient::isIgnored(std::string_view url) const {
  const std::string path = QUrl(QString::fromUtf8(url.data(), static_cast<qsizetype>(url.size()))).path().toStdString();
  return std::any_of(ignoredPaths_.begin(), ignoredPaths_.end(), [&](const auto& p) { return path.starts_with(p); });
}

QCoro::Task<HttpResponse> OfflineQueueClient::send(HttpRequest request) {
  if (isIgnored(request.url) || !isWriteMethod(request.method)) co_return co_await inner_->send(std::move(request));
  const auto recorded = queue_->record(request, currentUserId_ ? currentUserId_() : std::nullopt);
  co_return co_await sendRecorded(recorded.rowId, std::move(request));
}

QCoro::Task<HttpResponse> OfflineQueueClient::sendRecorded(std::int64_t rowId, HttpRequest request) {
  // Held by the frame: a request cancelled because the client went resumes after this object is gone.
  const std::shared_ptr<OfflineRequestQueue> queue = queue_;
  queue->setLocked(rowId, true);
  HttpResponse response = co_await inner_->send(std::move(request));
  if (response.answered()) {
    const auto& retry = retryStatusCodes();
    // The listed statuses keep the row: 409 or 503 unlocks it for another try, while 201, and also
    // 422, deletes it as settled.
    if (std::find(retry.begin(), retry.end(), response.status) == retry.end()) queue->deleteQueueRow(rowId);
    else queue->setLocked(rowId, false);
    co_return response;
  }
  // Without an answer the row stays queued. The 501 built below is only for the caller and is not
  // checked against the retry list.
  queue->setLocked(rowId, false);
  HttpResponse generic;
  generic.status = 501;
  generic.body = kUnknownErrorBody;
  co_return generic;
}

}  // namespace tenvora

/*
 * Refuses requests while offline, and otherwise adds the session's credentials and passes them to
 * the inner client.
 */
#include "core/data/repository/ConditionalHttpClient.h"

namespace tenvora {

ConditionalHttpClient::ConditionalHttpClient(std::shared_ptr<HttpClient> inner, TextProvider accessToken,
                                             std::string anonKey)
    : inner_(std::move(inner)), accessToken_(std::move(accessToken)), anonKey_(std::move(anonKey)) {}

QCoro::Task<HttpResponse> ConditionalHttpClient::send(HttpRequest request) {
  // The mode is read once, before the wait, so a request already handed on finishes even if the
  // mode changes meanwhile.
  if (mode_ == ClientMode::offlineFirst) co_return HttpResponse::failure(HttpErrorKind::client, kOfflineMessage);
  if (accessToken_) {
    if (auto token = accessToken_(); token && !token->empty()) request.setHeader("Authorization", "Bearer " + *token);
  }
  request.setHeader("apikey", anonKey_);
  co_return co_await inner_->send(std::move(request));
}

}  // namespace tenvora

#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/backend/http/HttpClient.h"
#include "core/foundation/Enums.h"

namespace tenvora {

using TextProvider = std::function<std::optional<std::string>()>;

// The switch under the repository's backend traffic: in offlineFirst every request is refused, so queued writes
// stay on the device; remoteRead and sync let requests through with the session's credentials.
class ConditionalHttpClient final : public HttpClient {
 public:
  static constexpr const char* kOfflineMessage = "Offline (conditional client)";

  // `accessToken` gives the signed-in session's access token, none when nobody is signed in.
  ConditionalHttpClient(std::shared_ptr<HttpClient> inner, TextProvider accessToken, std::string anonKey);

  QCoro::Task<HttpResponse> send(HttpRequest request) override;

  ClientMode mode() const { return mode_; }
  ClientMode useOfflineFirstMode() { return mode_ = ClientMode::offlineFirst; }
  ClientMode useRemoteReadMode() { return mode_ = ClientMode::remoteRead; }
  ClientMode useSyncMode() { return mode_ = ClientMode::sync; }

 private:
  std::shared_ptr<HttpClient> inner_;
  TextProvider accessToken_;
  std::string anonKey_;
  ClientMode mode_ = ClientMode::offlineFirst;
};

// Sets a mode for one scope and always returns to offlineFirst when the scope ends.
class ClientModeWindow {
 public:
  ClientModeWindow(ConditionalHttpClient& client, ClientMode mode) : client_(client) {
    mode == ClientMode::sync ? client.useSyncMode() : client.useRemoteReadMode();
  }
  ~ClientModeWindow() { client_.useOfflineFirstMode(); }
  ClientModeWindow(const ClientModeWindow&) = delete;
  ClientModeWindow& operator=(const ClientModeWindow&) = delete;

 private:
  ConditionalHttpClient& client_;
};

}  // namespace tenvora

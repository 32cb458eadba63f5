#pragma once
#include <QTemporaryDir>

#include <memory>

#include "core/backend/BackendClient.h"
#include "core/backend/http/NetworkHttpClient.h"
#include "tools/local_backend/LocalBackend.h"

namespace tenvora::local {

// The stand-in for one test: in-process on a free port, in memory, with helpers to make clients,
// accounts and failures.
class LocalBackendHarness {
 public:
  explicit LocalBackendHarness(std::shared_ptr<Clock> clock = systemClock(), bool persistent = false);
  ~LocalBackendHarness();

  LocalBackend& backend() { return *backend_; }
  BackendConfig config() const { return backend_->config(); }
  std::shared_ptr<HttpClient> http() const { return http_; }
  // A fresh main client over the network client.
  std::shared_ptr<BackendClient> makeClient() const;
  // A landlord account with a generated password.
  LocalBackend::Account landlord(const std::string& email = "landlord@example.com");
  LocalBackend::Account staff(const std::string& email, const std::string& landlordId, const std::string& role = "manager");

  // Fails the next `times` requests under the prefix (-1: until cleared).
  void failNext(const std::string& pathPrefix, FaultRule::Action action, int times = 1, int status = 503,
                std::string body = {});
  void delay(const std::string& pathPrefix, std::chrono::milliseconds latency, int times = -1);
  void reset() { backend_->reset(); }
  // Stops the stand-in and starts a new one on the same data folder and port, as a restart of the
  // process would (a persistent harness only).
  void restart();
  // Signs with a new secret, as a hosted key rotation does.
  void replaceSigningSecret() { backend_->replaceSigningSecret(); }

 private:
  std::unique_ptr<QTemporaryDir> dir_;
  std::shared_ptr<Clock> clock_;
  LocalBackendOptions options_;
  std::unique_ptr<LocalBackend> backend_;
  std::shared_ptr<NetworkHttpClient> http_;
};

}  // namespace tenvora::local

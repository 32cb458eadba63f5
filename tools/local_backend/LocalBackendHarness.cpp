/*
 * Runs a LocalBackend inside the test process and supplies clients, accounts and faults to use
 * against it. The constructor starts the backend and writes the port it got back into options_, so
 * restart() can build another one from the same options, on the same port and data folder. The
 * backend and the clients from makeClient() share one clock, and those clients share one network
 * client.
 */
#include "tools/local_backend/LocalBackendHarness.h"

#include <stdexcept>

#include "tools/local_backend/Tokens.h"

namespace tenvora::local {

LocalBackendHarness::LocalBackendHarness(std::shared_ptr<Clock> clock, bool persistent) : clock_(std::move(clock)) {
  options_.clock = clock_;
  options_.printMail = false;
  if (persistent) {
    dir_ = std::make_unique<QTemporaryDir>();
    options_.dataDir = dir_->path();
  }
  backend_ = std::make_unique<LocalBackend>(options_);
  backend_->start();
  options_.port = backend_->port();
  http_ = std::make_shared<NetworkHttpClient>();
}

LocalBackendHarness::~LocalBackendHarness() {
  // A test can end while a caller still waits on the stand-in. Ended here, as the client's going
  // would end them: a waiting frame may hold the client itself, which then never goes.
  http_->cancelOpenRequests();
}

void LocalBackendHarness::restart() {
  if (!dir_) throw std::logic_error("restart() needs a persistent harness: in memory nothing would be left");
  // The old backend has to go before the new one is built, because it holds the port and the open
  // database file.
  backend_.reset();
  backend_ = std::make_unique<LocalBackend>(options_);
  if (!backend_->start()) throw std::runtime_error("the stand-in could not listen on its port again");
}

std::shared_ptr<BackendClient> LocalBackendHarness::makeClient() const {
  return std::make_shared<BackendClient>(config(), http_, clock_);
}

LocalBackend::Account LocalBackendHarness::landlord(const std::string& email) {
  return backend_->createAccount(email, randomPassword(14), "landlord");
}

LocalBackend::Account LocalBackendHarness::staff(const std::string& email, const std::string& landlordId,
                                                 const std::string& role) {
  return backend_->createAccount(email, randomPassword(14), role, landlordId);
}

// The count goes into the rule unchanged, and the rule is handed to the current backend, so
// restart() does not carry it over.
void LocalBackendHarness::failNext(const std::string& pathPrefix, FaultRule::Action action, int times, int status,
                                   std::string body) {
  FaultRule r;
  r.pathPrefix = pathPrefix;
  r.action = action;
  r.remaining = times;
  r.status = status;
  r.body = std::move(body);
  backend_->addFault(std::move(r));
}

void LocalBackendHarness::delay(const std::string& pathPrefix, std::chrono::milliseconds latency, int times) {
  FaultRule r;
  r.pathPrefix = pathPrefix;
  // Only the latency is set; the action keeps its default.
  r.latency = latency;
  r.remaining = times;
  backend_->addFault(std::move(r));
}

}  // namespace tenvora::local

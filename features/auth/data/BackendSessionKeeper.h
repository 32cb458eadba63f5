#pragma once
#include <memory>
#include <optional>

#include "core/backend/BackendClient.h"
#include "core/platform/SecureStore.h"

namespace tenvora {

// Keeps the backend client's session (with its refresh token) across runs: restored from the
// secure store at start-up, written back at every change, removed when the session ends.
class BackendSessionKeeper {
 public:
  static constexpr auto kKey = "backend_session";

  // Restores the kept session into the client (an unreadable one is dropped) and starts keeping it.
  static QCoro::Task<std::shared_ptr<BackendSessionKeeper>> start(std::shared_ptr<BackendClient> client,
                                                                  std::shared_ptr<SecureStore> store);
  ~BackendSessionKeeper() { *alive_ = false; }

 private:
  BackendSessionKeeper(std::shared_ptr<BackendClient> client, std::shared_ptr<SecureStore> store);
  void changed(std::optional<AuthSession> session);
  QCoro::Task<> writeLoop();

  std::shared_ptr<BackendClient> client_;
  std::shared_ptr<SecureStore> store_;
  Subscription subscription_;
  std::optional<std::optional<AuthSession>> pending_;  // the newest change not yet stored
  bool writing_ = false;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tenvora

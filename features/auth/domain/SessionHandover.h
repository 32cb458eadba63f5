#pragma once
#include <QCoroTask>

#include <functional>
#include <string>

namespace tenvora {

// What other parts must do when the signed-in account changes (the offline queue hands its rows
// over between accounts). Empty members do nothing.
struct SessionHandover {
  // After the account is set in UserSession; awaited before the sign-in completes.
  std::function<QCoro::Task<>(std::string userId)> signedIn;
  // After the session ended; the departing account's id.
  std::function<void(const std::string& userId)> signedOut;
};

}  // namespace tenvora

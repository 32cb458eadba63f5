#pragma once
#include <QCoroTask>

#include <optional>
#include <string>

#include "core/foundation/Result.h"

namespace tenvora {

// Protected key-value storage for session values. Every value is a text under a fixed key; a key
// that was never written or was removed reads as none. Errors of the storage itself are failures
// (CacheFailure), never swallowed.
class SecureStore {
 public:
  virtual ~SecureStore() = default;

  virtual QCoro::Task<Result<std::optional<std::string>>> read(std::string key) = 0;
  virtual QCoro::Task<VoidResult> write(std::string key, std::string value) = 0;
  // Removing a missing key succeeds.
  virtual QCoro::Task<VoidResult> remove(std::string key) = 0;

  // True when values are kept by the operating system's keychain; false when they live only in
  // memory for this run (no keychain available). Secrets that must not outlive the keychain's
  // protection (a remembered password) are kept only when this is true.
  virtual QCoro::Task<bool> isKeychainBacked() = 0;
};

}  // namespace tenvora

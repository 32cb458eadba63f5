#pragma once
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

#include "core/platform/SecureStore.h"
#include "core/platform/SecureStoreMemory.h"

namespace tenvora {

// How long one keychain operation may take. A locked keyring whose unlock prompt cannot show, or a
// keychain service that never answers, must not hold the application up.
inline constexpr std::chrono::milliseconds kKeychainTimeout{5000};

// One entry per key in the operating system's keychain (Credential Manager, Keychain, Secret
// Service) under one service name. When the system offers no keychain, or the first check does
// not store a value within the time limit, values stay in memory for this run and
// isKeychainBacked() answers false: never a plaintext file.
class KeychainSecureStore final : public SecureStore {
 public:
  explicit KeychainSecureStore(QString service = QStringLiteral("Tenvora"),
                               std::chrono::milliseconds timeout = kKeychainTimeout);

  QCoro::Task<Result<std::optional<std::string>>> read(std::string key) override;
  QCoro::Task<VoidResult> write(std::string key, std::string value) override;
  QCoro::Task<VoidResult> remove(std::string key) override;
  QCoro::Task<bool> isKeychainBacked() override;

 private:
  QString service_;
  std::chrono::milliseconds timeout_;
  std::optional<bool> available_;  // decided by the first operation
  MemorySecureStore fallback_;
};

// The application's store: the keychain, with long values split to fit its entry limit.
std::shared_ptr<SecureStore> createPlatformSecureStore();

}  // namespace tenvora

#pragma once
#include <cstddef>
#include <map>
#include <optional>

#include "core/platform/SecureStore.h"

namespace tenvora {

// Values in memory for this run: the fallback when no keychain is available, and the store of tests.
class MemorySecureStore final : public SecureStore {
 public:
  struct Options {
    bool keychainBacked = false;      // what isKeychainBacked() answers (tests play a keychain with true)
    std::size_t maxEntryBytes = 0;    // > 0: writes of longer values fail, as a keychain with an entry limit does
  };
  MemorySecureStore() = default;
  explicit MemorySecureStore(Options options) : options_(options) {}

  QCoro::Task<Result<std::optional<std::string>>> read(std::string key) override;
  QCoro::Task<VoidResult> write(std::string key, std::string value) override;
  QCoro::Task<VoidResult> remove(std::string key) override;
  QCoro::Task<bool> isKeychainBacked() override;

  // Tests: make every following operation fail with this message (none: work again).
  void setFailure(std::optional<std::string> message) { failure_ = std::move(message); }
  // Synchronous view for tests and for the keychain fallback.
  const std::map<std::string, std::string>& entries() const { return entries_; }

 private:
  Options options_;
  std::map<std::string, std::string> entries_;
  std::optional<std::string> failure_;
};

}  // namespace tenvora

/*
 * Keeps values in a map that lives as long as the object, with an optional size limit and a
 * settable failure that makes read, write and remove fail before they touch the map.
 */
#include "core/platform/SecureStoreMemory.h"

namespace tenvora {

QCoro::Task<Result<std::optional<std::string>>> MemorySecureStore::read(std::string key) {
  if (failure_) co_return Failure::cache(*failure_);
  const auto it = entries_.find(key);
  if (it == entries_.end()) co_return std::optional<std::string>{};
  co_return std::optional<std::string>{it->second};
}

QCoro::Task<VoidResult> MemorySecureStore::write(std::string key, std::string value) {
  if (failure_) co_return Failure::cache(*failure_);
  // Counts the value without its key: a limit of 2000 accepts 2000 bytes and refuses 2001, and the
  // earlier value stays.
  if (options_.maxEntryBytes > 0 && value.size() > options_.maxEntryBytes) {
    co_return Failure::cache("Secure storage entry too long: " + std::to_string(value.size()) + " bytes");
  }
  entries_[std::move(key)] = std::move(value);
  co_return VoidResult{};
}

QCoro::Task<VoidResult> MemorySecureStore::remove(std::string key) {
  if (failure_) co_return Failure::cache(*failure_);
  entries_.erase(key);
  co_return VoidResult{};
}

// A set failure has no effect on this answer.
QCoro::Task<bool> MemorySecureStore::isKeychainBacked() { co_return options_.keychainBacked; }

}  // namespace tenvora

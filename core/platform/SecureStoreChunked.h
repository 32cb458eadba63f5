#pragma once
#include <cstddef>
#include <memory>

#include "core/platform/SecureStore.h"

namespace tenvora {

// Keychains limit the size of one entry (Windows: 2,560 bytes). Values longer than the limit are
// split over part entries "<key>.<generation>.<i>" and the key itself holds a small manifest;
// a new generation is written before the old parts are removed, so a crash mid-write leaves the
// previous value readable.
class ChunkedSecureStore final : public SecureStore {
 public:
  static constexpr std::size_t kDefaultEntryBytes = 2000;

  explicit ChunkedSecureStore(std::shared_ptr<SecureStore> entries, std::size_t maxEntryBytes = kDefaultEntryBytes);

  QCoro::Task<Result<std::optional<std::string>>> read(std::string key) override;
  QCoro::Task<VoidResult> write(std::string key, std::string value) override;
  QCoro::Task<VoidResult> remove(std::string key) override;
  QCoro::Task<bool> isKeychainBacked() override;

 private:
  QCoro::Task<VoidResult> removeParts(const std::string& key, const std::string& manifest);

  std::shared_ptr<SecureStore> entries_;
  std::size_t maxEntryBytes_;
};

}  // namespace tenvora

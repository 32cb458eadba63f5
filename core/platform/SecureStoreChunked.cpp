/*
 * Stores text values through an inner store whose entries are limited in size. A value that fits
 * goes straight under its key; a longer one is written as numbered parts, and then a manifest with
 * their count and generation goes under the key. Reading starts at the key and follows a manifest
 * to its parts. The order matters: parts exist before the manifest that names them, and old parts
 * go only after the key has changed.
 */
#include "core/platform/SecureStoreChunked.h"

#include <charconv>
#include <sstream>

#include "core/foundation/AppLog.h"
#include "core/foundation/Uuid.h"

namespace tenvora {
namespace {

// A manifest starts with a control character no stored text begins with; a value that does is
// always split, so the two can never be confused.
constexpr char kMarker = '\x01';
constexpr std::string_view kManifestTag = "\x01" "chunks ";

struct Manifest {
  std::size_t parts = 0;
  std::string generation;
};

bool isManifest(const std::string& raw) { return !raw.empty() && raw.front() == kMarker; }

std::optional<Manifest> parseManifest(const std::string& raw) {
  if (raw.rfind(kManifestTag, 0) != 0) return std::nullopt;
  std::istringstream in(raw.substr(kManifestTag.size()));
  Manifest m;
  // A count of zero or above 100000 is refused, so a damaged manifest cannot start a huge run of
  // reads.
  if (!(in >> m.parts >> m.generation) || m.parts == 0 || m.parts > 100000) return std::nullopt;
  return m;
}

std::string partKey(const std::string& key, const Manifest& m, std::size_t i) {
  return key + "." + m.generation + "." + std::to_string(i);
}

}  // namespace

// At least 64 bytes keeps the division in write() off zero and leaves room for the manifest, which
// must fit into one entry too.
ChunkedSecureStore::ChunkedSecureStore(std::shared_ptr<SecureStore> entries, std::size_t maxEntryBytes)
    : entries_(std::move(entries)), maxEntryBytes_(maxEntryBytes < 64 ? 64 : maxEntryBytes) {}

QCoro::Task<Result<std::optional<std::string>>> ChunkedSecureStore::read(std::string key) {
  auto raw = co_await entries_->read(key);
  if (!raw.ok() || !raw.value() || !isManifest(*raw.value())) co_return raw;
  const auto manifest = parseManifest(*raw.value());
  if (!manifest) co_return Failure::cache("Secure storage entry " + key + " is damaged");
  std::string value;
  for (std::size_t i = 0; i < manifest->parts; ++i) {
    auto part = co_await entries_->read(partKey(key, *manifest, i));
    if (!part.ok()) co_return part.failure();
    if (!part.value()) co_return Failure::cache("Secure storage entry " + key + " is incomplete");
    value += *part.value();
  }
  co_return std::optional<std::string>{std::move(value)};
}

QCoro::Task<VoidResult> ChunkedSecureStore::write(std::string key, std::string value) {
  // Read first: once the key is overwritten, nothing names the old parts any more.
  auto old = co_await entries_->read(key);
  if (!old.ok()) co_return old.failure();
  const std::string oldRaw = old.value().value_or("");

  if (value.size() <= maxEntryBytes_ && !isManifest(value)) {
    auto written = co_await entries_->write(key, std::move(value));
    if (!written.ok()) co_return written;
  } else {
    Manifest m;
    m.generation = newUuid().substr(0, 8);
    // Rounds up: 4500 bytes with a limit of 2000 give (4500 + 1999) / 2000 = 3 parts of 2000, 2000
    // and 500 bytes. The count is never zero, since an empty value takes the branch above.
    m.parts = (value.size() + maxEntryBytes_ - 1) / maxEntryBytes_;
    for (std::size_t i = 0; i < m.parts; ++i) {
      auto written = co_await entries_->write(partKey(key, m, i), value.substr(i * maxEntryBytes_, maxEntryBytes_));
      if (!written.ok()) co_return written;
    }
    auto written = co_await entries_->write(key, std::string(kManifestTag) + std::to_string(m.parts) + " " + m.generation);
    if (!written.ok()) co_return written;
  }
  // The new value is in place; stale parts only take room, so failing to remove them is not a failed write.
  if (isManifest(oldRaw)) {
    auto removed = co_await removeParts(key, oldRaw);
    if (!removed.ok()) appLog("Secure storage: stale parts of " + key + " remain: " + removed.failure().message, LogLevel::warning);
  }
  co_return VoidResult{};
}

QCoro::Task<VoidResult> ChunkedSecureStore::remove(std::string key) {
  auto old = co_await entries_->read(key);
  if (!old.ok()) co_return old.failure();
  // The key goes before its parts, so a removal that stops halfway reads as none rather than as
  // incomplete.
  auto removed = co_await entries_->remove(key);
  if (!removed.ok()) co_return removed;
  if (old.value() && isManifest(*old.value())) co_return co_await removeParts(key, *old.value());
  co_return VoidResult{};
}

// The references must stay valid while this coroutine is suspended; both callers await it at once
// with strings from their own frames.
QCoro::Task<VoidResult> ChunkedSecureStore::removeParts(const std::string& key, const std::string& manifestText) {
  const auto manifest = parseManifest(manifestText);
  // A damaged manifest names no parts, so there is nothing to delete and the call counts as done.
  if (!manifest) co_return VoidResult{};
  for (std::size_t i = 0; i < manifest->parts; ++i) {
    auto removed = co_await entries_->remove(partKey(key, *manifest, i));
    if (!removed.ok()) co_return removed;
  }
  co_return VoidResult{};
}

QCoro::Task<bool> ChunkedSecureStore::isKeychainBacked() { co_return co_await entries_->isKeychainBacked(); }

}  // namespace tenvora

#pragma once
#include <QByteArray>

#include <memory>
#include <string>

#include "core/foundation/Json.h"
#include "core/platform/SecureStoreMemory.h"
#include "features/auth/data/AuthLocalDataSourceImpl.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {

// Runs a task to its end on a nested event loop; unlike runTask, T need not be default-constructible.
template <class T>
T wait(QCoro::Task<T>&& task) {
  std::optional<T> out;
  QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
  return std::move(*out);
}
inline void wait(QCoro::Task<>&& task) { QCoro::waitFor(std::move(task)); }

inline std::string base64Url(const std::string& bytes) {
  return QByteArray::fromStdString(bytes)
      .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)
      .toStdString();
}

// A three-part signed token whose payload is the given JSON text (unpadded, as issuers send it).
inline std::string tokenWithPayload(const std::string& payload) {
  return base64Url(R"({"alg":"HS256","typ":"JWT"})") + "." + base64Url(payload) + ".c2lnbmF0dXJl";
}
inline std::string tokenExpiringAt(const DateTime& at) {
  return tokenWithPayload(R"({"sub":"u1","exp":)" + std::to_string(at.millisecondsSinceEpoch() / 1000) + "}");
}

// A session store over memory with a fake clock, as most tests need.
struct StoreFixture {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  std::shared_ptr<MemorySecureStore> secure;
  std::shared_ptr<AuthLocalDataSourceImpl> store;

  explicit StoreFixture(MemorySecureStore::Options options = {true, 0})
      : secure(std::make_shared<MemorySecureStore>(options)),
        store(std::make_shared<AuthLocalDataSourceImpl>(secure, clock)) {}

  void put(const std::string& key, const std::string& value) { (void)wait(secure->write(key, value)); }
  std::optional<std::string> get(const std::string& key) { return wait(secure->read(key)).value(); }
};

}  // namespace tenvora::test

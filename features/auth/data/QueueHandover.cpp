#include "features/auth/data/QueueHandover.h"

#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {

QCoro::Task<> writeLastUser(std::shared_ptr<AuthLocalDataSource> store, std::string userId) {
  const auto r = co_await store->saveLastLoggedInUserId(std::move(userId));
  if (!r.ok()) appLog("Could not store the last signed-in account: " + r.failure().message, LogLevel::warning);
}

// A free coroutine, so the frame owns its arguments rather than referring to a lambda's captures.
QCoro::Task<> handOver(std::shared_ptr<DataRepository> repository, std::string userId) {
  co_await repository->signedIn(std::move(userId));
}

}  // namespace

SessionHandover queueHandover(std::shared_ptr<DataRepository> repository) {
  SessionHandover h;
  h.signedIn = [repository](std::string userId) { return handOver(repository, std::move(userId)); };
  h.signedOut = [repository](const std::string& userId) { repository->signedOut(userId); };
  return h;
}

QCoro::Task<LastUserStore> lastUserStoreOver(std::shared_ptr<AuthLocalDataSource> store) {
  auto cached = std::make_shared<std::optional<std::string>>();
  const auto stored = co_await store->getLastLoggedInUserId();
  if (stored.ok()) *cached = stored.value();
  else appLog("Could not read the last signed-in account: " + stored.failure().message, LogLevel::warning);
  LastUserStore last;
  last.read = [cached] { return *cached; };
  last.write = [cached, store](const std::string& userId) {
    *cached = userId;
    writeLastUser(store, userId);
  };
  co_return last;
}

}  // namespace tenvora

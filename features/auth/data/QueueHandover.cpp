#include "features/auth/data/QueueHandover.h"

#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {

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

}  // namespace tenvora

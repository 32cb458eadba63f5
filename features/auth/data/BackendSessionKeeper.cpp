/*
 * Mirrors the backend client's session into the secure store. At start it restores what was kept
 * and then subscribes to session changes; each change goes into a single pending slot that one
 * write loop empties. The loop can outlive the keeper while a store call is awaited, which is why
 * it works on its own copies.
 */
#include "features/auth/data/BackendSessionKeeper.h"

#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {

// The result is read back by AuthSession::fromJson in start(), so the key names must stay in step
// with it. The confirmation time is left out, not written as null, when there is none.
Json toJson(const AuthSession& s) {
  Json user = Json::object();
  user["id"] = s.user.id;
  user["email"] = s.user.email;
  if (s.user.emailConfirmedAt) user["email_confirmed_at"] = *s.user.emailConfirmedAt;
  user["user_metadata"] = s.user.userMetadata;
  Json j = Json::object();
  j["access_token"] = s.accessToken;
  j["refresh_token"] = s.refreshToken;
  j["expires_at"] = s.expiresAt;
  j["user"] = std::move(user);
  return j;
}

}  // namespace

BackendSessionKeeper::BackendSessionKeeper(std::shared_ptr<BackendClient> client, std::shared_ptr<SecureStore> store)
    : client_(std::move(client)), store_(std::move(store)) {}

QCoro::Task<std::shared_ptr<BackendSessionKeeper>> BackendSessionKeeper::start(std::shared_ptr<BackendClient> client,
                                                                               std::shared_ptr<SecureStore> store) {
  std::shared_ptr<BackendSessionKeeper> keeper(new BackendSessionKeeper(client, store));
  const auto kept = co_await store->read(kKey);
  if (!kept.ok()) {
    appLog("Could not read the kept backend session: " + kept.failure().message, LogLevel::warning);
  } else if (kept.value()) {
    const Json json = Json::parse(*kept.value(), nullptr, /*allow_exceptions=*/false);
    if (auto session = AuthSession::fromJson(json, 0)) {
      client->restoreSession(std::move(*session));
    } else {
      appLog("The kept backend session is unreadable; starting without one", LogLevel::warning);
      (void)co_await store->remove(kKey);
    }
  }
  // A weak pointer, since a shared one in the callback could keep the keeper alive through its own
  // subscription.
  std::weak_ptr<BackendSessionKeeper> weak = keeper;
  keeper->subscription_ = client->sessionChanges().subscribe([weak](const std::optional<AuthSession>& s) {
    if (auto k = weak.lock()) k->changed(s);
  });
  co_return keeper;
}

void BackendSessionKeeper::changed(std::optional<AuthSession> session) {
  pending_ = std::move(session);
  // A running loop picks the new value up on its next round.
  if (!writing_) writeLoop();
}

// One writer at a time, always the newest session, so an older change never lands last.
QCoro::Task<> BackendSessionKeeper::writeLoop() {
  writing_ = true;
  // Copied into the coroutine frame because the keeper may be destroyed during an await, when its
  // members can no longer be read.
  auto alive = alive_;
  auto store = store_;
  while (pending_) {
    auto next = std::move(*pending_);
    // Emptied before the await so that a change arriving meanwhile is seen by the loop. If B and
    // then C arrive while A is written, C replaces B and is written next.
    pending_.reset();
    VoidResult r;
    // An empty inner optional means the session ended, so the key is removed.
    if (next) r = co_await store->write(kKey, toJson(*next).dump());
    else r = co_await store->remove(kKey);
    if (!r.ok()) appLog("Could not keep the backend session: " + r.failure().message, LogLevel::warning);
    // Must precede any further use of members, including the loop condition.
    if (!*alive) co_return;
  }
  writing_ = false;
}

}  // namespace tenvora

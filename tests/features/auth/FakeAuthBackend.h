/*
 * Plays the auth server from public fields that a test fills in: handlers for sign-in, refresh and
 * config, rows by user id, and the held session. Most answers are given only after the unreachable
 * check, so one flag takes the whole server offline, while the session can still be read.
 */
#pragma once
#include <functional>
#include <map>

#include "features/auth/data/AuthBackend.h"
#include "features/auth/data/AuthErrors.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {

// A scripted backend: each call runs its handler (which may throw the errors of AuthErrors.h).
class FakeAuthBackend final : public AuthBackend {
 public:
  // Has no default: signing in without setting it throws std::bad_function_call.
  std::function<std::optional<BackendAuthSession>(const std::string&, const std::string&)> onSignIn;
  std::function<std::optional<BackendAuthSession>()> onRefresh;
  std::function<Json()> onRefreshConfig;
  std::map<std::string, Json> userRows;
  std::map<std::string, Json> accessRows;
  std::optional<BackendAuthSession> session;
  bool unreachable = false;  // every call throws AuthNetworkError
  int refreshConfigCalls = 0;
  int signOutCalls = 0;

  QCoro::Task<std::optional<BackendAuthSession>> signInWithPassword(std::string email, std::string password) override {
    failIfUnreachable();
    auto s = onSignIn(email, password);
    // A sign-in without a result leaves the earlier session in place.
    if (s) session = s;
    co_return s;
  }
  QCoro::Task<std::optional<BackendAuthSession>> refreshSession() override {
    failIfUnreachable();
    // Without a handler a refresh hands back the held session, or fails as the server would when
    // there is none. A handler's answer is returned but not stored in session.
    if (!onRefresh) {
      if (!session) throw BackendAuthError("Auth session missing!");
      co_return session;
    }
    co_return onRefresh();
  }
  QCoro::Task<> signOut() override {
    // Counting and clearing come before the unreachable check, so an offline sign-out still drops
    // the session and then throws.
    ++signOutCalls;
    session.reset();
    failIfUnreachable();
    co_return;
  }
  std::optional<BackendAuthSession> currentSession() const override { return session; }
  QCoro::Task<std::optional<Json>> fetchUserRow(std::string userId, bool exactlyOne) override {
    failIfUnreachable();
    const auto it = userRows.find(userId);
    if (it == userRows.end()) {
      // No row is an error only when exactly one was asked for; otherwise the answer is empty.
      if (exactlyOne) throw BackendRequestError(406, "JSON object requested, multiple (or no) rows returned");
      co_return std::nullopt;
    }
    co_return it->second;
  }
  QCoro::Task<> upsertUserRow(Json row) override {
    failIfUnreachable();
    // Replaces the whole row and does not merge keys with the old one.
    userRows[row.at("user_id").get<std::string>()] = row;
    co_return;
  }
  QCoro::Task<Json> fetchPropertyAccessRows(std::string userId) override {
    failIfUnreachable();
    co_return accessRows.count(userId) ? accessRows[userId] : Json::array();
  }
  QCoro::Task<Json> fetchRefreshConfig() override {
    // Counted before the check, so attempts made while offline are included.
    ++refreshConfigCalls;
    failIfUnreachable();
    co_return onRefreshConfig ? onRefreshConfig() : Json::object();
  }

 private:
  void failIfUnreachable() const {
    if (unreachable) throw AuthNetworkError("Connection refused");
  }
};

}  // namespace tenvora::test

/*
 * Builds the accounts feature for tests over the local backend, with a fake clock and a secure
 * store in memory, and records what passes at two points. RecordingHttp sits between the
 * BackendClient and the harness and keeps each request before passing it on; the listener added in
 * makeBloc keeps each state the bloc reports. Tests wait on the recorded states with waitFor and
 * read the recorded bodies with lastFunctionBody. makeBloc has to run before waitFor or
 * takeStates, because it creates the record they read.
 */
#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include "core/foundation/EventBus.h"
#include "core/platform/SecureStoreMemory.h"
#include "features/auth/data/AccountRemoteDataSourceImpl.h"
#include "features/auth/data/AccountRepositoryImpl.h"
#include "features/auth/data/AuthBackendClient.h"
#include "features/auth/data/AuthLocalDataSourceImpl.h"
#include "features/auth/data/AuthRemoteDataSourceImpl.h"
#include "features/auth/data/AuthRepositoryImpl.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/AuthUseCaseBinding.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

// Passes every request on and keeps a copy of each, so tests can read the bodies that were sent.
class RecordingHttp final : public HttpClient {
 public:
  explicit RecordingHttp(std::shared_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
  QCoro::Task<HttpResponse> send(HttpRequest request) override {
    // Copied before the wait, so a request is on record even when sending it fails, and before the
    // move on the next line empties it.
    sent.push_back(request);
    co_return co_await inner_->send(std::move(request));
  }
  // The JSON body of the last call of a server function, null when it was not called.
  Json lastFunctionBody(const std::string& name) const {
    // Searched from the newest back, so that the latest of several calls is found first.
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      // The name is compared with the end of the URL. The length check comes first because the
      // unsigned subtraction would wrap round for a URL shorter than the name.
      if (it->url.size() >= name.size() && it->url.compare(it->url.size() - name.size(), name.size(), name) == 0 &&
          it->url.find("/functions/v1/") != std::string::npos) {
        return Json::parse(it->body);
      }
    }
    return Json();
  }
  std::vector<HttpRequest> sent;

 private:
  std::shared_ptr<HttpClient> inner_;
};

// The accounts feature wired as the application wires it, over the stand-in; the AuthBloc on top.
struct AccountStandIn {
  // Members are initialised from top to bottom and each uses ones above it, so their order
  // matters.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  local::LocalBackendHarness harness{clock};
  std::shared_ptr<RecordingHttp> http = std::make_shared<RecordingHttp>(harness.http());
  // Sends through the recorder. Clients from harness.makeClient() are not built on it, so their
  // requests do not show up in `sent`.
  std::shared_ptr<BackendClient> client = std::make_shared<BackendClient>(harness.config(), http, clock);
  std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>(MemorySecureStore::Options{true, 0});
  std::shared_ptr<AuthLocalDataSourceImpl> store = std::make_shared<AuthLocalDataSourceImpl>(secure, clock);
  std::shared_ptr<AuthBackend> backend = std::make_shared<AuthBackendClient>(client);
  std::shared_ptr<SessionConfigService> config = std::make_shared<SessionConfigService>(backend, store, clock);
  std::shared_ptr<UserSession> session = std::make_shared<UserSession>();
  std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
  std::shared_ptr<AuthRepository> auth = std::make_shared<AuthRepositoryImpl>(
      std::make_shared<AuthRemoteDataSourceImpl>(backend, store, config, clock), session);
  std::shared_ptr<AccountRepository> accounts =
      std::make_shared<AccountRepositoryImpl>(std::make_shared<AccountRemoteDataSourceImpl>(client, store));

  // Reads the memory store directly, without a task. A missing entry gives nullopt, which differs
  // from a stored empty text.
  std::optional<std::string> stored(const char* key) const {
    const auto it = secure->entries().find(key);
    return it == secure->entries().end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::string codeFor(const std::string& email) { return harness.backend().lastCodeFor(email).value_or(""); }

  AuthUseCases useCases() { return makeAuthUseCases({auth, accounts, store, config, session, bus, clock, {}}); }

  std::shared_ptr<AuthBloc> makeBloc(std::shared_ptr<UserRealtimeListener> realtime = nullptr) {
    AuthBlocCollaborators c;
    bindAuthUseCases(c, useCases());
    c.store = store;
    c.session = session;
    c.bus = bus;
    c.clock = clock;
    c.realtime = std::move(realtime);
    // The lambda holds its own share of the backend, so it does not depend on this object staying
    // alive.
    c.watchSessionEnd = [b = backend](std::function<void()> ended) { return b->onSessionEnded(std::move(ended)); };
    c.userDataDelay = std::chrono::milliseconds(0);
    auto bloc = std::make_shared<AuthBloc>(c);
    states = std::make_shared<std::vector<AuthState>>();
    // The listener shares ownership of this very vector, so it must be emptied in place rather
    // than replaced while the bloc is in use.
    stateSub = bloc->listen([s = states](const AuthState& st) { s->push_back(st); });
    return bloc;
  }
  // Waits for a state of kind S and answers the last one recorded.
  template <class S>
  std::optional<S> waitFor() {
    std::optional<S> found;
    // States recorded before the call count too, so one left over from an earlier step ends the
    // wait at once. When the wait gives up, the answer is nullopt.
    waitUntil([&] {
      for (const auto& st : *states) {
        // The loop does not stop at the first match: with two failures on record, the second is
        // the one returned.
        if (const auto* s = std::get_if<S>(&st)) found = *s;
      }
      return found.has_value();
    });
    return found;
  }
  // Hands out the states and leaves the shared vector empty, so the listener goes on writing to
  // the same one.
  std::vector<AuthState> takeStates() { return std::exchange(*states, {}); }

  std::shared_ptr<std::vector<AuthState>> states;
  Subscription stateSub;
};

}  // namespace tenvora::test

/*
 * Builds the accounts feature with its backend harness, storage, session, event bus and use cases,
 * for tests that sign in and then examine the results. Requests go from a use case through the
 * repository and remote data source to the backend client, while tokens and user data go through
 * the local store into the chunked secure store. One fake clock is shared by the harness, the
 * stores and the use cases, so advancing it moves time for them together. `signIn` runs the full
 * sign-in, `stored` reads back what was saved, and `events` records what the bus delivered.
 */
#pragma once
#include <memory>

#include "core/foundation/EventBus.h"
#include "core/platform/SecureStoreChunked.h"
#include "features/auth/data/AuthBackendClient.h"
#include "features/auth/data/AuthRemoteDataSourceImpl.h"
#include "features/auth/data/AuthRepositoryImpl.h"
#include "features/auth/domain/AuthEvents.h"
#include "features/auth/domain/usecases/CheckGracePeriodUseCase.h"
#include "features/auth/domain/usecases/CompleteLoginUseCase.h"
#include "features/auth/domain/usecases/EndSessionUseCase.h"
#include "features/auth/domain/usecases/GetCurrentUserUseCase.h"
#include "features/auth/domain/usecases/LoginUseCase.h"
#include "features/auth/domain/usecases/LogoutUseCase.h"
#include "features/auth/domain/usecases/RefreshSessionUseCase.h"
#include "tests/features/auth/AuthTestSupport.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

// The accounts feature wired as the application wires it, over the stand-in, with a keychain that
// limits entries to 2,000 bytes as the Windows credential store does.
struct StandIn {
  // Members are initialised in declaration order and later ones take earlier ones as arguments, so
  // moving a line can hand an unbuilt object to a constructor.
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  local::LocalBackendHarness harness{clock};
  std::shared_ptr<BackendClient> client = harness.makeClient();
  // The raw entries stay reachable here, beneath the chunking layer, so a test can check the size
  // of each one.
  std::shared_ptr<MemorySecureStore> keychain =
      std::make_shared<MemorySecureStore>(MemorySecureStore::Options{true, ChunkedSecureStore::kDefaultEntryBytes});
  std::shared_ptr<SecureStore> secure = std::make_shared<ChunkedSecureStore>(keychain);
  std::shared_ptr<AuthLocalDataSourceImpl> store = std::make_shared<AuthLocalDataSourceImpl>(secure, clock);
  std::shared_ptr<AuthBackend> backend = std::make_shared<AuthBackendClient>(client);
  std::shared_ptr<SessionConfigService> config = std::make_shared<SessionConfigService>(backend, store, clock);
  std::shared_ptr<UserSession> session = std::make_shared<UserSession>();
  std::shared_ptr<EventBus> bus = std::make_shared<EventBus>();
  std::shared_ptr<AuthRepository> repository = std::make_shared<AuthRepositoryImpl>(
      std::make_shared<AuthRemoteDataSourceImpl>(backend, store, config, clock), session);
  // Shared with `refresh`, which can therefore end the same session a test sees.
  std::shared_ptr<EndSessionUseCase> endSession = std::make_shared<EndSessionUseCase>(store, session, bus, clock);
  LoginUseCase login{repository};
  RefreshSessionUseCase refresh{repository, endSession};
  LogoutUseCase logout{repository};
  GetCurrentUserUseCase currentUser{repository};
  CompleteLoginUseCase completeLogin{session, bus, clock};
  CheckGracePeriodUseCase checkGrace{store, config, clock};

  // Must stay above the subscription, whose callback appends to it. The callback also captures
  // `this`, so a fixture must stay at its address; a copy would go on recording into the original.
  std::vector<std::string> events;
  Subscription eventSub = bus->stream([this](const std::shared_ptr<const AppEvent>& e) {
    events.push_back(e->eventTypeName());
  });

  // Reads through the chunking layer, so a split value comes back whole. An absent key gives
  // nullopt; the read itself is expected to succeed.
  std::optional<std::string> stored(const char* key) { return wait(secure->read(key)).value(); }

  // Sign-in as the login road does it: the backend sign-in, then the session in memory.
  Result<AuthSessionData> signIn(const local::LocalBackend::Account& account) {
    auto r = wait(login(account.email, account.password));
    // A refused sign-in skips this step, so the user in memory stays unset and no login event is
    // published. The caller gets the failure unchanged.
    if (r.ok()) { EXPECT_TRUE(wait(completeLogin(r.value().user)).ok()); }
    // Lets pending deliveries reach `events` before the caller looks at it.
    drainEvents();
    return r;
  }
};

}  // namespace tenvora::test

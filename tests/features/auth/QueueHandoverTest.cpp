#include <gtest/gtest.h>

#include "core/foundation/EventBus.h"
#include "features/auth/data/QueueHandover.h"
#include "features/auth/domain/usecases/CompleteLoginUseCase.h"
#include "features/auth/domain/usecases/EndSessionUseCase.h"
#include "tests/features/auth/AuthTestSupport.h"
#include "tests/support/TempHome.h"

namespace tenvora {
namespace {

using test::wait;
namespace keys = session_keys;

constexpr auto kUserA = "0b5c9a2e-1f3d-4c6b-9a8e-7d2f1c3b4a5e";
constexpr auto kUserB = "6f1e2d3c-4b5a-4978-8a6b-5c4d3e2f1a0b";

QCoro::Task<Result<std::set<std::string>>> nothingRemote(std::string, std::string, std::vector<std::string>) {
  co_return std::set<std::string>{};
}

// The queue keeps its own record of its last account; "last_logged_in_user_id" is the settings'
// user-switch marker and must not be moved by the handover, or the settings never see the switch.
TEST(QueueHandover, EverySignInAndSignOutRecordsTheQueuesLastAccount) {
  test::TempHome home;
  test::StoreFixture f;
  f.put(keys::lastLoggedInUserId, kUserA);
  auto session = std::make_shared<UserSession>();

  DataRepositoryConfig config;
  config.backendUrl = "http://127.0.0.1:1";
  config.anonKey = "anon";
  config.accessToken = [] { return std::optional<std::string>("token"); };
  config.currentUserId = [session] {
    return session->user() ? std::optional<std::string>(session->user()->userId) : std::nullopt;
  };
  config.existsRemotely = nothingRemote;
  config.folder = home.path();
  config.clock = f.clock;
  auto repository = DataRepository::create(config).value();
  ASSERT_TRUE(repository->initialize().ok());
  repository->queue().setLastOwner(kUserA);

  auto bus = std::make_shared<EventBus>();
  CompleteLoginUseCase complete(session, bus, f.clock, queueHandover(repository));
  EndSessionUseCase end(f.store, session, bus, f.clock, queueHandover(repository));

  UserModel b;
  b.userId = kUserB;
  ASSERT_TRUE(wait(complete(b)).ok());
  test::drainEvents();
  EXPECT_EQ(repository->queue().lastOwner(), kUserB);
  EXPECT_EQ(f.get(keys::lastLoggedInUserId), kUserA);

  ASSERT_TRUE(wait(end()).ok());
  test::drainEvents();
  EXPECT_EQ(repository->queue().lastOwner(), kUserB);  // the departing account stays the last one
}

}  // namespace
}  // namespace tenvora

#include <gtest/gtest.h>

#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "features/auth/domain/UserSession.h"
#include "features/team/data/AccessGrantRepositoryImpl.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/StandInRepository.h"
#include "tests/support/TempHome.h"

namespace tenvora::test {
namespace {

using namespace std::chrono_literals;

// The backend's copy of the team's grants, or a failure.
class ScriptedGrants final : public AccessGrantRemoteDataSource {
 public:
  QCoro::Task<Result<TeamGrants>> fetchTeamGrants(std::string) override {
    if (offline) co_return Failure::network("connection refused");
    if (duringRead) duringRead();
    co_return TeamGrants{rows, {}};
  }
  std::vector<UserPropertyAccessModel> rows;
  std::function<void()> duringRead;  // what happens while the answer is on its way
  bool offline = false;
};

const std::string kLandlord = "11111111-1111-4111-8111-111111111111";
const std::string kMember = "22222222-2222-4222-8222-222222222222";
const std::string kOther = "33333333-3333-4333-8333-333333333333";
const std::string kP1 = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaa1";
const std::string kP2 = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaa2";
const std::string kForeign = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbb1";

UserModel grantUser(const std::string& id, UserRole role) {
  UserModel u;
  u.userId = id;
  u.role = role;
  if (role != UserRole::landlord) u.createdBy = kLandlord;
  return u;
}

class AccessGrants : public ::testing::Test {
 protected:
  void SetUp() override {
    clock->set(DateTime::utc(2025, 3, 1, 9));
    data = openStandInRepository(backend, backend.makeClient(), [this] { return session->ownerId() ? std::optional<std::string>(session->user()->userId) : std::nullopt; },
                                 home.path(), clock);
    ASSERT_TRUE(data);
    for (const auto& id : {kP1, kP2}) {
      Property p;
      p.propertyId = id;
      p.userId = kLandlord;
      p.propertyName = "Unit";
      ASSERT_TRUE(data->upsertLocalOnly(p).ok());
    }
  }
  // The queued requests of the grant table: method and URL.
  std::vector<std::string> queued() {
    std::vector<std::string> out;
    for (const auto& row : data->queue().queueRows())
      if (row.url.find("user_property_access") != std::string::npos)
        out.push_back(row.requestMethod + (row.url.find(kMember + "_" + kP1) != std::string::npos ? " m_p1" : " other"));
    return out;
  }
  std::vector<std::string> localIds() {
    std::vector<std::string> out;
    const auto rows = data->get<UserPropertyAccess>();
    for (const auto& g : rows.value()) out.push_back(g.id);
    std::sort(out.begin(), out.end());
    return out;
  }
  VoidResult grant(const std::string& u, const std::string& p) { return runTask(repo->grant(u, p)); }
  VoidResult revoke(const std::string& u, const std::string& p) { return runTask(repo->revoke(u, p)); }

  TempHome home;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
  local::LocalBackendHarness backend{clock};
  std::shared_ptr<UserSession> session = std::make_shared<UserSession>(grantUser(kLandlord, UserRole::landlord));
  std::shared_ptr<DataRepository> data;
  std::shared_ptr<ScriptedGrants> remote = std::make_shared<ScriptedGrants>();
  std::shared_ptr<AccessGrantRepositoryImpl> repo;

 public:
  AccessGrants() = default;
  void makeRepo() { repo = std::make_shared<AccessGrantRepositoryImpl>(remote, data, session, clock); }
};

TEST_F(AccessGrants, QueuedRequestsOfThePairGiveWayAndRepeatsAreHeldBackOnlyForTheLastOperation) {
  makeRepo();
  struct Step {
    const char* op;
    std::chrono::milliseconds after;
    std::vector<std::string> queue;  // the grant table's queue after the step
    bool granted;                    // the local row after the step
  };
  // A double tap is dropped; a grant, revoke, grant within the window all run and end granted; a grant of a
  // granted pair keeps its unsent upsert.
  const std::vector<Step> steps{
      {"grant", 0ms, {"POST m_p1"}, true},
      {"grant", 100ms, {"POST m_p1"}, true},
      {"revoke", 100ms, {"DELETE m_p1"}, false},
      {"grant", 200ms, {"POST m_p1"}, true},
      {"grant", 600ms, {"POST m_p1"}, true},
      {"revoke", 600ms, {"DELETE m_p1"}, false},
  };
  for (const auto& s : steps) {
    clock->advance(s.after);
    ASSERT_TRUE((std::string(s.op) == "grant" ? grant(kMember, kP1) : revoke(kMember, kP1)).ok());
    EXPECT_EQ(queued(), s.queue) << s.op << " after " << s.after.count();
    EXPECT_EQ(localIds() == std::vector<std::string>{kMember + "_" + kP1}, s.granted) << s.op;
  }

  // Another pair of the same user, and another table naming both ids, are not touched.
  clock->advance(1s);
  ASSERT_TRUE(grant(kMember, kP2).ok());
  Property named;
  named.propertyId = kForeign;
  named.userId = kLandlord;
  named.propertyName = kMember + " " + kP1;
  ASSERT_TRUE(runTask(data->upsert(named)).ok());
  clock->advance(1s);
  ASSERT_TRUE(grant(kMember, kP1).ok());
  EXPECT_EQ(queued(), (std::vector<std::string>{"POST other", "POST m_p1"}));
  EXPECT_EQ(data->queue().count(), 3);
  const auto none = runTask(repo->userPropertyIds(kOther));
  EXPECT_EQ(none.value(), std::vector<std::string>{});
}

TEST_F(AccessGrants, ATeamReadReplacesTheLandlordsGrantsButKeepsWhatIsNotSentYet) {
  makeRepo();
  // Local: a stale grant of P2 and a foreign landlord's grant; queued: our grant of P1 and our revoke of P2.
  ASSERT_TRUE(data->upsertLocalOnly(UserPropertyAccess::make(kMember, kP2)).ok());
  ASSERT_TRUE(data->upsertLocalOnly(UserPropertyAccess::make(kOther, kForeign)).ok());
  ASSERT_TRUE(grant(kMember, kP1).ok());
  clock->advance(1s);
  ASSERT_TRUE(revoke(kMember, kP2).ok());
  // The backend still has P2 granted and knows nothing of P1.
  remote->rows = {UserPropertyAccessModel{kMember + "_" + kP2, kMember, kP2, std::nullopt},
                  UserPropertyAccessModel{kLandlord + "_" + kP2, kLandlord, kP2, std::nullopt}};
  auto read = runTask(repo->fetchTeamGrants(kLandlord));
  ASSERT_TRUE(read.ok()) << read.failure().message;
  EXPECT_EQ(read.value().size(), 2u);
  EXPECT_EQ(localIds(), (std::vector<std::string>{kLandlord + "_" + kP2, kMember + "_" + kP1, kOther + "_" + kForeign}));
  EXPECT_EQ(queued().size(), 2u);  // the unsent grant and revoke stay queued

  // Offline: the local grants the landlord may see, not the foreign landlord's.
  remote->offline = true;
  auto offline = runTask(repo->fetchTeamGrants(kLandlord));
  ASSERT_TRUE(offline.ok());
  std::vector<std::string> seen;
  for (const auto& g : offline.value()) seen.push_back(g.id);
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{kLandlord + "_" + kP2, kMember + "_" + kP1}));

  // A manager sees only the own grants, online and offline.
  session->setUser(grantUser(kMember, UserRole::manager));
  seen.clear();
  const auto own = runTask(repo->fetchTeamGrants(kLandlord));
  for (const auto& g : own.value()) seen.push_back(g.id);
  EXPECT_EQ(seen, std::vector<std::string>{kMember + "_" + kP1});
}

TEST_F(AccessGrants, AGrantAndARevokeSentWhileTheTeamReadIsOnItsWayHoldOverTheOlderAnswer) {
  makeRepo();
  ASSERT_TRUE(data->upsertLocalOnly(UserPropertyAccess::make(kMember, kP2)).ok());
  ASSERT_TRUE(grant(kMember, kP1).ok());
  ASSERT_TRUE(revoke(kMember, kP2).ok());
  // The answer predates both; the sync sends them (their queue rows go) before it arrives.
  remote->rows = {UserPropertyAccessModel{kMember + "_" + kP2, kMember, kP2, std::nullopt}};
  remote->duringRead = [this] { ASSERT_TRUE(data->clearQueue().ok()); };
  ASSERT_TRUE(runTask(repo->fetchTeamGrants(kLandlord)).ok());
  EXPECT_EQ(localIds(), std::vector<std::string>{kMember + "_" + kP1});

  // The next read, with nothing pending, follows the backend.
  remote->duringRead = nullptr;
  remote->rows = {UserPropertyAccessModel{kMember + "_" + kP1, kMember, kP1, std::nullopt}};
  ASSERT_TRUE(runTask(repo->fetchTeamGrants(kLandlord)).ok());
  EXPECT_EQ(localIds(), std::vector<std::string>{kMember + "_" + kP1});
}

}  // namespace
}  // namespace tenvora::test

#include <gtest/gtest.h>

#include <functional>

#include "core/data/models/Property.h"
#include "core/data/repository/RefreshWindow.h"
#include "core/foundation/Uuid.h"
#include "features/auth/domain/UserSession.h"
#include "features/team/data/AccessGrantRemoteDataSource.h"
#include "features/team/data/AccessGrantRepositoryImpl.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/StandInRepository.h"
#include "tests/support/StandInSync.h"
#include "tests/support/TempHome.h"

namespace tenvora::test {
namespace {

// Runs a hook once, as the next read of the grant table leaves: between the team read's two requests.
class BeforeGrantRead final : public HttpClient {
 public:
  explicit BeforeGrantRead(std::shared_ptr<HttpClient> inner) : inner_(std::move(inner)) {}
  QCoro::Task<HttpResponse> send(HttpRequest request) override {
    if (hook && request.method == "GET" && request.url.find("/rest/v1/user_property_access") != std::string::npos) {
      auto run = std::move(hook);
      hook = nullptr;
      co_await run();
    }
    co_return co_await inner_->send(std::move(request));
  }
  std::function<QCoro::Task<>()> hook;

 private:
  std::shared_ptr<HttpClient> inner_;
};

// Random schedules of grants and revokes of a member's properties (a grant of a pair not held is a create, a
// revoke a delete), syncs that succeed or fail and team reads with changes, a sign-out or an account switch
// between the read's two requests, checked after every step: no grant back that was revoked here, none gone
// that was granted here, every unsent one queued. The answer is the first broken invariant, empty when none.
class GrantSchedule : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = stand.landlord("owner@example.com");
    manager = stand.staff("manager@example.com", owner.userId);
    http = std::make_shared<BeforeGrantRead>(stand.http());
    client = std::make_shared<BackendClient>(stand.config(), http, clock);
    ASSERT_TRUE(runTask(client->signInWithPassword(owner.email, owner.password)).ok());
    signedInId = owner.userId;
    data = openStandInRepository(stand, client, [this] { return signedInId; }, home.path(), clock);
    ASSERT_TRUE(data);
    UserModel landlord;
    landlord.userId = owner.userId;
    landlord.role = UserRole::landlord;
    repo = std::make_shared<AccessGrantRepositoryImpl>(std::make_shared<AccessGrantRemoteDataSourceImpl>(client), data,
                                                       std::make_shared<UserSession>(landlord), clock);
  }
  std::string pair(const std::string& property) const { return manager.userId + "_" + property; }
  bool heldHere(const std::string& id) {
    RecordQuery q;
    q.where = {Condition::eq("id", id)};
    return !data->get<UserPropertyAccess>(q).value().empty();
  }

  std::string runSchedule(unsigned seed, int steps) {
    std::vector<std::string> properties;
    std::map<std::string, std::string> propertyOf;  // grant id to its property
    for (int k = 0; k < 6; ++k) {
      properties.push_back(newUuid());
      const Property p = sampleProperty(owner.userId, properties.back());
      stand.backend().adminInsert("properties", Json{{"property_id", properties.back()}, {"user_id", owner.userId},
                                                     {"property_name", "Unit"}, {"created_by", owner.userId}});
      EXPECT_TRUE(data->upsertLocalOnly(p).ok());
      propertyOf[pair(properties.back())] = properties.back();
    }
    Schedule schedule;
    for (int k = 0; k < 3; ++k) {
      stand.backend().adminInsert("user_property_access", Json{{"id", pair(properties[k])}, {"user_id", manager.userId},
                                                               {"property_id", properties[k]}});
      schedule.expected[pair(properties[k])] = "granted";
    }
    EXPECT_TRUE(runTask(repo->fetchTeamGrants(owner.userId)).ok());
    // A pair's operations more than the repeat window apart.
    auto later = [this] { clock->advance(std::chrono::seconds(1)); };
    schedule.edit = [](std::string, std::string) -> QCoro::Task<> { co_return; };  // a grant has nothing to rename
    schedule.create = [&](std::string) -> QCoro::Task<std::optional<std::string>> {
      for (const auto& p : properties)
        if (!schedule.expected.count(pair(p)) || !schedule.expected[pair(p)]) {
          later();
          auto granted = co_await repo->grant(manager.userId, p);
          EXPECT_TRUE(granted.ok()) << granted.failure().message;
          co_return pair(p);
        }
      co_return std::nullopt;
    };
    schedule.remove = [&](std::string id) -> QCoro::Task<> {
      later();
      auto revoked = co_await repo->revoke(manager.userId, propertyOf[id]);
      EXPECT_TRUE(revoked.ok()) << revoked.failure().message;
    };
    schedule.sync = [&](bool fails) { return syncFailingOrNot(data, client, clock, stand.backend(), fails); };
    schedule.refresh = [&](std::function<QCoro::Task<>()> atRead) {
      http->hook = std::move(atRead);
      (void)runTask(repo->fetchTeamGrants(owner.userId));  // fails when the user went meanwhile
      http->hook = nullptr;
    };
    schedule.signOut = [this] { signedInId.reset(); };
    schedule.switchAccount = [this] { signedInId = newUuid(); };
    schedule.restore = [this] { signedInId = owner.userId; };
    // A grant is held or not: held, it reads as the name the schedule gave it.
    schedule.check = [&]() -> std::string {
      for (const auto& [id, granted] : schedule.expected) {
        const auto as = granted.value_or("granted");
        const auto held = heldHere(id) ? std::optional<std::string>(as) : std::nullopt;
        const auto sent = backendRow(stand, "user_property_access", id).is_null() ? std::nullopt : std::optional<std::string>(as);
        if (auto broken = recordViolation("grant " + id, granted, held, sent, queueWrites(*data, "user_property_access", id));
            !broken.empty())
          return broken;
      }
      return {};
    };
    schedule.run(seed, steps);
    return schedule.violation;
  }

  TempHome home;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2026, 3, 1, 9));
  local::LocalBackendHarness stand{clock};
  local::LocalBackend::Account owner, manager;
  std::shared_ptr<BeforeGrantRead> http;
  std::shared_ptr<BackendClient> client;
  std::optional<std::string> signedInId;
  std::shared_ptr<DataRepository> data;
  std::shared_ptr<AccessGrantRepositoryImpl> repo;
};

TEST_F(GrantSchedule, NoScheduleBreaksAnInvariantAtAnyStep) {
  expectEveryStepHolds([this](unsigned seed) { return runSchedule(seed, 14); });
}

// The same schedules with the refresh window switched off: a step of one of them shows the stale write.
TEST_F(GrantSchedule, WithoutTheRefreshWindowASchedulesStepBreaksAnInvariant) {
  expectAStepBreaksWithoutTheWindow([this](unsigned seed) { return runSchedule(seed, 14); });
}

}  // namespace
}  // namespace tenvora::test

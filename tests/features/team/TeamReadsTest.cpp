/*
 * Checks how two remote reads of team data cope with a row of the wrong shape: access grants, read
 * through a repository with a local store behind it, and team members, read straight from the
 * remote data source. The fixture signs a client in as the landlord, and answer() plants a
 * one-time reply just before the read under test. Each test then compares the rows returned with
 * the lines logged, and the grants test also looks at what the local store holds afterwards.
 */
#include <gtest/gtest.h>

#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "core/platform/SecureStoreMemory.h"
#include "features/auth/data/AuthLocalDataSourceImpl.h"
#include "features/auth/domain/UserSession.h"
#include "features/team/data/AccessGrantRemoteDataSource.h"
#include "features/team/data/AccessGrantRepositoryImpl.h"
#include "features/team/data/TeamMembersRemoteDataSource.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingCrashReporter.h"
#include "tests/support/StandInRepository.h"
#include "tests/support/TempHome.h"

namespace tenvora::test {
namespace {

// The team's reads from the stand-in, whose answers a test may replace with rows no client of ours writes.
class TeamReads : public ::testing::Test {
 protected:
  // The manager is created under the owner's id, which is what later ties the two together through
  // created_by. A failed sign-in is a fatal failure here, so the test body does not run without a
  // session.
  void SetUp() override {
    owner = stand.landlord("owner@example.com");
    manager = stand.staff("manager@example.com", owner.userId);
    client = stand.makeClient();
    ASSERT_TRUE(runTask(client->signInWithPassword(owner.email, owner.password)).ok());
  }
  // The next read of `path` answers `rows`, counted as the backend counts them.
  void answer(const std::string& path, const Json& rows) {
    // The Content-Range header is built from the row count: two rows give "0-1/2". Callers pass at
    // least one row, since size() - 1 is unsigned. With remaining at 1, a later read of the path
    // is no longer answered by this rule.
    local::FaultRule rule;
    rule.pathPrefix = path;
    rule.method = "GET";
    rule.action = local::FaultRule::Action::respond;
    rule.status = 200;
    rule.body = rows.dump();
    rule.remaining = 1;
    rule.headers.emplace_back("Content-Range", "0-" + std::to_string(rows.size() - 1) + "/" + std::to_string(rows.size()));
    stand.backend().addFault(rule);
  }
  // The id joins user and property with an underscore, so a test can rebuild it from the same two
  // parts when it looks for the log line.
  Json grantRow(const std::string& property) const {
    return Json{{"id", manager.userId + "_" + property}, {"user_id", manager.userId}, {"property_id", property}};
  }

  // Declaration order matters: stand is initialised from clock, so clock comes first. Destruction
  // runs the other way, so the client goes before the backend it talks to, and the temporary home
  // goes last.
  TempHome home;
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2026, 3, 1, 9));
  local::LocalBackendHarness stand{clock};
  local::LocalBackend::Account owner, manager;
  std::shared_ptr<BackendClient> client;
  LogLines log;
};

TEST_F(TeamReads, AnOddGrantRowIsSkippedWithALogLineItsLocalCopyKeptAndTheRestRead) {
  auto data = openStandInRepository(stand, client, [this] { return std::optional<std::string>(owner.userId); },
                                    home.path(), clock);
  ASSERT_TRUE(data);
  // Both properties exist locally, but only kept starts with a local grant. The final local set
  // can therefore tell a grant that survived the read from one the read stored.
  const std::string kept = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaa1", fresh = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaa2";
  for (const auto& id : {kept, fresh}) ASSERT_TRUE(data->upsertLocalOnly(sampleProperty(owner.userId, id)).ok());
  ASSERT_TRUE(data->upsertLocalOnly(UserPropertyAccess::make(manager.userId, kept)).ok());
  auto remote = std::make_shared<AccessGrantRemoteDataSourceImpl>(client);
  UserModel landlord;
  landlord.userId = owner.userId;
  landlord.role = UserRole::landlord;
  AccessGrantRepositoryImpl repo(remote, data, std::make_shared<UserSession>(landlord), clock);

  // A number in place of the property id spoils the row, while its id is still text that the log
  // line can name.
  Json odd = grantRow(kept);
  odd["property_id"] = 5;
  answer("/rest/v1/user_property_access", Json::array({odd, grantRow(fresh)}));
  auto read = runTask(repo.fetchTeamGrants(owner.userId));
  ASSERT_TRUE(read.ok()) << read.failure().message;
  ASSERT_EQ(read.value().size(), 1u) << read.value().front().id;
  EXPECT_EQ(read.value().front().propertyId, fresh);
  EXPECT_TRUE(log.contains("Skipped an unreadable user_property_access row " + manager.userId + "_" + kept));
  std::set<std::string> local;
  const auto held = data->get<UserPropertyAccess>();
  for (const auto& g : held.value()) local.insert(g.propertyId);
  // fresh was written by the read, and kept was not taken for a revoked grant although its row was
  // missing from the result.
  EXPECT_EQ(local, (std::set<std::string>{kept, fresh}));

  // A read that fails is a failure, logged; the team read answers the local grants and changes nothing.
  stand.failNext("/rest/v1/user_property_access", local::FaultRule::Action::respond, 1, 503);
  // Asks the data source directly, because the repository would cover the failure with its local
  // rows. The planted failure serves one request, so it is armed again before the repository is
  // asked.
  auto failed = runTask(remote->fetchTeamGrants(owner.userId));
  EXPECT_FALSE(failed.ok());
  EXPECT_TRUE(log.contains("Error fetching all team access grants: "));
  stand.failNext("/rest/v1/user_property_access", local::FaultRule::Action::respond, 1, 503);
  auto fallback = runTask(repo.fetchTeamGrants(owner.userId));
  ASSERT_TRUE(fallback.ok());
  // The two rows are kept and fresh, as the first half of the test left them.
  EXPECT_EQ(fallback.value().size(), 2u);
  EXPECT_TRUE(log.contains("Team grants read from the local store (2 rows): the backend could not be read"));
}

TEST_F(TeamReads, AnOddMemberRowIsSkippedWithALogLineAndTheRestOfTheTeamListed) {
  auto store = std::make_shared<AuthLocalDataSourceImpl>(std::make_shared<MemorySecureStore>(), clock);
  // The data source is built on this store, so the owner's id is saved there before the read.
  ASSERT_TRUE(runTask(store->saveUserData(Json{{"user_id", owner.userId}}.dump())).ok());
  TeamMembersRemoteDataSourceImpl remote(client, store);
  const Json members = stand.backend().adminRows("users");
  Json answerRows = Json::array();
  // The good row is copied from the backend's own table, so it has the shape a real answer has.
  // Only the manager was created by the owner, hence exactly one row.
  for (const auto& row : members)
    if (row["created_by"] == owner.userId) answerRows.push_back(row);
  ASSERT_EQ(answerRows.size(), 1u);
  // is_blocked holds text here, while user_id stays readable so that the log line can name the
  // row.
  answerRows.push_back(Json{{"user_id", "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbb1"}, {"created_by", owner.userId},
                            {"is_blocked", "yes"}});
  answer("/rest/v1/users", answerRows);
  const auto listed = runTask(remote.fetchTeamMembers());
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed.front().userId, manager.userId);
  EXPECT_TRUE(log.contains("Skipped an unreadable users row bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbb1"));
}

}  // namespace
}  // namespace tenvora::test

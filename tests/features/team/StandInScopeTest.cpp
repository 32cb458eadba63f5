#include <gtest/gtest.h>

#include "core/backend/BackendClient.h"
#include "core/foundation/Uuid.h"
#include "tests/support/EventLoop.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {
namespace {

// Grants and team functions as the stand-in scopes them: a landlord only on their own properties and members,
// a manager only reading their own grants and never inviting or removing.
TEST(TeamStandIn, GrantsAndTeamFunctionsAreScopedToTheOwnLandlord) {
  local::LocalBackendHarness stand;
  const auto owner = stand.backend().createAccount("owner@example.com", "Passw0rd!long");
  const auto rival = stand.backend().createAccount("rival@example.com", "Passw0rd!long");
  const auto manager = stand.backend().createAccount("mgr@example.com", "Passw0rd!long", "manager", owner.userId);
  const std::string property = newUuid();
  stand.backend().adminInsert("properties", Json{{"property_id", property}, {"user_id", owner.userId},
                                                 {"property_name", "Tower"}, {"created_by", owner.userId}});
  const Json grant{{"id", manager.userId + "_" + property}, {"user_id", manager.userId}, {"property_id", property}};

  auto as = [&](const local::LocalBackend::Account& a) {
    auto client = stand.makeClient();
    EXPECT_TRUE(runTask(client->signInWithPassword(a.email, a.password)).ok());
    return client;
  };
  auto ownerClient = as(owner), rivalClient = as(rival), managerClient = as(manager);

  // A second landlord can neither write the pair nor see it.
  EXPECT_FALSE(runTask(rivalClient->rest().upsert(RestQuery("user_property_access"), Json::array({grant}))).ok());
  ASSERT_TRUE(runTask(ownerClient->rest().upsert(RestQuery("user_property_access"), Json::array({grant}))).ok());
  EXPECT_TRUE(runTask(rivalClient->rest().select(RestQuery("user_property_access"))).value().empty());
  EXPECT_EQ(runTask(managerClient->rest().select(RestQuery("user_property_access"))).value().size(), 1u);
  // The manager cannot grant itself another landlord's property, nor use the team functions.
  const std::string foreign = newUuid();
  stand.backend().adminInsert("properties", Json{{"property_id", foreign}, {"user_id", rival.userId},
                                                 {"property_name", "Elsewhere"}, {"created_by", rival.userId}});
  EXPECT_FALSE(runTask(managerClient->rest().upsert(
                           RestQuery("user_property_access"),
                           Json::array({Json{{"id", manager.userId + "_" + foreign}, {"user_id", manager.userId},
                                             {"property_id", foreign}}})))
                   .ok());
  for (const char* function : {"invite-user", "remove-team-member"}) {
    auto answer = runTask(managerClient->invokeFunction(function, Json{{"email", "x@example.com"}, {"member_id", owner.userId}}));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value().status, 403) << function;
  }
  // The rival landlord cannot remove the owner's member either.
  auto removal = runTask(rivalClient->invokeFunction("remove-team-member", Json{{"member_id", manager.userId}}));
  ASSERT_TRUE(removal.ok());
  EXPECT_EQ(removal.value().status, 404);
}

}  // namespace
}  // namespace tenvora::test

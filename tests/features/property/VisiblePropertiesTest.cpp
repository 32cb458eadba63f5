/*
 * Fills a temporary local store with two owners' property trees and one access grant, then asks
 * for the visible ids as one user after another. The session is the only thing that changes
 * between the cases, so a differing answer comes from the user's id, role and creator.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "features/property/data/LocalVisibleProperties.h"
#include "tests/features/property/PropertyFixtures.h"
#include "tests/support/FakeClock.h"

using namespace tenvora;

namespace {

// Whose properties each signed-in user sees in one store that holds two landlords' trees and a member's grant.
TEST(VisibleProperties, EachUserSeesTheOwnersTreeNarrowedToItsGrants) {
  QTemporaryDir dir;
  auto clock = std::make_shared<test::FakeClock>();
  auto data = test::openLocalRepository(dir.path(), clock);
  ASSERT_TRUE(data);
  auto node = [&](const char* id, const char* owner, std::optional<std::string> parent) {
    // The id doubles as the name. A failed ASSERT leaves just this lambda, not the test around it.
    Property p;
    p.propertyId = id;
    p.userId = owner;
    p.parentId = std::move(parent);
    p.propertyName = id;
    ASSERT_TRUE(data->upsertLocalOnly(p).ok());
  };
  node("a-site", "landlord-a", std::nullopt);
  node("a-room-1", "landlord-a", "a-site");
  node("a-room-2", "landlord-a", "a-site");
  node("b-site", "landlord-b", std::nullopt);
  // The grant names one room, yet its parent a-site is expected too, so the room can be reached in
  // the tree; the sibling a-room-2 stays hidden.
  UserPropertyAccess grant;
  grant.id = "member-a_a-room-1";
  grant.userId = "member-a";
  grant.propertyId = "a-room-1";
  ASSERT_TRUE(data->upsertLocalOnly(grant).ok());

  auto user = [](const char* id, UserRole role, std::optional<std::string> createdBy = std::nullopt) {
    UserModel u;
    u.userId = id;
    u.role = role;
    u.createdBy = std::move(createdBy);
    return std::optional<UserModel>(u);
  };
  using Ids = std::unordered_set<std::string>;
  // Two of the managers share the id member-a, and so the same grant, but have another creator or
  // none. A grant counts only inside the creator's tree, so both see nothing.
  const struct Case {
    const char* name;
    std::optional<UserModel> user;
    Ids visible;
  } cases[] = {
      {"landlord a", user("landlord-a", UserRole::landlord), {"a-site", "a-room-1", "a-room-2"}},
      {"landlord b", user("landlord-b", UserRole::landlord), {"b-site"}},
      {"a new landlord", user("landlord-c", UserRole::landlord), {}},
      {"a's member with one grant", user("member-a", UserRole::manager, "landlord-a"), {"a-site", "a-room-1"}},
      {"b's member holding a's grant id", user("member-a", UserRole::manager, "landlord-b"), {}},
      {"a member without a landlord", user("member-a", UserRole::manager), {}},
      {"nobody signed in", std::nullopt, {}},
  };
  auto session = std::make_shared<UserSession>();
  // Built once, before any user is set: the ids must follow the session's current user at each
  // call.
  const LocalVisibleProperties visible(data, session);
  for (const Case& c : cases) {
    session->setUser(c.user);
    const auto ids = visible.ids();
    ASSERT_TRUE(ids.ok()) << c.name;
    EXPECT_EQ(ids.value(), c.visible) << c.name;
  }
}

}  // namespace

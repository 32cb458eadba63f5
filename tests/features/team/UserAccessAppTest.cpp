/*
 * Walks property access from the landlord's tap to the manager's screen in the running app.
 * Toggling a building grants it and everything under it, first as local rows waiting in the queue;
 * sending them runs a sync that puts them on the backend. The manager then signs in and the
 * refreshed property list is compared with the grants. On the way the test checks the toasts, the
 * expand icon's turn and the page's look in both themes and languages.
 */
#include <set>

#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/Uuid.h"
#include "core/ui/messages/ToastView.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/sync/presentation/SyncBloc.h"
#include "features/team/presentation/TeamAccessBloc.h"
#include "features/team/presentation/pages/UserAccessPage.h"
#include "features/team/presentation/widgets/AccessTreeModel.h"
#include "features/team/presentation/widgets/PropertyAccessTree.h"
#include "tests/features/team/TeamFixture.h"
#include "tests/features/team/TeamRenders.h"
#include "tests/support/ShownToasts.h"

namespace tenvora::test {
namespace {
using namespace std::chrono_literals;

// The page timings are static, so they outlive a test. They are set to zero before the app starts
// and put back to their defaults before it is torn down.
class UserAccessApp : public TeamApp {
 protected:
  void SetUp() override {
    UserAccessPage::setTimings({0ms, 0ms, 0ms});
    TeamApp::SetUp();
  }
  void TearDown() override {
    UserAccessPage::setTimings({});
    TeamApp::TearDown();
  }
  // Writes through the app's own repository and returns the new id, which children then pass as
  // their parent; nullopt makes a root. The check is an EXPECT because a fatal gtest assertion
  // cannot be used in a function that returns a value.
  std::string addProperty(const std::string& name, PropertyType type, std::optional<std::string> parent) {
    Property p;
    p.propertyId = newUuid();
    p.userId = app.landlord().userId;
    p.createdBy = app.landlord().userId;
    p.propertyName = name;
    p.propertyType = type;
    p.parentId = std::move(parent);
    auto written = runTask(app.registry().get<DataRepository>()->upsert(p));
    EXPECT_TRUE(written.ok());
    return *p.propertyId;
  }
  // Reads the backend's table directly, so it shows what has really arrived there and not what the
  // app holds locally.
  std::set<std::string> backendGrants(const std::string& user) {
    std::set<std::string> out;
    for (const auto& row : app.backend().backend().adminRows("user_property_access"))
      if (row["user_id"] == user) out.insert(row["property_id"].get<std::string>());
    return out;
  }
  // Returns false if no dialog appears in time, or if it is still there after the press. The
  // dialog is looked up afresh each time, so no pointer to it is kept across the event loop.
  bool confirmTopDialog() {
    if (!app.waitFor([] { return inTopRoute<AppDialog>() != nullptr; })) return false;
    press(inTopRoute<AppDialog>()->confirmButton());
    return app.waitFor([] { return inTopRoute<AppDialog>() == nullptr; });
  }
};

TEST_F(UserAccessApp, ToggleABuildingSendItAndTheManagerSeesOnlyThoseProperties) {
  const auto manager = app.backend().staff("manager@example.com", app.landlord().userId);
  // The tree is Bole Site, with Tower A and Tower B under it; Tower A holds Floor 1, which holds
  // Rooms 101 and 102. Tower B is there to show that a sibling stays ungranted.
  const std::string site = addProperty("Bole Site", PropertyType::site, std::nullopt);
  const std::string building = addProperty("Tower A", PropertyType::building, site);
  const std::string floor1 = addProperty("Floor 1", PropertyType::floor, building);
  const std::string room1 = addProperty("Room 101", PropertyType::room, floor1);
  const std::string room2 = addProperty("Room 102", PropertyType::room, floor1);
  const std::string other = addProperty("Tower B", PropertyType::building, site);
  // The properties reach the stand-in first, as the landlord's own backup would.
  app.providers().get<SyncBloc>()->add(SyncRequested{});
  ASSERT_TRUE(app.waitFor([&] { return std::holds_alternative<SyncSucceeded>(app.providers().get<SyncBloc>()->state()); }, 15000));

  UserEntity member;
  member.userId = manager.userId;
  member.role = UserRole::manager;
  app.push("/user-access", member);
  ASSERT_TRUE(app.settle());
  auto* page = app.page<UserAccessPage>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(app.waitFor([&] {
    return page->tree() && std::holds_alternative<UserAccessLoaded>(page->teamAccess()->state());
  }));
  EXPECT_NE(page->teamAccess(), app.providers().get<TeamAccessBloc>());  // its own set, not the catalogue's
  PropertyAccessTree* tree = page->tree();
  EXPECT_EQ(tree->accessModel()->rowCount(), 1);  // collapsed: only the site shows

  tree->toggle(building);
  // The toggle takes in the whole subtree: Tower A, Floor 1 and both rooms make the four of the
  // toast below. The marks are checked right after the call, before the event loop runs again.
  EXPECT_EQ(tree->processingIds(), (std::set<std::string>{building, floor1, room1, room2}));
  ASSERT_TRUE(app.waitFor([&] { return activeToast() && activeToast()->title() == "Processing 4 permissions"; }));
  const std::set<std::string> expected{building, floor1, room1, room2};
  // Waits for the bloc and the tree model together, since either may be updated first. The state
  // is fetched anew on each poll because the bloc may have replaced it.
  ASSERT_TRUE(app.waitFor([&] {
    const auto* l = std::get_if<UserAccessLoaded>(&page->teamAccess()->state());
    return l && l->propertyIds == expected && tree->accessModel()->nodeById(building)->granted;
  }));
  // The page must have updated its tree in place. If it had built another, the pointer used below
  // would no longer be the one shown.
  ASSERT_EQ(tree, page->tree());
  EXPECT_TRUE(tree->accessModel()->nodeById(building)->granted);
  EXPECT_FALSE(tree->accessModel()->nodeById(site)->granted);
  // The count covers every level below the site, so the floor and the rooms count as well as the
  // building: 1 + 1 + 2.
  EXPECT_EQ(tree->accessModel()->nodeById(site)->grantedBelow, 4);  // the collapsed site shows a partial box
  EXPECT_FALSE(tree->accessModel()->nodeById(other)->granted);
  // Ends the processing marks by a direct call; the closing toast is expected after it.
  tree->finishProcessing();
  EXPECT_TRUE(tree->processingIds().empty());
  ASSERT_TRUE(app.waitFor([&] { return activeToast() && activeToast()->title() == "Permissions updated"; }));
  EXPECT_EQ(activeToast()->description(), "4 access rights have been modified.");
  // The grants are queued, not sent.
  int queuedGrants = 0;
  for (const auto& row : app.registry().get<DataRepository>()->queue().queueRows())
    if (row.url.find("user_property_access") != std::string::npos) ++queuedGrants;
  EXPECT_EQ(queuedGrants, 4);
  EXPECT_TRUE(backendGrants(manager.userId).empty());

  // "Collapse All" turns its icon half a turn, and back for "Expand All".
  for (const qreal end : {180.0, 0.0}) {
    // The first pass turns from 0 to 180 and the second from 180 to 0, so halfway through the 200
    // ms both stand at 90. Setting the time by hand spares the test the real wait.
    page->toggleExpandAll();
    QVariantAnimation* turn = page->expandIconTurn();
    ASSERT_EQ(turn->duration(), 200);
    turn->setCurrentTime(100);
    EXPECT_DOUBLE_EQ(turn->currentValue().toReal(), 90.0);
    turn->setCurrentTime(200);
    EXPECT_DOUBLE_EQ(turn->currentValue().toReal(), end);
  }

  std::vector<std::unique_ptr<QWidget>> shown;
  // Every build makes a separate page with a TeamAccessBloc asked of the registry, while the
  // property and sync blocs are the app's own. The tree must have loaded before it can be expanded
  // for the picture.
  renderFourWays("permissions", [&]() -> QWidget* {
    auto* view = new UserAccessPage({.member = member,
                                     .teamAccess = app.registry().get<TeamAccessBloc>(),
                                     .propertyBloc = app.providers().get<PropertyBloc>(),
                                     .syncBloc = app.providers().get<SyncBloc>(),
                                     .session = app.providers().userSession()});
    view->resize(520, 640);
    shown.emplace_back(view);
    app.waitFor([&] { return view->tree() && std::holds_alternative<UserAccessLoaded>(view->teamAccess()->state()); });
    view->toggleExpandAll();
    return view;
  });
  // These pages share the app's SyncBloc, so they are destroyed before the backup below changes
  // its state.
  shown.clear();

  // Send: confirm, sync, and the member's grants reload.
  ShownToasts toasts;
  // backup() only opens the confirmation; the sync follows once the dialog is confirmed.
  page->backup();
  ASSERT_TRUE(confirmTopDialog());
  ASSERT_TRUE(app.waitFor([&] { return !page->syncInProgress(); }, 15000));
  // The catalogue below answers the same sync with its own toast a little later: collect what showed.
  ASSERT_TRUE(app.waitFor([&] { return toasts.contains("Synced successfully"); }));
  // The same table was empty for this manager before the send, so the four grants came with this
  // sync.
  EXPECT_EQ(backendGrants(manager.userId), expected);
  ASSERT_TRUE(app.waitFor([&] { return std::holds_alternative<UserAccessLoaded>(page->teamAccess()->state()); }));

  // The manager signs in and the property list holds only the granted properties.
  app.go("/home");
  ASSERT_TRUE(app.settle());
  ASSERT_TRUE(app.signIn(manager.email, manager.password));
  auto properties = app.providers().get<PropertyBloc>();
  // Caught as it passes: the catalogue's local reloads after the sign-in may replace it before a poll.
  std::optional<std::set<std::string>> seen;
  auto remote = properties->listen([&](const PropertyState& s) {
    const auto* l = std::get_if<PropertiesLoaded>(&s);
    if (!l || !l->remoteRefresh || l->source) return;
    // The set is emptied for each matching state, so the latest one counts. The optional keeps
    // "nothing seen yet" apart from a list that loaded empty.
    seen.emplace();
    for (const auto& p : l->properties) seen->insert(*p.propertyId);
  });
  // Requested only after the listener is in place, so that the answer cannot pass unseen.
  properties->add(FetchProperties{std::nullopt, std::nullopt, true});
  ASSERT_TRUE(app.waitFor([&] { return seen.has_value(); }, 15000));
  // Five ids in all: the four granted ones and the site. Tower B stays out although it shares that
  // site.
  std::set<std::string> visible = expected;
  visible.insert(site);  // the granted building's ancestor comes along so the tree can be walked
  EXPECT_EQ(*seen, visible);
}

}  // namespace
}  // namespace tenvora::test

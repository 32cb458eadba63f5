/*
 * Runs the whole app against a local backend as a manager who was invited to parts of a landlord's
 * portfolio, and checks what the catalogue shows and which writes the backend accepts.
 * InvitedWorld owns the app and the manager's account: seed() fills the backend before the app
 * starts, then come sign-in and the catalogue tab, and Fetch and Backup are pressed through
 * confirm(). Work goes on in the event loop, so the tests poll with waitFor for a state, a toast
 * or an idle page before they compare. Expected results are read from the page, the local store,
 * the write queue and the backend's own rows.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTest>

#include <set>

#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "core/backend/rest/RestRequests.h"
#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/messages/SyncResultToast.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/catalogue/CatalogueAppBarActions.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/property/presentation/catalogue/widgets/PropertyCard.h"
#include "features/property/presentation/catalogue/widgets/PropertyStatsHeader.h"
#include "core/ui/widgets/LazyGrid.h"
#include "features/sync/presentation/SyncBloc.h"
#include "features/sync/presentation/SyncState.h"
#include "features/team/presentation/TeamAccessBloc.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RecordingCrashReporter.h"
#include "tests/support/ShownToasts.h"
#include "features/property/presentation/catalogue/PropertyEmptyState.h"
#include "tests/features/catalogue/CatalogueLooks.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

// Every toast title shown while the watcher lives: a toast replaced between two polls still counts.
class ShownToasts final : public QObject {
 public:
  // A filter on the application object sees the events of the other objects in its thread, so
  // toasts need not be known to the watcher beforehand.
  ShownToasts() { qApp->installEventFilter(this); }
  ~ShownToasts() override { qApp->removeEventFilter(this); }
  // Titles are added at the moment of showing, in order. A test clears the list between two steps
  // so that saw() speaks of the later step alone.
  std::vector<std::string> titles;
  bool saw(const QString& title) const {
    return std::find(titles.begin(), titles.end(), title.toStdString()) != titles.end();
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* toast = dynamic_cast<ToastView*>(o)) titles.push_back(toast->title().toStdString());
    // Returning false passes the event on to its receiver; true would swallow it.
    return false;
  }
};

// The landlord's portfolio on the stand-in: site S > buildings B (floors F1 with rooms R1, R2; F2 with R3)
// and B2. A manager invited by the landlord holds grants on R1 and R3, as the team page sends them.
struct InvitedWorld {
  static constexpr const char* S = "5a000000-0000-4000-8000-000000000001";
  static constexpr const char* B = "5a000000-0000-4000-8000-000000000002";
  static constexpr const char* B2 = "5a000000-0000-4000-8000-000000000003";
  static constexpr const char* F1 = "5a000000-0000-4000-8000-000000000004";
  static constexpr const char* F2 = "5a000000-0000-4000-8000-000000000005";
  static constexpr const char* R1 = "5a000000-0000-4000-8000-000000000006";
  static constexpr const char* R2 = "5a000000-0000-4000-8000-000000000007";
  static constexpr const char* R3 = "5a000000-0000-4000-8000-000000000008";

  // options() is static because it is called while this first member is being built. Its hook puts
  // a CatalogueTimings of the tests' own into the service registry.
  test::AppHarness app{options()};
  // Filled by seed(); the email, password and user id are not usable before that.
  local::LocalBackend::Account manager;

  static test::AppHarness::Options options() {
    test::AppHarness::Options o;
    o.beforeStart = [](ServiceRegistry& r) {
      r.registerSingleton(std::make_shared<CatalogueTimings>(CatalogueTimings{0ms, 0ms, 300ms, 400ms}));
    };
    return o;
  }

  // Writes the rows straight into the backend as its administrator, parents before children and
  // all owned by the landlord. The app's store is not touched, so what the manager later sees has
  // come through a fetch.
  void seed() {
    auto& stand = app.backend().backend();
    const std::string owner = app.landlord().userId;
    const auto put = [&](const char* id, const char* parent, const char* type, const char* name) {
      stand.adminInsert("properties", Json{{"property_id", id},
                                           {"user_id", owner},
                                           {"property_name", name},
                                           {"property_type", type},
                                           {"parent_id", parent ? Json(parent) : Json(nullptr)},
                                           {"updated_at", "2026-01-01T00:00:00.000000Z"},
                                           {"created_by", owner}});
    };
    put(S, nullptr, "site", "Sunrise");
    put(B, S, "building", "Block A");
    put(B2, S, "building", "Block B");
    put(F1, B, "floor", "Ground Floor");
    put(F2, B, "floor", "1st Floor");
    put(R1, F1, "room", "Room 101");
    put(R2, F1, "room", "Room 102");
    put(R3, F2, "room", "Room 201");
    manager = app.backend().staff("manager@example.com", owner);
    // Only the two rooms are granted. Their floors, Block A and the site get no grant of their
    // own, which is what makes them restricted ancestors.
    for (const char* granted : {R1, R3})
      stand.adminInsert("user_property_access", Json{{"id", manager.userId + "_" + granted},
                                                     {"user_id", manager.userId},
                                                     {"property_id", granted}});
  }

  // A fresh device: the stand-in seeded, the manager signed in on the catalogue tab.
  bool startAsManager() {
    // The order matters: seed() creates the account used for the sign-in, and the rows must exist
    // before the catalogue's first showing asks for them.
    seed();
    if (!app.start()) return false;
    app.passSplash();
    return app.signIn(manager.email, manager.password) && openCatalogue();
  }
  // Looked up anew on each call and null while no catalogue page exists, which openCatalogue()
  // checks on every poll.
  PropertyCataloguePage* page() const { return app.find<PropertyCataloguePage>(); }
  // Serves for the first showing as well as for a return to the tab. It ends when the page has
  // loaded and is idle, whether or not the load brought any properties.
  bool openCatalogue() {
    NavigationService::instance().goToTab(1);
    return app.waitFor([this] { return page() && page()->hasLoaded() && !page()->isRefreshing(); });
  }
  static AppDialog* dialog() {
    auto* route = ModalRoute::topmost();
    return route ? route->findChild<AppDialog*>() : nullptr;
  }
  // Presses an app bar action and accepts its dialog. True means the dialog was confirmed and has
  // closed, not that the fetch or backup has finished; callers wait for the outcome themselves.
  bool confirm(const QString& action) {
    if (!page()->appBarActions()->trigger(action)) return false;
    if (!app.waitFor([] { return dialog() != nullptr; })) return false;
    QTest::mouseClick(dialog()->confirmButton(), Qt::LeftButton);
    if (!app.waitFor([] { return ModalRoute::topmost() == nullptr; })) return false;
    // Runs the events left queued when the dialog closed before the caller begins to look at the
    // page.
    test::drainEvents();
    return true;
  }
  // A level without a page gives an empty list, the same as a page without nodes.
  std::vector<std::string> levelNames(int level) const {
    std::vector<std::string> out;
    if (auto* list = page()->levelPage(level))
      for (const auto& n : list->nodes()) out.push_back(n.propertyName);
    return out;
  }
  // Opens the named node on the given level. The page of the next level exists before the move to
  // it has ended, so the animations are settled and the level is checked again before the caller
  // may go on.
  bool open(int level, const std::string& name) {
    auto* list = page()->levelPage(level);
    if (!list || !list->open(name)) return false;
    if (!app.waitFor([&] { return page()->levelPage(level + 1) != nullptr; })) return false;
    test::settleAnimations(page());
    return app.waitFor([&] { return page()->currentLevel() == level + 1 && !page()->isNavigating(); });
  }
  // Polls because the list may not have a card for the name yet. The result is null when the wait
  // runs out, so callers check it before use.
  PropertyCard* card(int level, const std::string& name) {
    PropertyCard* found = nullptr;
    app.waitFor([&] {
      auto* list = page()->levelPage(level);
      found = list ? list->cardOf(name) : nullptr;
      return found != nullptr;
    });
    return found;
  }
  // A set, so repeated ids count once and nodes without an id share the "?" entry: a size of 6
  // means six different ids.
  std::set<std::string> loadedIds() const {
    std::set<std::string> ids;
    for (const auto& p : page()->allProperties()) ids.insert(p.propertyId.value_or("?"));
    return ids;
  }
  // Reads the backend's own row, past the app and its local store, so it shows whether a write
  // really arrived. A missing row gives an empty name.
  std::string backendName(const char* id) {
    for (const auto& row : app.backend().backend().adminRows("properties"))
      if (row["property_id"] == id) return row["property_name"].get<std::string>();
    return {};
  }
};

TEST(CatalogueInvitedApp, AManagerSeesTheGrantedRoomsUnderRestrictedAncestorsAndAForcedWriteIsRefused) {
  InvitedWorld w;
  ASSERT_TRUE(w.startAsManager());
  auto* page = w.page();
  // A fresh device: the first showing has already received the granted rooms and their ancestors.
  EXPECT_EQ(page->accessiblePropertyIds(), (std::set<std::string>{InvitedWorld::R1, InvitedWorld::R3}));
  // Of the eight seeded nodes six arrive: R1 and R3 with F1, F2, B and S above them. B2 and R2 lie
  // on no path to a granted room.
  EXPECT_EQ(w.loadedIds().size(), 6u);

  // Receive: the properties arrive, the page waits for the access rights, then says so.
  ShownToasts toasts;
  // The watcher was created after the first showing, so a toast shown before that does not count
  // for this fetch.
  ASSERT_TRUE(w.confirm("Fetch"));
  ASSERT_TRUE(w.app.waitFor([&] { return toasts.saw(translate("propertiesLoaded")) && !page->isRefreshing(); }, 15000))
      << "accessible " << page->accessiblePropertyIds().size() << " loaded " << page->allProperties().size();
  EXPECT_EQ(page->accessiblePropertyIds(), (std::set<std::string>{InvitedWorld::R1, InvitedWorld::R3}));
  EXPECT_EQ(w.loadedIds(), (std::set<std::string>{InvitedWorld::S, InvitedWorld::B, InvitedWorld::F1,
                                                   InvitedWorld::F2, InvitedWorld::R1, InvitedWorld::R3}));

  // The ancestors are restricted: shown so the rooms can be reached, their actions warn and start nothing.
  EXPECT_EQ(w.levelNames(0), std::vector<std::string>{"Sunrise"});
  PropertyCard* site = w.card(0, "Sunrise");
  ASSERT_NE(site, nullptr);
  EXPECT_FALSE(site->inputs().canManage);
  ASSERT_NE(site->footerButton(), nullptr);
  EXPECT_FALSE(site->footerButton()->isActive());
  // The baseline for the whole test: a refused action must leave this count as it is, and the two
  // forced writes further down must raise it by exactly two.
  const auto queuedBefore = w.app.registry().get<DataRepository>()->queue().queueRows().size();
  site->chooseQuickAction("delete");
  ASSERT_TRUE(w.app.waitFor([] { return activeToast() && activeToast()->title() == translate("accessDenied"); }));
  // The refusal comes before any confirmation dialog, and nothing is queued.
  EXPECT_EQ(w.dialog(), nullptr);
  EXPECT_EQ(w.app.registry().get<DataRepository>()->queue().queueRows().size(), queuedBefore);

  // Removes the warning so that it is not the active toast in the steps that follow.
  dismissActiveToast();
  page->resize(720, 760);
  test::renderCatalogueLooks("invited-root", [&] { return page; });

  ASSERT_TRUE(w.open(0, "Sunrise"));
  // Block B is missing because no granted room lies below it.
  EXPECT_EQ(w.levelNames(1), std::vector<std::string>{"Block A"});
  // The site's header counts only what the manager can see below it: one building, two floors, two rooms.
  ASSERT_TRUE(w.app.waitFor([&] {
    // The page and its header are fetched again on each poll, since either may not be there yet;
    // the cast gives null until the header is the grid's top widget.
    auto* list = page->levelPage(1);
    auto* header = list ? qobject_cast<PropertyStatsHeader*>(list->grid()->topWidget()) : nullptr;
    if (!header) return false;
    QStringList values;
    for (const auto& chip : header->chips()) values << chip.value;
    // Buildings, floors and rooms in that order. The landlord's full portfolio would give 2, 2 and
    // 3.
    return values == QStringList{"1", "2", "2"};
  }));
  ASSERT_TRUE(w.open(1, "Block A"));
  // The expected order follows the building upwards; by the alphabet "1st Floor" would come first.
  EXPECT_EQ(w.levelNames(2), (std::vector<std::string>{"Ground Floor", "1st Floor"}));
  ASSERT_NE(w.card(2, "1st Floor"), nullptr);
  test::renderCatalogueLooks("invited-floors", [&] { return page; });
  ASSERT_TRUE(w.open(2, "Ground Floor"));
  // Room 102 is on the same floor but was not granted, so it does not show.
  EXPECT_EQ(w.levelNames(3), std::vector<std::string>{"Room 101"});
  PropertyCard* room = w.card(3, "Room 101");
  ASSERT_NE(room, nullptr);
  EXPECT_TRUE(room->inputs().canManage);
  EXPECT_TRUE(room->footerButton()->isActive());
  test::renderCatalogueLooks("invited-granted-room", [&] { return page; });

  // A write forced past the restricted building, and one to a room the manager cannot even see: both stay
  // local and queued, the stand-in's row policies refuse them, and the backup says so.
  auto properties = w.app.providers().get<PropertyBloc>();
  // A copy of the node as the page holds it, so the update differs from the received data in the
  // name alone. Block A is in the list, as the id set above expects.
  PropertyModel building = *std::find_if(page->allProperties().begin(), page->allProperties().end(),
                                         [](const auto& p) { return p.propertyId == InvitedWorld::B; });
  building.propertyName = "Block A renamed";
  const UpdateProperty renameBuilding{building, {}, {}, std::string(kMainCatalogueSource)};
  // Handed directly to the bloc, which bypasses the card whose actions are switched off for
  // restricted nodes.
  properties->add(renameBuilding);
  // Built by hand because Room 102 was never received and the page has no node to copy.
  PropertyModel hidden;
  hidden.propertyId = InvitedWorld::R2;
  hidden.parentId = InvitedWorld::F1;
  hidden.propertyName = "Room 102 taken over";
  hidden.propertyType = "room";
  const UpdateProperty takeOver{hidden, {}, {}, std::string(kMainCatalogueSource)};
  properties->add(takeOver);
  // Both writes must be in the queue before the backup starts, or it could run with one of them
  // missing.
  ASSERT_TRUE(w.app.waitFor([&] {
    return !page->isRefreshing() && w.app.registry().get<DataRepository>()->queue().queueRows().size() == queuedBefore + 2;
  }, 10000));
  // The recorder takes the place of the app's crash reporter during the backup, so the refusal
  // messages can be read afterwards. The previous one is put back once the backup has ended.
  auto reporter = std::make_shared<test::RecordingCrashReporter>();
  const auto previousReporter = crashReporter();
  setCrashReporter(reporter);
  ASSERT_TRUE(w.confirm("Backup"));
  ASSERT_TRUE(w.app.waitFor([&] { return std::holds_alternative<SyncFailed>(w.app.providers().get<SyncBloc>()->state()); }, 15000));
  const auto failed = std::get<SyncFailed>(w.app.providers().get<SyncBloc>()->state());
  // The expected text is built from the counts in the failure itself, so the toast is checked
  // against the same state that caused it.
  const std::string refusal = syncFailureText(failed.kind, failed.total, failed.queued, failed.refused).toStdString();
  ASSERT_TRUE(w.app.waitFor([&] {
    return activeToast() && activeToast()->kind() == ToastKind::error && !page->isRefreshing();
  }, 10000));
  EXPECT_EQ(activeToast()->title().toStdString(), refusal);
  setCrashReporter(previousReporter);
  // Refused for this account (row-level security), not dropped: the writes wait in the queue.
  for (const char* id : {InvitedWorld::B, InvitedWorld::R2}) {
    const std::string line = std::string("🚫 Backend refused properties/") + id + " for this account, kept queued";
    // One message must carry both the refusal line with this id and 42501, the PostgreSQL code for
    // insufficient privilege. That sets a refusal apart from a network or server error.
    EXPECT_TRUE(std::any_of(reporter->messages.begin(), reporter->messages.end(),
                            [&](const std::string& m) { return m.find(line) != std::string::npos && m.find("42501") != std::string::npos; }))
        << id;
  }
  // The backend still has the seeded names, so neither write got through in part.
  EXPECT_EQ(w.backendName(InvitedWorld::B), "Block A");
  EXPECT_EQ(w.backendName(InvitedWorld::R2), "Room 102");
  EXPECT_EQ(w.app.registry().get<DataRepository>()->queue().queueRows().size(), queuedBefore + 2);
  auto local = w.app.registry().get<DataRepository>()->get<Property>().value();
  std::set<std::string> localIds;
  for (const auto& p : local) localIds.insert(p.propertyId.value_or("?"));
  // A refused backup must not cost the manager the local copies of the granted rooms.
  EXPECT_TRUE(localIds.count(InvitedWorld::R1) && localIds.count(InvitedWorld::R3));
}

TEST(CatalogueInvitedApp, FailingGrantReadsEndTheAccessWaitAndKeepWhatTheManagerSaw) {
  InvitedWorld w;
  ASSERT_TRUE(w.startAsManager());
  auto* page = w.page();
  ShownToasts toasts;
  ASSERT_TRUE(w.confirm("Fetch"));
  const std::set<std::string> granted{InvitedWorld::R1, InvitedWorld::R3};
  // Until its toast too: it follows the access rights after a pause.
  ASSERT_TRUE(w.app.waitFor([&] {
    // Four conditions together make sure the first fetch is fully over; a late success toast would
    // otherwise land among the titles of the next step and spoil its check.
    return page->accessiblePropertyIds() == granted && w.loadedIds().size() == 6 && !page->isRefreshing() &&
           toasts.saw(translate("propertiesLoaded"));
  }, 15000));
  const auto loaded = w.loadedIds();

  // The backend's grant table fails: the team read falls back to the local grants, the property fetch fails.
  toasts.titles.clear();
  // Requests for the grant table now get status 503 with a JSON error body, until clearFaults()
  // below lifts the fault.
  w.app.backend().failNext("/rest/v1/user_property_access", local::FaultRule::Action::respond, -1, 503,
                           R"({"code":"XX000","message":"grants unavailable","details":null,"hint":null})");
  ASSERT_TRUE(w.confirm("Fetch"));
  ASSERT_TRUE(w.app.waitFor([&] {
    // The kind is checked because a toast from the earlier, successful fetch may still be showing.
    return activeToast() && activeToast()->kind() == ToastKind::error && !page->isRefreshing();
  }, 25000));
  // The rights, the loaded nodes and the visible level all stay as they were before the failed
  // fetch.
  EXPECT_EQ(page->accessiblePropertyIds(), granted);
  EXPECT_EQ(w.loadedIds(), loaded);
  EXPECT_EQ(w.levelNames(0), std::vector<std::string>{"Sunrise"});
  EXPECT_FALSE(toasts.saw(translate("propertiesLoaded")));
  // Lifted so that the next step fails for the local reason alone.
  w.app.backend().backend().clearFaults();
  // The next wait also looks for an active error toast, and this one would satisfy part of it too
  // early.
  dismissActiveToast();

  // The local grant rows cannot be read: the access wait ends on the error instead of staying busy, and
  // the rights already shown stay.
  auto data = w.app.registry().get<DataRepository>();
  // Renaming the table makes reads of it fail while its rows are kept; the rename at the end of
  // the test brings them back.
  data->database().exec("ALTER TABLE local.UserPropertyAccess RENAME TO UserPropertyAccessAside");
  toasts.titles.clear();
  ASSERT_TRUE(w.confirm("Fetch"));
  ASSERT_TRUE(w.app.waitFor([&] {
    // The error state alone is not enough: the page must also have stopped refreshing, which shows
    // that the access wait was released.
    return std::holds_alternative<TeamAccessError>(w.app.providers().get<TeamAccessBloc>()->state()) &&
           !page->isRefreshing() && activeToast() && activeToast()->kind() == ToastKind::error;
  }, 15000)) << "refreshing " << page->isRefreshing();
  EXPECT_EQ(page->accessiblePropertyIds(), granted);
  EXPECT_EQ(w.levelNames(0), std::vector<std::string>{"Sunrise"});
  EXPECT_FALSE(toasts.saw(translate("propertiesLoaded")));
  data->database().exec("ALTER TABLE local.UserPropertyAccessAside RENAME TO UserPropertyAccess");
}

}  // namespace

namespace {

// A member's first showing on a new device, through the stand-in: with grants, without, and offline.
TEST(CatalogueInvitedApp, ANewDevicesFirstShowingReceivesOnceWithoutAPress) {
  struct Case {
    const char* what;
    bool granted;
    bool offline;
  };
  // Each case builds its own InvitedWorld, so each starts with a new app and a newly seeded
  // backend. The offline member does have grants, so the empty page there comes from the failed
  // fetch and not from missing rights.
  for (const Case c : {Case{"with grants", true, false}, Case{"without grants", false, false}, Case{"offline", true, true}}) {
    InvitedWorld w;
    w.seed();
    // The assistant is a second member of the landlord's team for whom no access rows are
    // inserted.
    const auto member = c.granted ? w.manager : w.app.backend().staff("assistant@example.com", w.app.landlord().userId, "assistant");
    ASSERT_TRUE(w.app.start()) << c.what;
    w.app.passSplash();
    // This watcher records the kind along with the title, which the count of errors below needs.
    // It is in place before the sign-in so that toasts of the first showing are caught.
    test::ShownToasts toasts;
    ASSERT_TRUE(w.app.signIn(member.email, member.password)) << c.what;
    // Set after the sign-in has succeeded but before the catalogue opens, so the first fetch of
    // properties is what fails.
    if (c.offline) w.app.backend().failNext("/rest/v1/properties", local::FaultRule::Action::drop, -1);
    ASSERT_TRUE(w.openCatalogue()) << c.what;
    auto* page = w.page();
    if (c.granted && !c.offline) {
      EXPECT_EQ(page->accessiblePropertyIds(), (std::set<std::string>{InvitedWorld::R1, InvitedWorld::R3})) << c.what;
      EXPECT_EQ(w.loadedIds().size(), 6u) << c.what;
      // The toast can come after the page has become idle, so it is waited for instead of checked
      // at once.
      ASSERT_TRUE(w.app.waitFor([&] { return toasts.contains(translate("propertiesLoaded")); })) << c.what;
      // The rest of the loop body is about members whose page stays empty.
      continue;
    }
    EXPECT_TRUE(page->allProperties().empty()) << c.what;
    // The empty state shown (a replaced one may wait for its deferred deletion).
    bool emptyShown = false;
    // isVisibleTo asks about visibility relative to the page, so it does not depend on whether the
    // page's own window is showing.
    for (auto* empty : page->findChildren<PropertyEmptyState*>()) emptyShown = emptyShown || empty->isVisibleTo(page);
    EXPECT_TRUE(emptyShown) << c.what;
    // Leaving the tab and coming back asks nothing more: one error at most, never a second round.
    NavigationService::instance().goToTab(0);
    ASSERT_TRUE(w.openCatalogue()) << c.what;
    // The condition is never true, so this just runs the event loop for the given time and lets a
    // late second round show its toast.
    w.app.waitFor([] { return false; }, 300);
    int errors = 0;
    for (const auto& [kind, title] : toasts.shown) errors += kind == ToastKind::error;
    // Offline, the single error belongs to the first showing. Having no grants is not an error, so
    // that case expects 0.
    EXPECT_EQ(errors, c.offline ? 1 : 0) << c.what;
    EXPECT_FALSE(toasts.contains(translate("propertiesLoaded"))) << c.what;
    w.app.backend().backend().clearFaults();
  }
}

}  // namespace

namespace {

// A small real picture, which the app's compression keeps.
std::string picture(Qt::GlobalColor color) {
  // Encoded as a true PNG because the picture passes through image compression on its way. The
  // colors differ between uses: red for the room, blue for the floor, green for the landlord's
  // replacement.
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The manager's own room on a granted floor, the floor itself edited, both with pictures: all of it reaches the
// stand-in under the stricter write rules. After the landlord removes the manager, the uploads are still the
// landlord's to read, replace and remove.
TEST(CatalogueInvitedApp, AManagersRoomsEditsAndPicturesGoUpAndStayTheLandlordsAfterRemoval) {
  InvitedWorld w;
  w.seed();
  auto& stand = w.app.backend().backend();
  // Added to the grants on R1 and R3 from seed(), which must have run to give the manager an id.
  // The floor grant is what the new room and the edit of the floor rest on.
  stand.adminInsert("user_property_access", Json{{"id", w.manager.userId + "_" + InvitedWorld::F2},
                                                 {"user_id", w.manager.userId},
                                                 {"property_id", InvitedWorld::F2}});
  ASSERT_TRUE(w.app.start());
  w.app.passSplash();
  ASSERT_TRUE(w.app.signIn(w.manager.email, w.manager.password));
  ASSERT_TRUE(w.openCatalogue());
  auto* page = w.page();
  auto properties = w.app.providers().get<PropertyBloc>();
  auto data = w.app.registry().get<DataRepository>();
  // Finds a record in the local store by its exact name and returns a copy, since the list it
  // searches ends with the call.
  const auto local = [&](const std::string& name) -> std::optional<Property> {
    const auto stored = data->get<Property>().value();
    for (const auto& p : stored)
      if (p.propertyName == name) return p;
    return std::nullopt;
  };

  // Each write to its end before the next: the bloc's answer, then the catalogue's reload.
  int done = 0;
  // Keeps the latest failure message so that a failed write below can report its reason.
  std::string said;
  auto outcomes = properties->listen([&](const PropertyState& s) {
    if (std::holds_alternative<PropertyOperationSuccess>(s)) ++done;
    if (const auto* f = std::get_if<PropertyFailure>(&s)) said = f->message;
  });
  // The count is taken before the event is added, so an earlier success cannot stand for this one.
  // The name passed as shown should be new to the store, otherwise the lookup would be met by the
  // old record.
  const auto write = [&](PropertyEvent event, const std::string& shown) {
    const int before = done;
    properties->add(std::move(event));
    return w.app.waitFor([&] { return done > before && local(shown).has_value() && !page->isRefreshing(); }, 10000);
  };
  PropertyModel room;
  room.parentId = InvitedWorld::F2;
  room.propertyName = "Room 202";
  room.propertyType = "room";
  ASSERT_TRUE(write(CreateProperty{room, {picture(Qt::red)}, std::string(kMainCatalogueSource)}, "Room 202")) << said;
  // The room was created without an id, so the stored record is read back to learn the one it was
  // given. The update is built on that record and keeps its other fields.
  PropertyModel made = PropertyModel::fromStoredRecord(*local("Room 202"));
  ASSERT_TRUE(made.propertyId);
  const std::string roomId = *made.propertyId;
  made.propertyName = "Room 202 East";
  ASSERT_TRUE(write(UpdateProperty{made, {}, {}, std::string(kMainCatalogueSource)}, "Room 202 East")) << said;
  PropertyModel floor = PropertyModel::fromStoredRecord(*local("1st Floor"));
  floor.propertyName = "1st Floor renamed";
  // The floor gets its picture through an update, the room through its creation, so both ways of
  // adding one are covered.
  ASSERT_TRUE(write(UpdateProperty{floor, {picture(Qt::blue)}, {}, std::string(kMainCatalogueSource)}, "1st Floor renamed"))
      << said;

  bool succeeded = false;
  std::string failure;
  auto watch = w.app.providers().get<SyncBloc>()->listen([&](const SyncState& s) {
    // Once true it stays true, even if the bloc moves on to another state before the wait looks.
    succeeded = succeeded || std::holds_alternative<SyncSucceeded>(s);
    if (const auto* f = std::get_if<SyncFailed>(&s)) failure = f->message;
  });
  ASSERT_TRUE(w.confirm("Backup"));
  // Either outcome ends the wait, so a failed backup is reported with its message instead of
  // running into the time limit.
  ASSERT_TRUE(w.app.waitFor([&] { return (succeeded || !failure.empty()) && !page->isRefreshing(); }, 20000));
  ASSERT_TRUE(succeeded) << failure;

  // The rows are the landlord's, the room made by the manager; the pictures are stored objects.
  const std::string owner = w.app.landlord().userId;
  std::vector<std::string> objects;
  for (const auto& row : stand.adminRows("properties")) {
    if (row["property_id"] != roomId && row["property_id"] != InvitedWorld::F2) continue;
    EXPECT_EQ(row["user_id"], owner);
    // Ownership and authorship are separate: user_id is the landlord's on both rows, while
    // created_by names the manager on the new room and the landlord on the seeded floor.
    EXPECT_EQ(row["created_by"], row["property_id"] == roomId ? w.manager.userId : owner);
    EXPECT_EQ(row["property_name"], row["property_id"] == roomId ? "Room 202 East" : "1st Floor renamed");
    // The room still has its one picture although the rename after its creation passed none.
    ASSERT_TRUE(row["property_picture_urls"].is_array() && row["property_picture_urls"].size() == 1) << row.dump();
    // rfind with position 0 tests the beginning of the text: the row must hold a web address and
    // not a path on the manager's device.
    EXPECT_EQ(row["property_picture_urls"][0].get<std::string>().rfind("http", 0), 0u) << row.dump();
  }
  for (const auto& o : stand.adminObjects()) {
    const std::string path = o["path"].get<std::string>();
    // Uploaded pictures lie under "properties/", then the property's id, then a slash, so the
    // prefix picks out those of the room and the floor.
    if (path.rfind("properties/" + roomId + "/", 0) == 0 || path.rfind(std::string("properties/") + InvitedWorld::F2 + "/", 0) == 0)
      objects.push_back(path);
  }
  ASSERT_EQ(objects.size(), 2u);

  // The landlord removes the manager; the uploads stay the landlord's.
  auto landlord = w.app.backend().makeClient();
  ASSERT_TRUE(test::runTask(landlord->signInWithPassword(w.app.landlord().email, w.app.landlord().password)).ok());
  HttpRequest removal;
  removal.method = "POST";
  removal.url = w.app.backend().config().url + "/functions/v1/remove-team-member";
  removal.body = Json{{"member_id", w.manager.userId}}.dump();
  // The request carries the landlord's access token, so the removal runs under the landlord's
  // account.
  setBackendHeaders(removal, w.app.backend().config(), landlord->accessToken());
  removal.setHeader("Content-Type", "application/json");
  ASSERT_EQ(test::runTask(w.app.backend().http()->send(removal)).status, 200);
  for (const auto& path : objects) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(test::runTask(landlord->storage().download("property-files", path)).ok());
    // Uploads to a path that is already taken, so success means the manager's picture could be
    // replaced.
    EXPECT_TRUE(test::runTask(landlord->storage().upload("property-files", path, picture(Qt::green))).ok());
  }
  const auto removed = test::runTask(landlord->storage().remove("property-files", {objects[0]}));
  ASSERT_TRUE(removed.ok());
  // The answer lists what was removed, so one entry confirms that the object was found and
  // deleted; a successful call alone would not show it.
  EXPECT_EQ(removed.value().size(), 1u);
}

}  // namespace

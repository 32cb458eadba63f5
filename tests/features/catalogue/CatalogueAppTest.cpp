#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <QTest>

#include "app/home/HomeShell.h"
#include "app/root/RootApp.h"
#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "core/data/models/Property.h"
#include "core/data/repository/DataRepository.h"
#include "app/theme/AppTheme.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/appbar/BreadcrumbChip.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/catalogue/BreadcrumbBar.h"
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"
#include "features/property/presentation/catalogue/CatalogueFilterHolder.h"
#include "features/property/presentation/catalogue/CatalogueAppBarActions.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/property/presentation/catalogue/LevelPager.h"
#include "features/property/presentation/catalogue/PropertyCataloguePage.h"
#include "features/property/presentation/catalogue/PropertyCreateForm.h"
#include "features/property/presentation/catalogue/PropertyEmptyState.h"
#include "features/property/presentation/catalogue/widgets/CountSlider.h"
#include "core/ui/widgets/LazyGrid.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "features/sync/presentation/SyncBloc.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"
#include "tests/support/ShownToasts.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;
using namespace std::chrono_literals;

namespace {

// The application with the catalogue's reaction and dialog waits at zero, so nothing waits on a real timer;
// the level animations are settled by the test.
test::AppHarness::Options catalogueOptions() {
  test::AppHarness::Options o;
  o.beforeStart = [](ServiceRegistry& r) {
    r.registerSingleton(std::make_shared<CatalogueTimings>(CatalogueTimings{0ms, 0ms, 300ms, 400ms}));
  };
  return o;
}

struct CatalogueWorld {
  test::AppHarness app{catalogueOptions()};

  PropertyCataloguePage* page() const { return app.find<PropertyCataloguePage>(); }
  HomeShell* shell() const { return app.page<HomeShell>(); }

  bool openCatalogue() {
    if (!NavigationService::instance().goToTab(1) && !page()) return false;
    // The signed-in landlord's leases load, and a device without their properties receives those once at the
    // first showing: each answer rebuilds the page (the empty state too), so wait for both to be in.
    auto leases = app.providers().get<LeaseBloc>();
    const auto quiet = [this, leases] {
      const auto& lease = leases->state();
      return page() && page()->hasLoaded() && !page()->isRefreshing() && !page()->awaitingRemote() &&
             (std::holds_alternative<LeasesLoaded>(lease) || std::holds_alternative<LeaseError>(lease));
    };
    if (!app.waitFor(quiet)) return false;
    test::drainEvents();
    return app.waitFor(quiet);
  }
  std::vector<std::string> trailLabels() const {
    std::vector<std::string> out;
    for (auto* chip : page()->breadcrumbBar()->bar()->chips()) out.push_back(chip->crumb().label.toStdString());
    return out;
  }
  std::vector<std::string> levelNames(int level) const {
    std::vector<std::string> out;
    if (auto* list = page()->levelPage(level))
      for (const auto& n : list->nodes()) out.push_back(n.propertyName);
    return out;
  }
  bool levelShows(int level, const std::string& name) const {
    const auto names = levelNames(level);
    return std::find(names.begin(), names.end(), name) != names.end();
  }
  bool open(int level, const std::string& name) {
    auto* list = page()->levelPage(level);
    if (!list || !list->open(name)) return false;
    if (!app.waitFor([&] { return int(page()->breadcrumbBar()->bar()->chips().size()) == level + 2; })) return false;
    test::settleAnimations(page());
    return app.waitFor([&] { return page()->currentLevel() == level + 1 && !page()->isNavigating(); });
  }
  static AppDialog* dialog() {
    auto* route = ModalRoute::topmost();
    return route ? route->findChild<AppDialog*>() : nullptr;
  }
  // Answers the confirmation the action opens.
  bool answer(const QString& action, bool confirm) {
    if (!page()->appBarActions()->trigger(action)) return false;
    if (!app.waitFor([] { return dialog() != nullptr; })) return false;
    CraftedButton* button = confirm ? dialog()->confirmButton() : dialog()->cancelButton();
    QTest::mouseClick(button, Qt::LeftButton);
    if (!app.waitFor([] { return ModalRoute::topmost() == nullptr; })) return false;
    test::drainEvents();  // the action resumes from a zero timer once its dialog has closed
    return true;
  }
  static std::string toastTitle() { return activeToast() ? activeToast()->title().toStdString() : std::string(); }
  static bool toastIs(const std::string& title) { return toastTitle() == title; }
  int stored(const std::string& table) { return int(app.backend().backend().adminRows(table).size()); }
};

PropertyCreateForm* openBulkForm(CatalogueWorld& w) {
  w.shell()->openAddPropertySheet();
  AddPropertyChooser* chooser = nullptr;
  if (!w.app.waitFor([&] {
        auto* route = ModalRoute::topmost();
        chooser = route ? route->findChild<AddPropertyChooser*>() : nullptr;
        return chooser != nullptr;
      }))
    return nullptr;
  chooser->chooseBulk();
  PropertyCreateForm* form = nullptr;
  w.app.waitFor([&] {
    auto* route = ModalRoute::topmost();
    form = route ? route->findChild<PropertyCreateForm*>() : nullptr;
    return form != nullptr;
  });
  return form;
}

// Signed in as the landlord in a narrow window, the bulk sheet open and settled; null when it does not get there.
PropertyCreateForm* openNarrowBulkForm(CatalogueWorld& w) {
  if (!w.app.start()) return nullptr;
  w.app.passSplash();
  if (!w.app.signInAsLandlord() || !w.openCatalogue()) return nullptr;
  w.app.root().resize(420, 640);
  PropertyCreateForm* form = openBulkForm(w);
  if (form) test::settleAnimations(form->window());
  return form;
}

QScrollArea* sheetScrollOf(QWidget* form) {
  for (QWidget* p = form->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) return area;
  return nullptr;
}

}  // namespace

TEST(CatalogueApp, LandlordBuildsWalksFetchesAndBacksUp) {
  CatalogueWorld w;
  ASSERT_TRUE(w.app.start());
  w.app.passSplash();
  ASSERT_TRUE(w.app.signInAsLandlord());
  ASSERT_TRUE(w.openCatalogue());
  auto* page = w.page();
  ASSERT_NE(page, nullptr);
  bool emptyShown = false;  // a replaced empty state may wait for its deferred deletion
  for (auto* empty : page->findChildren<PropertyEmptyState*>()) emptyShown |= empty->isVisibleTo(page);
  EXPECT_TRUE(emptyShown);
  EXPECT_EQ(page->levelPage(0), nullptr);

  // Add at the root: the chooser's bulk option opens the form for a building with an optional site.
  PropertyCreateForm* form = openBulkForm(w);
  ASSERT_NE(form, nullptr);
  QPointer<PropertyCreateForm> guard(form);
  w.app.waitFor([] { return false; }, 200);
  ASSERT_TRUE(guard) << "form gone at once";
  EXPECT_EQ(form->model().level(), PropertyType::site);
  form->buildingNameField()->setText("   ");
  form->create();
  EXPECT_FALSE(form->isBusy());
  EXPECT_TRUE(form->nameError()->isVisibleTo(form));
  ASSERT_TRUE(guard) << "form gone after create";
  w.app.waitFor([] { return false; }, 50);  // let anything sent reach the store
  ASSERT_TRUE(guard) << "form gone after wait";
  EXPECT_TRUE(w.app.registry().get<DataRepository>()->get<Property>().value().empty());

  ASSERT_NE(form->siteNameField(), nullptr);
  QTest::keyClicks(form->siteNameField(), "Sunrise");
  QTest::keyClicks(form->buildingNameField(), "Block A");
  form->model().setFloors(2);
  form->model().setBasements(1);
  form->model().setEqual(false);
  form->model().setRowCount(0, 1);  // the basement
  form->model().setRowCount(1, 2);  // ground floor
  form->model().setRowCount(2, 3);  // 1st floor
  form->refresh();
  const auto rows = form->model().rows();
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1].floorName, "Ground Floor");
  EXPECT_EQ(rows[2].floorName, "1st Floor");
  form->create();
  form->create();  // the second press while busy sends nothing more
  EXPECT_TRUE(form->isBusy());
  ASSERT_TRUE(w.app.waitFor([] { return ModalRoute::topmost() == nullptr; }));
  EXPECT_TRUE(w.app.waitFor([] { return CatalogueWorld::toastIs("Property created"); }));
  ASSERT_TRUE(w.app.waitFor([&] { return w.levelShows(0, "Sunrise"); }));
  // site, building, basement, two floors, six rooms: once, not twice.
  EXPECT_EQ(w.app.registry().get<DataRepository>()->get<Property>().value().size(), 11u);

  // Down the levels; the bar follows the trail.
  ASSERT_TRUE(w.open(0, "Sunrise"));
  EXPECT_EQ(w.levelNames(1), std::vector<std::string>{"Block A"});
  EXPECT_EQ(page->titleText().toStdString(), "Building");
  ASSERT_TRUE(w.open(1, "Block A"));
  EXPECT_EQ(w.levelNames(2), (std::vector<std::string>{"Basement 1", "Ground Floor", "1st Floor"}));
  ASSERT_TRUE(w.open(2, "Ground Floor"));
  EXPECT_EQ(w.levelNames(3).size(), 2u);
  EXPECT_EQ(w.trailLabels(), (std::vector<std::string>{"Home", "Sunrise", "Block A", "Ground Floor"}));
  EXPECT_EQ(page->levelPage(3)->inputs().key.left(8), "level-3-");
  EXPECT_EQ(page->titleText().toStdString(), "Room");

  // A room is a leaf: it opens the per-unit tab view, and the catalogue reloads after it closes.
  ASSERT_TRUE(page->levelPage(3)->open(w.levelNames(3).front()));
  ASSERT_TRUE(w.app.waitFor([&] { return w.app.path() == "/tabview"; }));
  EXPECT_FALSE(page->isOnTop());
  w.app.pop();
  ASSERT_TRUE(w.app.waitFor([&] { return w.app.path() == "/home" && page->isOnTop(); }));
  EXPECT_EQ(w.trailLabels().size(), 4u);

  // Home: the trail is cut to its root once the 400 ms move has ended; a tap meanwhile is ignored.
  page->breadcrumbBar()->bar()->tap(0);
  EXPECT_TRUE(page->isNavigating());
  page->navigateToLevel(1);
  test::settleAnimations(page);
  ASSERT_TRUE(w.app.waitFor([&] { return w.trailLabels().size() == 1 && !page->isNavigating(); }));
  EXPECT_EQ(page->currentLevel(), 0);
  EXPECT_EQ(page->levelPage(0)->inputs().key.toStdString(), "level-0-null");

  // A swipe back from the floors to the buildings cuts the trail to two crumbs.
  ASSERT_TRUE(w.open(0, "Sunrise"));
  ASSERT_TRUE(w.open(1, "Block A"));
  page->pager()->simulateDrag(page->pager()->width() * 0.8, 0, 300);
  test::settleAnimations(page);
  ASSERT_TRUE(w.app.waitFor([&] { return w.trailLabels().size() == 2; }));
  EXPECT_EQ(w.trailLabels().back(), "Sunrise");

  // Backup: "syncing" while it runs, then the sync's result; the stand-in holds the rows.
  std::vector<std::string> syncStates;
  auto syncWatch = w.app.providers().get<SyncBloc>()->listen([&](const SyncState& s) {
    if (std::holds_alternative<SyncInProgress>(s)) syncStates.push_back("progress:" + CatalogueWorld::toastTitle());
    if (std::holds_alternative<SyncSucceeded>(s)) syncStates.push_back("succeeded");
    if (const auto* f = std::get_if<SyncFailed>(&s)) syncStates.push_back("failed:" + f->message);
  });
  ASSERT_FALSE(page->isRefreshing());
  ASSERT_TRUE(w.answer("Backup", true));
  ASSERT_TRUE(w.app.waitFor([&] { return syncStates.size() >= 2 && !page->isRefreshing(); }, 10000));
  EXPECT_EQ(syncStates, (std::vector<std::string>{"progress:" + translate("syncing").toStdString(), "succeeded"}));
  // The result replaces the loading toast (a background sync may still be running a moment longer).
  EXPECT_TRUE(w.app.waitFor([] { return CatalogueWorld::toastTitle() != translate("syncing").toStdString(); }, 10000));
  EXPECT_EQ(w.stored("properties"), 11);

  // Fetch: declining sends nothing; confirming reloads from the backend and says so.
  int remoteLoads = 0;
  auto propertyWatch = w.app.providers().get<PropertyBloc>()->listen([&](const PropertyState& s) {
    if (const auto* l = std::get_if<PropertyLoading>(&s); l && l->remoteRefresh) ++remoteLoads;
  });
  ASSERT_TRUE(w.answer("Fetch", false));
  w.app.waitFor([] { return false; }, 50);
  EXPECT_EQ(remoteLoads, 0);
  EXPECT_FALSE(page->awaitingRemote());
  ASSERT_TRUE(w.answer("Fetch", true));
  EXPECT_TRUE(w.app.waitFor([] { return CatalogueWorld::toastIs("Properties Loaded"); }, 10000));
  EXPECT_EQ(remoteLoads, 1);
  EXPECT_TRUE(w.levelShows(0, "Sunrise"));
  EXPECT_FALSE(page->awaitingRemote());
}

TEST(CatalogueApp, StandInFaultsKeepTheListAndEndTheBusyState) {
  CatalogueWorld w;
  ASSERT_TRUE(w.app.start());
  w.app.passSplash();
  ASSERT_TRUE(w.app.signInAsLandlord());
  ASSERT_TRUE(w.openCatalogue());
  PropertyCreateForm* form = openBulkForm(w);
  ASSERT_NE(form, nullptr);
  QTest::keyClicks(form->buildingNameField(), "Tower");
  form->create();
  ASSERT_TRUE(w.app.waitFor([&] { return w.levelShows(0, "Tower"); }));
  auto* page = w.page();

  // A failing backup: the error is shown and the busy state ends.
  w.app.backend().failNext("/rest/v1/", local::FaultRule::Action::respond, -1, 500,
                            R"({"code":"XX000","message":"boom","details":null,"hint":null})");
  std::vector<std::string> syncStates;
  auto syncWatch = w.app.providers().get<SyncBloc>()->listen([&](const SyncState& s) {
    if (std::holds_alternative<SyncSucceeded>(s)) syncStates.push_back("succeeded");
    if (std::holds_alternative<SyncFailed>(s)) syncStates.push_back("failed");
  });
  ASSERT_TRUE(w.answer("Backup", true));
  ASSERT_TRUE(w.app.waitFor([&] { return !syncStates.empty() && !page->isRefreshing(); }, 10000));
  EXPECT_EQ(syncStates, std::vector<std::string>{"failed"});
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->kind(), ToastKind::error) << CatalogueWorld::toastTitle();

  // A failing remote fetch: an error toast, the list kept.
  ASSERT_TRUE(w.answer("Fetch", true));
  ASSERT_TRUE(w.app.waitFor([&] { return activeToast() && activeToast()->kind() == ToastKind::error && !page->isRefreshing(); }, 25000));
  EXPECT_TRUE(w.levelShows(0, "Tower"));
  w.app.backend().backend().clearFaults();

  // An empty remote answer while nodes are shown (nothing reached the stand-in): the list stays and the
  // local reload that follows is applied.
  w.app.backend().backend().clearFaults();
  ASSERT_EQ(w.stored("properties"), 0);
  ASSERT_TRUE(w.answer("Fetch", true));
  ASSERT_TRUE(w.app.waitFor([&] { return !page->isRefreshing() && !page->awaitingRemote(); }, 10000));
  EXPECT_TRUE(w.levelShows(0, "Tower"));
}

TEST(CatalogueApp, ConfirmedFetchSendsTheFourRequestsInOrder) {
  CatalogueWorld w;
  ASSERT_TRUE(w.app.start());
  w.app.passSplash();
  ASSERT_TRUE(w.app.signInAsLandlord());
  std::vector<std::string> sent;
  CatalogueDeps deps;
  deps.session = w.app.providers().userSession();
  deps.breadcrumbs = std::make_shared<BreadcrumbHolder>();
  deps.filters = std::make_shared<CatalogueFilterHolder>();
  deps.timings = {0ms, 0ms, 300ms, 400ms};
  auto bloc = w.app.providers().get<PropertyBloc>();
  bool fetching = false;
  deps.propertyBloc = [&] {
    if (fetching) sent.push_back("FetchProperties");
    return bloc;
  };
  deps.neighbours.clearTotalCounts = [&] { sent.push_back("ClearTotalCountsCache"); };
  deps.neighbours.requestTeamGrants = [&] { sent.push_back("TeamAccessGrantsRequested"); };
  deps.neighbours.fetchLeases = [&](bool sync) {
    if (fetching) sent.push_back(sync ? "GetLeasesEvent(sync)" : "GetLeasesEvent");
  };
  PropertyCataloguePage page(deps);
  page.resize(800, 600);
  page.show();
  ASSERT_TRUE(w.app.waitFor([&] { return page.hasLoaded(); }));

  fetching = true;
  auto* actions = page.appBarActions();
  ASSERT_TRUE(actions->trigger("Fetch"));
  ASSERT_TRUE(w.app.waitFor([] { return CatalogueWorld::dialog() != nullptr; }));
  QTest::mouseClick(CatalogueWorld::dialog()->cancelButton(), Qt::LeftButton);
  test::drainEvents();
  EXPECT_TRUE(sent.empty());
  ASSERT_TRUE(page.appBarActions()->trigger("Fetch"));
  ASSERT_TRUE(w.app.waitFor([] { return CatalogueWorld::dialog() != nullptr; }));
  QTest::mouseClick(CatalogueWorld::dialog()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(w.app.waitFor([&] { return sent.size() >= 4; }));
  fetching = false;
  EXPECT_EQ(sent, (std::vector<std::string>{"ClearTotalCountsCache", "TeamAccessGrantsRequested", "FetchProperties",
                                            "GetLeasesEvent(sync)"}));
}

TEST(CatalogueApp, PullingDownAtTheTopAsksToFetch) {
  CatalogueWorld w;
  ASSERT_TRUE(w.app.start());
  w.app.passSplash();
  ASSERT_TRUE(w.app.signInAsLandlord());
  ASSERT_TRUE(w.openCatalogue());
  const auto wheelUp = [](QWidget* target, int notches) {
    for (int i = 0; i < notches; ++i) {
      const QPointF at(target->width() / 2.0, 10);
      QWheelEvent e(at, target->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(target, &e);
    }
  };
  const auto closeDialog = [&] {
    QTest::mouseClick(CatalogueWorld::dialog()->cancelButton(), Qt::LeftButton);
    return w.app.waitFor([] { return ModalRoute::topmost() == nullptr; });
  };
  // A wheel the list does not take (at its top) goes on to the widgets around it; a test's own events do
  // not travel on, so they are sent where the real ones arrive. The root's empty state: two notches are
  // not enough, the third asks.
  ASSERT_TRUE(w.app.waitFor([&] {
    auto* e = w.page()->findChild<PropertyEmptyState*>();
    return w.page()->isVisible() && e && e->isVisible();
  }));
  QWidget* empty = w.page()->findChild<PropertyEmptyState*>()->parentWidget();
  wheelUp(empty, 2);
  test::drainEvents();
  EXPECT_EQ(CatalogueWorld::dialog(), nullptr);
  wheelUp(empty, 1);
  ASSERT_TRUE(w.app.waitFor([] { return CatalogueWorld::dialog() != nullptr; }));
  ASSERT_TRUE(closeDialog());

  // A level: the wheel over its list at the top, and a drag down from the top.
  PropertyCreateForm* form = openBulkForm(w);
  ASSERT_NE(form, nullptr);
  QTest::keyClicks(form->buildingNameField(), "Tower");
  form->create();
  ASSERT_TRUE(w.app.waitFor([&] { return w.levelShows(0, "Tower") && ModalRoute::topmost() == nullptr; }));
  ASSERT_TRUE(w.app.waitFor([&] { return !w.page()->isRefreshing(); }));
  dismissActiveToast();
  ASSERT_EQ(w.page()->levelPage(0)->grid()->verticalScrollBar()->value(), 0);
  wheelUp(w.page()->pager(), 3);
  ASSERT_TRUE(w.app.waitFor([] { return CatalogueWorld::dialog() != nullptr; }));
  ASSERT_TRUE(closeDialog());
  auto* pager = w.page()->pager();
  QTest::mousePress(pager, Qt::LeftButton, {}, QPoint(pager->width() / 2, 20));
  QTest::mouseRelease(pager, Qt::LeftButton, {}, QPoint(pager->width() / 2, 20 + PullToRefresh::kPullDistance + 20));
  ASSERT_TRUE(w.app.waitFor([] { return CatalogueWorld::dialog() != nullptr; }));
  ASSERT_TRUE(closeDialog());
}

// A landlord's first showing on a new device: the stand-in's portfolio arrives without a press; with a local
// property of theirs nothing is sent; offline, the empty state and one error, not repeated on a later showing.
TEST(CatalogueApp, ALandlordsFirstShowingOnANewDeviceReceivesOnce) {
  enum class Device { fresh, offline, holdsAProperty };
  struct Case {
    const char* what;
    Device device;
  };
  for (const Case c : {Case{"fresh", Device::fresh}, Case{"offline", Device::offline},
                       Case{"holding a property", Device::holdsAProperty}}) {
    CatalogueWorld w;
    const std::string owner = w.app.landlord().userId;
    for (const auto& [id, name] : {std::pair{"6b000000-0000-4000-8000-000000000001", "Sunrise"},
                                   std::pair{"6b000000-0000-4000-8000-000000000002", "Lakeside"}})
      w.app.backend().backend().adminInsert("properties", Json{{"property_id", id},
                                                                {"user_id", owner},
                                                                {"property_name", name},
                                                                {"property_type", "site"},
                                                                {"parent_id", nullptr},
                                                                {"updated_at", "2026-01-01T00:00:00.000000Z"},
                                                                {"created_by", owner}});
    ASSERT_TRUE(w.app.start()) << c.what;
    w.app.passSplash();
    test::ShownToasts toasts;
    ASSERT_TRUE(w.app.signInAsLandlord()) << c.what;
    int remoteLoads = 0;
    auto watch = w.app.providers().get<PropertyBloc>()->listen([&](const PropertyState& s) {
      if (const auto* l = std::get_if<PropertyLoading>(&s); l && l->remoteRefresh) ++remoteLoads;
    });
    if (c.device == Device::holdsAProperty) {
      Property local;
      local.propertyId = "6b000000-0000-4000-8000-00000000000a";
      local.userId = owner;
      local.propertyName = "Hilltop";
      local.propertyType = PropertyType::site;
      ASSERT_TRUE(w.app.registry().get<DataRepository>()->upsertLocalOnly(local).ok());
    }
    if (c.device == Device::offline) w.app.backend().failNext("/rest/v1/properties", local::FaultRule::Action::drop, -1);
    ASSERT_TRUE(w.openCatalogue()) << c.what;
    switch (c.device) {
      case Device::fresh:
        EXPECT_EQ(w.levelNames(0), (std::vector<std::string>{"Lakeside", "Sunrise"})) << c.what;
        EXPECT_TRUE(w.app.waitFor([&] { return toasts.contains(translate("propertiesLoaded")); })) << c.what;
        break;
      case Device::holdsAProperty:
        EXPECT_EQ(w.levelNames(0), std::vector<std::string>{"Hilltop"}) << c.what;
        break;
      case Device::offline: {
        EXPECT_TRUE(w.page()->allProperties().empty()) << c.what;
        bool emptyShown = false;  // a replaced empty state may wait for its deferred deletion
        for (auto* empty : w.page()->findChildren<PropertyEmptyState*>()) emptyShown |= empty->isVisibleTo(w.page());
        EXPECT_TRUE(emptyShown) << c.what;
        break;
      }
    }
    NavigationService::instance().goToTab(0);
    ASSERT_TRUE(w.openCatalogue()) << c.what;
    test::drainEvents();
    EXPECT_EQ(remoteLoads, c.device == Device::holdsAProperty ? 0 : 1) << c.what;
    int errors = 0;
    for (const auto& [kind, title] : toasts.shown) errors += kind == ToastKind::error;
    EXPECT_EQ(errors, c.device == Device::offline ? 1 : 0) << c.what;
    w.app.backend().backend().clearFaults();
  }
}

// A counter press redraws the rows under the pointer: the focus stays on the counter, so the next key does
// not replace the site name, the sheet stays scrolled where it was, and the Create row stays in view.
TEST(CatalogueApp, CounterPressesKeepTheFocusTheNamesAndTheCreateButtonInView) {
  CatalogueWorld w;
  PropertyCreateForm* form = openNarrowBulkForm(w);
  ASSERT_NE(form, nullptr);
  QTest::keyClicks(form->siteNameField(), "Sunrise");
  QTest::keyClicks(form->buildingNameField(), "Block A");
  QScrollArea* scroll = sheetScrollOf(form);
  ASSERT_NE(scroll, nullptr);
  const auto press = [&](const QString& counter, const char* button) {
    QWidget* box = nullptr;
    for (auto* candidate : form->findChildren<QWidget*>("counter_" + counter)) {
      if (candidate->isVisible()) box = candidate;  // the rows the last press left behind wait for deletion
    }
    EXPECT_NE(box, nullptr) << counter.toStdString();
    if (!box) return;
    CraftedButton* target = nullptr;
    for (auto* b : box->findChildren<CraftedButton*>(button))
      if (!b->testAttribute(Qt::WA_WState_ExplicitShowHide) || b->isVisible()) target = b;
    ASSERT_NE(target, nullptr);
    scroll->ensureWidgetVisible(target);
    const int scrolled = scroll->verticalScrollBar()->value();
    QTest::mouseClick(target, Qt::LeftButton);
    test::drainEvents();
    EXPECT_EQ(scroll->verticalScrollBar()->value(), scrolled) << counter.toStdString();
    QWidget* focus = QApplication::focusWidget();
    EXPECT_NE(focus, form->siteNameField());
    EXPECT_NE(focus, form->buildingNameField());
    if (focus) QTest::keyClicks(focus, "x");
    test::drainEvents();
  };
  for (const char* counter : {"floors", "basements", "roomsPerFloor"}) {
    press(counter, "increase");
    press(counter, "increase");
    press(counter, "decrease");
  }
  EXPECT_EQ(form->siteNameField()->text(), "Sunrise");
  EXPECT_EQ(form->buildingNameField()->text(), "Block A");
  EXPECT_EQ(form->model().counts().floors, 2);
  EXPECT_EQ(form->model().counts().basements, 1);
  EXPECT_EQ(form->model().counts().roomsPerFloor, 2);
  // The button row is outside the scrolling part and wholly inside the window.
  CraftedButton* create = form->createButton();
  ASSERT_TRUE(create->isVisible());
  EXPECT_FALSE(scroll->isAncestorOf(create));
  const QRect onWindow(create->mapTo(create->window(), QPoint(0, 0)), create->size());
  EXPECT_TRUE(create->window()->rect().contains(onWindow)) << onWindow.y() << " " << create->window()->height();

  // The sheet as it stands in the window, narrow and wide, in every look.
  for (const QSize size : {QSize(420, 640), QSize(1100, 720)}) {
    w.app.root().resize(size);
    for (const auto& [light, locale] : std::vector<std::pair<bool, AppLocale>>{
             {true, AppLocale::en}, {false, AppLocale::en}, {true, AppLocale::am}, {false, AppLocale::am}}) {
      test::runTask(LocaleController::instance().switchLocale(locale));
      applyTheme(*qApp, light);
      test::drainEvents();
      test::settleAnimations(&w.app.root());
      const QString name = QString("bulk-form-sheet-%1-%2-%3")
                               .arg(size.width() < 600 ? "narrow" : "wide", light ? "light" : "dark",
                                    locale == AppLocale::en ? "en" : "am");
      test::renderToPng(&w.app.root(), name, pageBackgroundColor(), 1.0);
      const QRect foot(create->mapTo(create->window(), QPoint(0, 0)), create->size());
      EXPECT_TRUE(create->window()->rect().contains(foot)) << name.toStdString();
    }
  }
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
  closeTopRoute(form);
  ASSERT_TRUE(w.app.waitFor([] { return ModalRoute::topmost() == nullptr; }));
}

// The rooms-per-floor knob and its count are one value whatever moves the knob, and the wheel over a knob
// without the focus scrolls the sheet.
TEST(CatalogueApp, TheRoomsSliderAndItsCountAreOneValueAndTheWheelScrollsTheSheetUntilTheKnobHasTheFocus) {
  CatalogueWorld w;
  PropertyCreateForm* form = openNarrowBulkForm(w);
  ASSERT_NE(form, nullptr);
  QScrollArea* scroll = sheetScrollOf(form);
  ASSERT_NE(scroll, nullptr);
  // The counter the last rebuild left on screen (the replaced one waits for its deletion).
  const auto counter = [&]() -> QWidget* {
    for (auto* box : form->findChildren<QWidget*>("counter_roomsPerFloor"))
      if (box->isVisible()) return box;
    return nullptr;
  };
  const auto slider = [&] { return counter() ? counter()->findChild<CountSlider*>("slider") : nullptr; };
  const auto caption = [&] { return counter() ? counter()->findChild<TextView*>("caption")->text() : QString(); };
  const auto shownCount = [&] { return caption().section(": ", 1).toInt(); };
  // Answers whether the knob took the turn; one it leaves goes on to the sheet's scroll area (for a turn of the
  // window system's: Qt hands on only those, so the test sends the leftover itself).
  const auto wheel = [&](QWidget* target, int steps) {
    const QPoint at = target->rect().center();
    QWheelEvent event(at, target->mapToGlobal(at), {}, QPoint(0, 120 * steps), Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
    if (!event.isAccepted()) {
      const QPoint onViewport = target->mapTo(scroll->viewport(), at);
      QWheelEvent onward(onViewport, target->mapToGlobal(at), {}, QPoint(0, 120 * steps), Qt::NoButton, {}, Qt::NoScrollPhase, false);
      QApplication::sendEvent(scroll->viewport(), &onward);
    }
    test::drainEvents();
    return event.isAccepted();
  };
  QApplication::setActiveWindow(form->window());  // the focus below is the knob's own
  ASSERT_NE(slider(), nullptr);
  scroll->ensureWidgetVisible(slider());
  test::drainEvents();

  // Not focused: the wheel scrolls the sheet and the count stays.
  const int before = form->model().counts().roomsPerFloor;
  QScrollBar* bar = scroll->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the sheet must scroll at this size";
  const int scrolled = bar->value();
  EXPECT_FALSE(wheel(slider(), bar->value() == bar->maximum() ? 1 : -1));
  EXPECT_NE(bar->value(), scrolled);
  EXPECT_EQ(form->model().counts().roomsPerFloor, before);
  EXPECT_EQ(slider()->value(), before);
  scroll->ensureWidgetVisible(slider());
  test::drainEvents();

  struct Case {
    const char* what;
    std::function<void(CountSlider*)> move;
    std::function<int(int was, CountSlider*)> expected;
  };
  const auto by = [](int step) { return [step](int was, CountSlider*) { return was + step; }; };
  const Case cases[] = {
      {"wheel with the focus", [&](CountSlider* s) { EXPECT_TRUE(wheel(s, 1)); }, by(1)},
      {"two notches", [&](CountSlider* s) { EXPECT_TRUE(wheel(s, 2)); }, by(2)},
      {"a notch back", [&](CountSlider* s) { EXPECT_TRUE(wheel(s, -1)); }, by(-1)},
      {"right arrow", [](CountSlider* s) { QTest::keyClick(s, Qt::Key_Right); }, by(1)},
      {"left arrow", [](CountSlider* s) { QTest::keyClick(s, Qt::Key_Left); }, by(-1)},
      {"end key", [](CountSlider* s) { QTest::keyClick(s, Qt::Key_End); }, [](int, CountSlider* s) { return s->maximum(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(slider(), nullptr);
    slider()->setFocus(Qt::OtherFocusReason);
    const int was = slider()->value();
    ASSERT_LT(was + 2, slider()->maximum()) << "room for the steps";
    c.move(slider());
    test::drainEvents();
    ASSERT_NE(slider(), nullptr);
    EXPECT_EQ(slider()->value(), c.expected(was, slider()));
    EXPECT_TRUE(slider()->hasFocus()) << "the rebuilt counter keeps the focus";
    EXPECT_EQ(form->model().counts().roomsPerFloor, slider()->value());
    EXPECT_EQ(shownCount(), slider()->value());
  }

  // A drag: the caption and the saved count follow each step while the knob is held, and stay once let go.
  CountSlider* held = slider();
  QStyleOptionSlider option;
  option.initFrom(held);
  option.minimum = held->minimum();
  option.maximum = held->maximum();
  option.sliderPosition = held->value();
  option.orientation = Qt::Horizontal;
  held->setValue(held->minimum());
  test::drainEvents();
  held = slider();
  option.sliderPosition = held->value();
  const QRect handle = held->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, held);
  QTest::mousePress(held, Qt::LeftButton, {}, handle.center());
  QTest::mouseMove(held, QPoint(held->width() / 2, handle.center().y()));
  ASSERT_TRUE(held->isSliderDown());
  const int dragged = held->value();
  EXPECT_GT(dragged, held->minimum());
  EXPECT_EQ(form->model().counts().roomsPerFloor, dragged);
  EXPECT_EQ(shownCount(), dragged);
  QTest::mouseRelease(held, Qt::LeftButton, {}, QPoint(held->width() / 2, handle.center().y()));
  test::drainEvents();
  EXPECT_EQ(form->model().counts().roomsPerFloor, dragged);
  EXPECT_EQ(slider()->value(), dragged);
  EXPECT_EQ(shownCount(), dragged);
  // The click gave the knob the focus: one notch is one count.
  EXPECT_TRUE(wheel(slider(), 1));
  EXPECT_EQ(slider()->value(), dragged + 1);
  EXPECT_EQ(form->model().counts().roomsPerFloor, dragged + 1);
  closeTopRoute(form);
  ASSERT_TRUE(w.app.waitFor([] { return ModalRoute::topmost() == nullptr; }));
}

#include <gtest/gtest.h>

#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/home/HomeBottomBar.h"
#include "app/home/HomeShell.h"
#include "app/root/RootApp.h"
#include "app/home/NavigationRailPanel.h"
#include "app/router/AppRouter.h"
#include "core/foundation/Json.h"
#include "core/ui/buttons/CraftedButton.h"
#include "features/ads/presentation/BannerAdSlot.h"
#include "core/ui/navigation/HomeTabVisibility.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalOpenStream.h"
#include "core/ui/routes/ModalRoute.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"
#include "tools/local_backend/LocalBackend.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;

namespace {

class TabProbe : public QWidget {
 public:
  explicit TabProbe(HomeTabArgs args) : args(std::move(args)) {}
  HomeTabArgs args;
};

// The shell with four probe tabs, a gate on the properties tab, and every seam recorded.
struct ShellWorld {
  int gateShown = 0;
  std::vector<std::string> sent;
  bool propertiesLoaded = true;
  std::function<void()> settleProperties;
  std::optional<PropertyAddSeam::TrailEnd> trailEnd = PropertyAddSeam::TrailEnd{"/home", {}};
  std::vector<std::pair<std::optional<std::string>, PropertyType>> chooserCalls;
  std::function<void()> trailChanged;
  test::AppHarness app;

  explicit ShellWorld(QSize size = {1000, 720}) : app(options(size)) {
    EXPECT_TRUE(app.start());
    // Over the features' own tabs, which are registered after the test's.
    for (HomeTab tab : {HomeTab::dashboard, HomeTab::reminders, HomeTab::settings})
      app.root().pages().registerHomeTab(tab, [](const HomeTabArgs& a) { return new TabProbe(a); });
    app.passSplash();
    EXPECT_TRUE(app.signInAsLandlord());
  }

  test::AppHarness::Options options(QSize size) {
    test::AppHarness::Options o;
    o.windowSize = size;
    o.pages = [this](PageRegistry& pages) {
      for (HomeTab tab : {HomeTab::dashboard, HomeTab::reminders, HomeTab::settings})
        pages.registerHomeTab(tab, [](const HomeTabArgs& a) { return new TabProbe(a); });
      pages.registerHomeTab(HomeTab::properties, [this](const HomeTabArgs& a) {
        auto* probe = new TabProbe(a);
        new TabVisibilityGate(1, new QWidget, [this] { ++gateShown; }, probe);
        return probe;
      });
      pages.registerPage("/help-support", [](RouteArgs&) { return new QWidget; });
      auto& refresh = pages.shell().dashboardRefresh;
      refresh.propertiesLoaded = [this] { return propertiesLoaded; };
      refresh.fetchProperties = [this] { sent.push_back("FetchProperties"); };
      refresh.onPropertiesSettled = [this](std::function<void()> done) {
        settleProperties = done;
        return Subscription([this] { settleProperties = nullptr; });
      };
      refresh.setReload(DashboardRefreshSeam::Reload::totalCounts, [this] { sent.push_back("LoadTotalCounts"); });
      refresh.setReload(DashboardRefreshSeam::Reload::ledger, [this] { sent.push_back("FetchLedgerEvent"); });
      refresh.setReload(DashboardRefreshSeam::Reload::leases, [this] { sent.push_back("GetLeasesEvent"); });
      auto& add = pages.shell().propertyAdd;
      add.trailEnd = [this] { return trailEnd; };
      add.onTrailChanged = [this](std::function<void()> changed) {
        trailChanged = std::move(changed);
        return Subscription([this] { trailChanged = nullptr; });
      };
      add.chooser = [this](std::optional<std::string> parent, PropertyType type) {
        chooserCalls.emplace_back(parent, type);
        return new QWidget;
      };
      add.typeColor = [](PropertyType t) { return t == PropertyType::building ? QColor(0x5D4037) : QColor(0x303F9F); };
    };
    return o;
  }
  HomeShell* shell() { return app.page<HomeShell>(); }
  void frame() { test::drainEvents(); }
};

}  // namespace

TEST(HomeShell, NarrowBelow600WithTheBarAndAddButtonWideFrom600WithTheRail) {
  ShellWorld w({599, 720});
  HomeShell* shell = w.shell();
  ASSERT_NE(shell, nullptr);
  EXPECT_TRUE(shell->narrow());
  EXPECT_TRUE(shell->bar()->isVisible());
  EXPECT_FALSE(shell->rail()->isVisible());
  EXPECT_EQ(shell->bar()->configuration().itemCount(), 4);
  EXPECT_FALSE(shell->addButtonShown());
  // Bar item 2 is reminders while the add slot is hidden.
  QTest::mouseClick(shell->bar(), Qt::LeftButton, {}, shell->bar()->itemRect(2).center());
  w.frame();
  EXPECT_EQ(shell->currentPage(), 3);
  EXPECT_EQ(HomeTabVisibility::instance().index(), 3);

  shell->selectPage(1);
  w.frame();
  EXPECT_EQ(shell->bar()->configuration().itemCount(), 5);
  EXPECT_TRUE(shell->addButtonShown());
  // A sheet over the shell hides the add button.
  modalOpenStream().publish(true);
  w.frame();
  EXPECT_FALSE(shell->addButtonShown());
  modalOpenStream().publish(false);
  w.frame();
  EXPECT_TRUE(shell->addButtonShown());
  // The centre item opens the add sheet at the root for a site.
  QTest::mouseClick(shell->bar(), Qt::LeftButton, {}, shell->bar()->itemRect(2).center());
  w.frame();
  ASSERT_EQ(w.chooserCalls.size(), 1u);
  EXPECT_EQ(w.chooserCalls[0].first, std::nullopt);
  EXPECT_EQ(w.chooserCalls[0].second, PropertyType::site);
  ASSERT_NE(ModalRoute::topmost(), nullptr);
  closeTopRoute(shell);
  w.frame();
  EXPECT_EQ(shell->currentPage(), 1);  // the add slot never becomes the page

  w.app.resize({600, 720});
  EXPECT_FALSE(shell->narrow());
  EXPECT_TRUE(shell->rail()->isVisible());
  EXPECT_FALSE(shell->bar()->isVisible());
  EXPECT_EQ(shell->rail()->selectedIndex(), 1);
  QTest::mouseClick(shell->rail(), Qt::LeftButton, {}, shell->rail()->itemRect(3).center());
  w.frame();
  EXPECT_EQ(shell->currentPage(), 4);
  // The pages were built once and kept across the layout change.
  EXPECT_NE(dynamic_cast<TabProbe*>(shell->page(4)), nullptr);
}

TEST(HomeShell, AJumpToTheAddSlotLandsInTheDirectionOfTravel) {
  ShellWorld w;
  HomeShell* shell = w.shell();
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(NavigationService::instance().bottomNavController(), &shell->controller());
  struct Case {
    int from, expected;
  };
  for (const Case c : {Case{0, 3}, Case{1, 3}, Case{3, 1}, Case{4, 1}}) {
    shell->selectPage(c.from);
    w.frame();
    shell->controller().jumpTo(2);
    w.frame();
    EXPECT_EQ(shell->currentPage(), c.expected) << "from " << c.from;
    EXPECT_EQ(HomeTabVisibility::instance().index(), c.expected) << "from " << c.from;
  }
  shell->selectPage(0);
  w.frame();
  EXPECT_FALSE(NavigationService::instance().goToTab(4));  // settings cannot be switched to
  EXPECT_FALSE(NavigationService::instance().goToTab(0));  // already there
  EXPECT_TRUE(NavigationService::instance().goToTab(1));
  w.frame();
  EXPECT_EQ(shell->currentPage(), 1);

  // Started on the add slot: the properties tab after the first frame.
  w.app.go("/home", ExtraMap{{"initialTabIndex", 2}});
  w.frame();
  ASSERT_NE(w.shell(), nullptr);
  EXPECT_EQ(w.shell()->currentPage(), 1);
  // "/bottomNav" hands its tab and parameters to the tabs unchanged.
  w.app.go("/bottomNav", ExtraMap{{"initialIndex", 3},
                                  {"screenParams", ExtraMap{{"reminders", ExtraMap{{"initialViewType",
                                                                                    ReminderViewType::overdue}}}}}});
  ASSERT_NE(w.shell(), nullptr);
  auto* reminders = dynamic_cast<TabProbe*>(w.shell()->page(3));
  ASSERT_NE(reminders, nullptr);
  EXPECT_TRUE(reminders->args.selected);
  EXPECT_EQ(std::any_cast<ReminderViewType>(reminders->args.paramsFor("reminders").at("initialViewType")),
            ReminderViewType::overdue);
}

TEST(HomeShell, NarrowTabsSlideOverTheAddSlotMirroredRightToLeftAndWideTabsChangeAtOnce) {
  ShellWorld w({420, 720});
  HomeShell* shell = w.shell();
  ASSERT_NE(shell, nullptr);
  struct Case {
    int from, to;
    bool rightToLeft;
    int enteringSide;  // where the new page comes from: 1 the right edge, -1 the left
  };
  for (const Case c : {Case{0, 3, false, 1}, Case{1, 3, false, 1}, Case{3, 1, false, -1}, Case{0, 1, true, -1},
                       Case{4, 3, true, 1}}) {
    shell->setLayoutDirection(c.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    shell->selectPage(c.from);
    shell->settleTabSlide();
    w.frame();
    shell->selectPage(c.to);
    ASSERT_EQ(shell->slidingFrom(), c.from) << c.from << "->" << c.to;
    QWidget* leaving = shell->page(c.from);
    QWidget* entering = shell->page(c.to);
    shell->tabSlide()->setCurrentTime(100);
    EXPECT_TRUE(leaving->isVisible());
    EXPECT_TRUE(entering->isVisible());
    EXPECT_FALSE(shell->page(2)->isVisible()) << "the add slot is never shown";
    const int w2 = entering->width();
    EXPECT_GT(entering->x() * c.enteringSide, 0);
    EXPECT_LT(entering->x() * c.enteringSide, w2);
    EXPECT_NEAR(entering->x() - leaving->x(), c.enteringSide * w2, 1) << "the pages move together";
    if (c.from == 0 && c.to == 3)
      shell->grab().save(test::renderFolder() + "/home_tab_slide_midway.png");
    shell->tabSlide()->setCurrentTime(shell->tabSlide()->duration());
    w.frame();
    EXPECT_EQ(shell->slidingFrom(), -1);
    EXPECT_FALSE(leaving->isVisible());
    EXPECT_EQ(entering->pos(), QPoint(0, 0));
  }
  shell->setLayoutDirection(Qt::LeftToRight);

  // Nothing is left over the page: a click lands on it.
  QWidget* settled = shell->page(3);
  EXPECT_EQ(shell->window()->childAt(settled->mapTo(shell->window(), QPoint(100, 100))), settled);

  w.app.resize({1000, 720});
  w.frame();
  shell->selectPage(0);
  EXPECT_EQ(shell->slidingFrom(), -1);
  EXPECT_FALSE(shell->page(3)->isVisible());
}

TEST(HomeShell, ACoveringRouteMarksTheShellCoveredAndItsPopReloadsTheDashboardData) {
  ShellWorld w;
  ASSERT_NE(w.shell(), nullptr);
  // After the first frame the data behind the dashboard is reloaded, ledger first.
  EXPECT_EQ(w.sent, (std::vector<std::string>{"FetchLedgerEvent", "GetLeasesEvent", "LoadTotalCounts"}));
  w.sent.clear();

  w.app.push("/help-support");
  w.frame();
  EXPECT_TRUE(HomeTabVisibility::instance().covered());
  w.propertiesLoaded = false;  // properties not loaded yet: they are fetched first
  w.app.pop();
  w.frame();
  EXPECT_FALSE(HomeTabVisibility::instance().covered());
  EXPECT_EQ(w.sent, std::vector<std::string>{"FetchProperties"});
  ASSERT_TRUE(w.settleProperties);
  w.settleProperties();
  w.frame();
  EXPECT_EQ(w.sent, (std::vector<std::string>{"FetchProperties", "FetchLedgerEvent", "GetLeasesEvent",
                                              "LoadTotalCounts"}));
  EXPECT_FALSE(w.settleProperties);  // the wait ended with its answer
}

TEST(HomeShell, ThePropertiesGateShowsOnlyWhileItsTabIsVisible) {
  ShellWorld w;
  HomeShell* shell = w.shell();
  ASSERT_NE(shell, nullptr);
  EXPECT_EQ(w.gateShown, 0);
  shell->selectPage(1);
  w.frame();
  EXPECT_EQ(w.gateShown, 1);
  shell->update();
  w.frame();
  EXPECT_EQ(w.gateShown, 1);  // a redraw while visible runs nothing
  shell->selectPage(0);
  w.frame();
  shell->selectPage(1);
  w.frame();
  EXPECT_EQ(w.gateShown, 2);
  TabVisibilityGate* gate = nullptr;
  for (QWidget* child : shell->page(1)->findChildren<QWidget*>())
    if (!gate) gate = dynamic_cast<TabVisibilityGate*>(child);
  ASSERT_NE(gate, nullptr);
  EXPECT_TRUE(gate->childShown());
  w.app.push("/help-support");
  w.frame();
  EXPECT_FALSE(gate->childShown());  // covered, and its route is not the topmost
  w.app.pop();
  w.frame();
  EXPECT_TRUE(gate->childShown());
}

TEST(HomeShell, TheAddActionFollowsTheTrailsLastLevel) {
  ShellWorld w;
  HomeShell* shell = w.shell();
  ASSERT_NE(shell, nullptr);
  shell->selectPage(1);
  w.frame();
  struct Case {
    const char* type;
    bool opens;
    std::optional<PropertyType> child;
    const char* wideText;
  };
  const std::vector<Case> cases{{"site", true, PropertyType::building, "Add Building"},
                                {"building", true, PropertyType::floor, "Add Floor"},
                                {"floor", true, PropertyType::room, "Add Room"},
                                {"room", false, std::nullopt, ""}};
  for (const auto& c : cases) {
    w.trailEnd = PropertyAddSeam::TrailEnd{"/levels", {{"propertyType", c.type}, {"parentId", "p-1"}}};
    w.chooserCalls.clear();
    shell->openAddPropertySheet();
    w.frame();
    EXPECT_EQ(!w.chooserCalls.empty(), c.opens) << c.type;
    if (c.opens) {
      EXPECT_EQ(w.chooserCalls[0].first, std::optional<std::string>("p-1")) << c.type;
      EXPECT_EQ(w.chooserCalls[0].second, *c.child) << c.type;
      closeTopRoute(shell);
      w.frame();
    }
    ASSERT_TRUE(w.trailChanged);
    w.trailChanged();
    w.frame();
    EXPECT_EQ(shell->wideAddButton()->isVisible(), c.opens) << c.type;
    if (c.opens) {
      EXPECT_EQ(shell->wideAddButton()->findChild<QLabel*>()->text().toStdString(), c.wideText);
    }
  }
  w.trailEnd = PropertyAddSeam::TrailEnd{"/levels", {{"propertyType", "site"}, {"parentId", "p-1"}}};
  EXPECT_EQ(shell->addColor(), QColor(0x5D4037));  // the building colour one level below a site
  w.trailEnd = std::nullopt;
  w.chooserCalls.clear();
  shell->openAddPropertySheet();
  EXPECT_TRUE(w.chooserCalls.empty());  // an empty trail opens nothing
}

// The rail once pushed the page aside on hover, so a click aimed beside the rail landed on the rail.
TEST(NavigationRail, TheRailWidensOverThePageOnlyAfterARestAndTheClickBesideItReachesThePage) {
  ShellWorld w;
  HomeShell* shell = w.shell();
  ASSERT_NE(shell, nullptr);
  // The banner strip folds away once its (empty) list is in: measure the page after that.
  if (auto* slot = shell->findChild<BannerAdSlot*>()) {
    ASSERT_TRUE(w.app.waitFor([&] { return !slot->isLoading(); }));
  }
  test::drainEvents();
  auto* control = new QPushButton("beside", shell->page(0));
  int clicks = 0;
  QObject::connect(control, &QPushButton::clicked, [&] { ++clicks; });
  control->setGeometry(8, 200, 120, 40);
  control->show();
  NavigationRailPanel* rail = shell->rail();
  const QPoint beside = control->mapTo(shell, control->rect().center());
  const QRect pageBefore = shell->page(0)->geometry();
  const QPoint pageOrigin = shell->page(0)->mapTo(shell, QPoint(0, 0));

  // Crossing the rail: entered and left before the rest is over.
  QEnterEvent enter(QPointF(20, 200), QPointF(20, 200), rail->mapToGlobal(QPointF(20, 200)));
  QCoreApplication::sendEvent(rail, &enter);
  EXPECT_TRUE(rail->hoverRestTimer().isActive());
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(rail, &leave);
  EXPECT_FALSE(rail->hoverRestTimer().isActive());
  test::settleAnimations(rail);
  EXPECT_EQ(rail->width(), NavigationRailPanel::kCollapsed);
  QWidget* hit = shell->childAt(beside);
  ASSERT_NE(hit, nullptr);
  QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(shell, beside));
  EXPECT_EQ(clicks, 1);

  // Resting on it: the rail widens over the page, which stays where it was.
  QCoreApplication::sendEvent(rail, &enter);
  rail->hoverRestTimer().start(0);
  test::drainEvents();
  test::settleAnimations(rail);
  EXPECT_EQ(rail->width(), NavigationRailPanel::kExpanded);
  EXPECT_EQ(shell->page(0)->geometry(), pageBefore);
  EXPECT_EQ(shell->page(0)->mapTo(shell, QPoint(0, 0)), pageOrigin);

  // A page pushed over the shell folds the rail away; back on the shell, a pointer that rested on it
  // all along does not widen it again: only a movement on it does.
  shell->hide();
  EXPECT_EQ(rail->width(), NavigationRailPanel::kCollapsed);
  EXPECT_FALSE(rail->hovered());
  shell->show();
  QCoreApplication::sendEvent(rail, &enter);
  EXPECT_FALSE(rail->hoverRestTimer().isActive());
  QMouseEvent move(QEvent::MouseMove, QPointF(20, 210), rail->mapToGlobal(QPointF(20, 210)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(rail, &move);
  EXPECT_TRUE(rail->hoverRestTimer().isActive());
}

TEST(NavigationRail, TitlesShowAtOnceOnHoverAndHideAfterTheDelayUnlessHoveredAgain) {
  std::vector<int> selected;
  NavigationRailPanel rail([&](int item) { selected.push_back(item); });
  rail.resize(NavigationRailPanel::kCollapsed, 500);
  EXPECT_FALSE(rail.titlesShown());
  rail.setHovered(true);
  EXPECT_TRUE(rail.titlesShown());
  test::settleAnimations(&rail);
  EXPECT_EQ(rail.width(), NavigationRailPanel::kExpanded);
  rail.setHovered(false);
  EXPECT_TRUE(rail.titlesShown());  // kept until the hide delay has passed
  EXPECT_TRUE(rail.titleHideTimer().isActive());
  rail.setHovered(true);  // back within the delay: the hide is cancelled
  EXPECT_FALSE(rail.titleHideTimer().isActive());
  rail.onTitleHideTimer();
  EXPECT_TRUE(rail.titlesShown());
  rail.setHovered(false);
  rail.titleHideTimer().stop();
  rail.onTitleHideTimer();  // the delay passed while collapsed
  EXPECT_FALSE(rail.titlesShown());
  EXPECT_EQ(rail.titleHideTimer().intervalAsDuration(), std::chrono::milliseconds(150));
}

// The rail is one Tab stop: arrows move its ring, Space or Return opens the ringed tab.
TEST(NavigationRail, TabReachesTheRailItsArrowsMoveTheRingAndReturnOpensTheTab) {
  ShellWorld w;
  HomeShell* shell = w.shell();
  ASSERT_NE(shell, nullptr);
  QApplication::setActiveWindow(shell->window());
  NavigationRailPanel* rail = shell->rail();
  shell->selectPage(0);
  w.frame();
  // The start-up may leave the focus on the rail: the walk starts from the shell.
  shell->setFocus();
  rail->clearFocus();
  test::drainEvents();
  ASSERT_FALSE(rail->hasFocus());
  const QImage unfocused = rail->grab().toImage();
  bool reached = false;
  for (int i = 0; i < 60 && !reached; ++i) {
    QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : shell;
    QTest::keyClick(focused, Qt::Key_Tab);
    reached = QApplication::focusWidget() == rail;
  }
  ASSERT_TRUE(reached) << "Tab never reached the rail";
  EXPECT_EQ(rail->focusedItem(), rail->selectedIndex());
  // The ring is drawn on the focused item and nowhere else.
  const QImage focused = rail->grab().toImage();
  const QRect item = rail->itemRect(rail->focusedItem());
  EXPECT_NE(focused.copy(item), unfocused.copy(item));
  EXPECT_EQ(focused.copy(rail->itemRect(3)), unfocused.copy(rail->itemRect(3)));

  const struct {
    Qt::Key key;
    int item;
  } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, 2}, {Qt::Key_Up, 1}, {Qt::Key_Up, 0}, {Qt::Key_Up, 3}};
  const int start = rail->focusedItem();
  ASSERT_EQ(start, 0);
  for (const auto& step : steps) {
    QTest::keyClick(rail, step.key);
    EXPECT_EQ(rail->focusedItem(), step.item);
  }
  QTest::keyClick(rail, Qt::Key_Return);
  w.frame();
  EXPECT_EQ(rail->selectedIndex(), 3);
  QTest::keyClick(rail, Qt::Key_Down);
  QTest::keyClick(rail, Qt::Key_Space);
  w.frame();
  EXPECT_EQ(rail->selectedIndex(), 0);
}

// This desktop has no ad network: with network and own banners in the list the strip shows an own one,
// and with network banners alone it folds away instead of leaving an empty strip under the page.
TEST(HomeShellBanner, ShowsAnOwnAdBesideNetworkAdsAndTakesNoHeightWithout) {
  const auto seed = [](test::AppHarness& app, int id, const char* type) {
    app.backend().backend().adminInsert("ads", Json{{"id", id}, {"ad_type", type}, {"ad_format", "banner"},
                                                    {"is_active", true}, {"title", "Spring offer"},
                                                    {"ad_unit_id", "unit-1"}, {"weight", 5}});
  };
  for (const bool ownAd : {true, false}) {
    test::AppHarness::Options o;
    o.windowSize = {1000, 720};
    test::AppHarness app(o);
    ASSERT_TRUE(app.start());
    seed(app, 1, "admob");
    seed(app, 2, "admob");
    if (ownAd) seed(app, 3, "manual_image");
    app.passSplash();
    ASSERT_TRUE(app.signInAsLandlord());
    HomeShell* shell = app.page<HomeShell>();
    ASSERT_NE(shell, nullptr);
    auto* slot = shell->findChild<BannerAdSlot*>();
    ASSERT_NE(slot, nullptr);
    ASSERT_TRUE(app.waitFor([&] { return !slot->isLoading(); }));
    test::drainEvents();
    EXPECT_TRUE(slot->sdkAds().empty()) << ownAd;
    if (ownAd) {
      ASSERT_TRUE(slot->currentAd().has_value());
      EXPECT_EQ(slot->currentAd()->id, 3);
      EXPECT_EQ(shell->bannerCard()->height(), kBannerHeight);
    } else {
      EXPECT_FALSE(slot->currentAd().has_value());
      EXPECT_EQ(shell->bannerCard()->height(), 0);
      EXPECT_EQ(shell->page(0)->height(), shell->height());
    }
  }
}

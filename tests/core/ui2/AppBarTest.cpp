/*
 * Checks how an app bar picks its leading control, how a live bar follows the session, and how
 * breadcrumb chips get their colour, icon and label. The first test feeds plain values to
 * appBarLeading; the bar tests drive the same choice through AppBarContext::instance(), whose
 * phase and callbacks are shared by every bar in the process. Tests must therefore set the context
 * before they press buttons, and the fixture puts it back afterwards.
 */
#include <gtest/gtest.h>

#include "core/ui/appbar/BreadcrumbChip.h"
#include "core/l10n/Translate.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/assets/ControlAssets.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

using Kind = AppBarLeading::Kind;
using Phase = AppBarAuthPhase;

TEST(AppBarLeadingTest, LeadingControlByPlaceAndSession) {
  struct Case {
    bool isFirst, showMenu;
    Phase phase;
    const char* location;
    Kind kind;
    bool disabled;
  };
  // On a first page a menu needs showMenu plus either success, or loading away from /login, where
  // it appears disabled. A page that is not first gets a back button whatever the phase, even at
  // /login.
  const Case cases[] = {
      {true, true, Phase::success, "/home", Kind::menu, false},
      {true, true, Phase::loading, "/home", Kind::menu, true},
      {true, true, Phase::loading, "/login", Kind::none, false},
      {true, true, Phase::other, "/home", Kind::none, false},
      {true, false, Phase::success, "/home", Kind::none, false},
      {false, false, Phase::other, "/login", Kind::back, false},
      {false, true, Phase::success, "/home", Kind::back, false},
      {false, true, Phase::loading, "/home", Kind::back, true},
  };
  for (const Case& c : cases) {
    const AppBarLeading leading = appBarLeading(c.isFirst, c.showMenu, c.phase, c.location);
    EXPECT_EQ(leading.kind, c.kind) << c.location << " first=" << c.isFirst;
    if (c.kind == Kind::menu) { EXPECT_EQ(leading.menuDisabled, c.disabled); }
    // The phase plays no part here: the loading row at /login has no control yet expects false,
    // because showMenu is true.
    EXPECT_EQ(leading.suppressAutomaticLeading, c.isFirst && !c.showMenu);
  }
}

class AppBarTest : public UiFixture {
 protected:
  // The callbacks set by a test capture its local variables by reference, so they must be gone
  // before another test can call them through the shared context.
  void TearDown() override {
    AppBarContext& c = AppBarContext::instance();
    c.setAuthPhase(AppBarAuthPhase::other);
    c.location = nullptr;
    c.canGoBack = nullptr;
    c.goBack = nullptr;
    UiFixture::TearDown();
  }
};

TEST_F(AppBarTest, BarFollowsTheSessionAndGoesBackOnlyWhenItCan) {
  AppBarContext& context = AppBarContext::instance();
  context.location = [] { return QString("/home"); };
  int drawers = 0;
  MainAppBar bar({.title = "Dashboard", .showMenuButton = true, .openDrawer = [&] { ++drawers; }});
  EXPECT_EQ(bar.leading().kind, Kind::none);
  context.setAuthPhase(AppBarAuthPhase::loading);
  // The button is fetched again after each phase change, so the test does not rely on the bar
  // keeping the same widget.
  ASSERT_NE(bar.menuButton(), nullptr);
  EXPECT_TRUE(bar.menuButton()->isDisabledLook());
  bar.menuButton()->press();
  EXPECT_EQ(drawers, 0);
  context.setAuthPhase(AppBarAuthPhase::success);
  ASSERT_NE(bar.menuButton(), nullptr);
  bar.menuButton()->press();
  EXPECT_EQ(drawers, 1);

  // Captured by reference, so the bar built below sees the later change to true: the question is
  // asked at the press, not settled at construction.
  bool canGoBack = false;
  int backs = 0;
  context.canGoBack = [&] { return canGoBack; };
  context.goBack = [&] { ++backs; };
  MainAppBar pushed({.title = "Members", .showMenuButton = true, .isFirst = false});
  ASSERT_NE(pushed.backButton(), nullptr);
  pushed.backButton()->press();
  EXPECT_EQ(backs, 0);
  canGoBack = true;
  pushed.backButton()->press();
  EXPECT_EQ(backs, 1);
}

TEST_F(AppBarTest, CrumbColoursByLevel) {
  BreadcrumbChip building({"Tower A", "/buildings", {}}, true);
  EXPECT_EQ(building.levelColor(), QColor(0x5D, 0x40, 0x37));
  // A route without a level of its own falls back to the theme's primary colour and the levelOther
  // icon.
  BreadcrumbChip unknown({"Somewhere", "/elsewhere", {}}, false);
  EXPECT_EQ(unknown.levelColor(), theme().primaryColor);
  EXPECT_EQ(breadcrumbLevel("/elsewhere").icon, icons::levelOther());
  EXPECT_EQ(breadcrumbLevel("/home").icon, icons::levelHome());
  EXPECT_EQ(building.accessibleName(), "Tower A");
}

// The home crumb keeps the text of the language it was made in; a switch must not leave it behind.
TEST_F(AppBarTest, TheHomeCrumbShowsTheCurrentLanguagesText) {
  BreadcrumbChip home({"ቤት-stale", "/home", {}}, false);
  EXPECT_EQ(home.shownLabel(), translate("navHome"));
  EXPECT_EQ(home.accessibleName(), translate("navHome"));
  BreadcrumbChip site({"Site One", "/buildings", {}}, false);
  EXPECT_EQ(site.shownLabel(), "Site One");
}

}  // namespace
}  // namespace tenvora::test

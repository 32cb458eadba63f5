/*
 * Exercises the settings drawer against a running app: which rows a role gets, what its controls
 * change, how sign-out empties it, and whether its texts fit. Each test builds its own
 * SettingsWorld, signs in, and then either constructs a drawer from drawerDeps or opens one
 * through the app bar. The drawer reads the world's live blocs, so a click or a logout comes back
 * as a state change, and the tests wait for that state before checking widgets.
 */
#include <gtest/gtest.h>

#include <QEnterEvent>

#include "core/l10n/Translate.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/stats/MenuTile.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/NeutralColors.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/domain/UserSession.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/settings/presentation/pages/SettingsControls.h"
#include "features/settings/presentation/pages/SettingsDrawer.h"
#include "tests/app_settings/SettingsWorld.h"
#include "tests/support/CutTexts.h"

namespace tenvora::test {
namespace {

// Wires a drawer to the world's own blocs, session and store. When pushed is given, routes are
// recorded there instead of navigating; the callback keeps the bare pointer, so the vector must
// outlive the drawer.
SettingsPageDeps drawerDeps(SettingsWorld& w, std::vector<std::string>* pushed = nullptr) {
  SettingsPageDeps d;
  d.settings = w.app.providers().lazy<SettingsBloc>();
  d.auth = w.app.providers().lazy<AuthBloc>();
  d.session = w.app.providers().userSession();
  auto store = w.app.registry().get<AuthLocalDataSource>();
  d.saveLastLoggedInUserId = [store](std::string id) { return store->saveLastLoggedInUserId(std::move(id)); };
  if (pushed) d.push = [pushed](const std::string& p) { pushed->push_back(p); };
  return d;
}

TEST(SettingsDrawer, RowsFollowTheRoleAndTheSettingsAndTheAuthState) {
  SettingsWorld w;
  ASSERT_TRUE(w.asLandlord());
  std::vector<std::string> pushed;
  SettingsDrawer drawer(drawerDeps(w, &pushed));
  drawer.resize(266, 700);
  drawer.show();
  w.frame();
  ASSERT_FALSE(drawer.isEmpty());
  ASSERT_NE(drawer.row("teamManagement"), nullptr);
  EXPECT_EQ(drawer.accountCard()->initials(), initialsOf("Test", "User"));
  EXPECT_TRUE(drawer.accountCard()->showsBadge());
  QTest::mouseClick(drawer.row("language"), Qt::LeftButton);
  // The click only starts the change, so the test waits for the setting and then runs a frame
  // before reading the pill.
  ASSERT_TRUE(w.app.waitFor([&] { return w.now().preferredLanguage == "am"; }));
  w.frame();
  EXPECT_EQ(dynamic_cast<CraftedButton*>(drawer.control("language"))->labelView()->text(), "አማ");
  QTest::mouseClick(drawer.row("calendar"), Qt::LeftButton);
  ASSERT_TRUE(w.app.waitFor([&] { return w.now().useEthiopianCalendar; }));
  QTest::mouseClick(drawer.row("helpAndSupport"), Qt::LeftButton);
  // Checked right after the click without waiting, so the row has to push its route within the
  // click itself.
  EXPECT_EQ(pushed, std::vector<std::string>{"/help-support"});
}

TEST(SettingsDrawer, AManagerSeesNoTeamRow) {
  SettingsWorld w;
  ASSERT_TRUE(w.asManager());
  SettingsDrawer drawer(drawerDeps(w));
  w.frame();
  EXPECT_EQ(drawer.row("teamManagement"), nullptr);
  EXPECT_NE(drawer.row("theme"), nullptr);
}

TEST(SettingsDrawer, SignOutShowsTheOverlayUntilTheLogoutEndsAndTheDrawerEmpties) {
  SettingsWorld w;
  ASSERT_TRUE(w.asLandlord());
  SettingsDrawer drawer(drawerDeps(w));
  drawer.show();
  w.frame();
  bool sawLoading = false, loadingDrawerOk = false;
  auto sub = w.app.authBloc()->listen([&](const AuthState& s) {
    // Only the first loading state is handled. The flag is set before drainEvents because draining
    // can deliver further states and re-enter this listener.
    if (!std::holds_alternative<AuthLoading>(s) || sawLoading) return;
    sawLoading = true;
    drainEvents();
  });
  // Calls the sign-out directly and keeps the task, which runs on while the waits below turn the
  // event loop.
  auto signOut = confirmDrawerSignOut(&w.app.root(), drawerDeps(w));
  // The loading state may already be over when the condition is first looked at, so an empty
  // drawer also ends the wait and the loading checks run only if that state is caught.
  ASSERT_TRUE(w.app.waitFor([&] { return drawer.isLoading() || drawer.isEmpty(); }));
  if (drawer.isLoading()) {
    // During the logout the drawer already drops what belongs to the user: team row, badge and
    // name.
    loadingDrawerOk = drawer.row("teamManagement") == nullptr && !drawer.accountCard()->showsBadge() &&
                      drawer.accountCard()->nameText() == translate("defaultUserName") &&
                      drawer.signOutButton()->isLoading();
    EXPECT_TRUE(loadingDrawerOk);
  }
  ASSERT_TRUE(w.app.waitFor([&] { return w.app.path() == "/login"; }));
  w.frame();
  EXPECT_TRUE(drawer.isEmpty());
  EXPECT_EQ(ModalRoute::topmost(), nullptr);  // the overlay closed on the end of the logout
  // Finishes the task while the world and the drawer still exist.
  runTask(std::move(signOut));
}

// A switch of language under an open drawer gives the pills their new texts whole.
TEST(SettingsDrawer, ALanguageSwitchKeepsThePillsWhole) {
  SettingsWorld w;
  ASSERT_TRUE(w.asLandlord());
  SettingsDrawer drawer(drawerDeps(w));
  drawer.resize(266, 720);
  // Lets show() lay the drawer out as visible without putting a window on the screen.
  drawer.setAttribute(Qt::WA_DontShowOnScreen);
  drawer.show();
  drainEvents();
  w.switchLanguage(AppLocale::am);
  drainEvents();
  // The account card cuts a long address by design; nothing else may be cut.
  QStringList cut = cutTexts(&drawer);
  cut.removeIf([&](const QString& entry) { return entry.startsWith(QString::fromStdString(w.app.landlord().email)); });
  EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
  // Restores English for tests that follow; the expectation above does not return on failure, so
  // this line still runs.
  w.switchLanguage(AppLocale::en);
}

TEST(SettingsDrawer, Renders) {
  SettingsWorld w;
  ASSERT_TRUE(w.asLandlord());
  // A new drawer is built for each look, so no state carries over from the previous one.
  w.inEveryLook([&](bool light, AppLocale locale) {
    SettingsDrawer drawer(drawerDeps(w));
    drawer.resize(266, 720);
    renderToPng(&drawer, renderName("drawer", light, locale), pageBackgroundColor());
    // Each row's title is whole beside its control ("Theme" beside the widest theme name).
    for (MenuTile* tile : drawer.findChildren<MenuTile*>()) {
      // The plain state comes first because no leave event is sent: once entered, the tile stays
      // hovered.
      for (const bool hovered : {false, true}) {
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        if (hovered) QCoreApplication::sendEvent(tile, &enter);
        EXPECT_FALSE(tile->shownTitle().contains(QChar(0x2026))) << tile->shownTitle().toStdString();
      }
    }
  });
}

}  // namespace
}  // namespace tenvora::test

namespace tenvora::test {
namespace {

// The same world is used at two widths, 420 and 900, so the change from menu button to none comes
// from the resize alone.
TEST(SettingsDrawer, TheNarrowCatalogueOpensItFromItsBarAndAWideOneOffersNoButton) {
  SettingsWorld w({420, 820});
  ASSERT_TRUE(w.asLandlord());
  w.shell()->selectPage(1);
  w.frame();
  auto* bar = w.app.find<MainAppBar>();
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(bar->menuButton(), nullptr);
  bar->menuButton()->press();
  ASSERT_TRUE(w.app.waitFor([] { return ModalRoute::topmost() && ModalRoute::topmost()->findChild<SettingsDrawer*>(); }));
  auto* drawer = ModalRoute::topmost()->findChild<SettingsDrawer*>();
  EXPECT_FALSE(drawer->isEmpty());
  // The drawer belongs to the route, so its pointer is not used after this.
  ModalRoute::topmost()->closeWith({});
  w.frame();
  w.app.resize({900, 820});
  w.frame();
  // Looked up again, as the resize may have replaced the bar found at the narrow width.
  bar = w.app.find<MainAppBar>();
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(bar->leading().kind, AppBarLeading::Kind::menu);
}

}  // namespace
}  // namespace tenvora::test

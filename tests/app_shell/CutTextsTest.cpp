#include <gtest/gtest.h>

#include "app/home/HomeShell.h"
#include "app/root/RootApp.h"
#include "core/ui/routes/ModalRoute.h"
#include "tests/support/AppHarness.h"
#include "tests/support/CutTexts.h"
#include "tests/support/EventLoop.h"

namespace tenvora {
namespace {

// Texts were cut on a wide window where there was room for them: the drawer's theme name, the ring
// legends, the shell's own labels.
TEST(CutTexts, NoneOnTheHomeTabsAndTheDrawerOfAWideWindow) {
  test::AppHarness app({.windowSize = {1280, 800}});
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  ASSERT_TRUE(app.settle());
  auto* shell = app.find<HomeShell>();
  ASSERT_NE(shell, nullptr);
  for (const int position : {0, 1, 3, 4}) {
    SCOPED_TRACE(position);
    shell->selectPage(position);
    app.settle();
    test::drainEvents();
    const QStringList cut = test::cutTexts(shell);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
  }
  app.root().pages().openDrawer(shell->page(0));
  test::drainEvents();
  ModalRoute* drawer = ModalRoute::topmost();
  ASSERT_NE(drawer, nullptr);
  // The drawer is 250 wide by design and cuts a long address with an ellipsis: only that may be cut.
  QStringList cut = test::cutTexts(drawer);
  cut.removeIf([&](const QString& entry) { return entry.startsWith(QString::fromStdString(app.landlord().email)); });
  EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
  drawer->closeWith({});
  test::drainEvents();
}

// The pages pushed over the shell from its menus, at the same width.
TEST(CutTexts, NoneOnThePagesPushedFromTheShellOfAWideWindow) {
  test::AppHarness app({.windowSize = {1280, 800}});
  ASSERT_TRUE(app.start());
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());
  ASSERT_TRUE(app.settle());
  for (const char* location : {"/help-support", "/edit-profile", "/privacy-policy"}) {
    SCOPED_TRACE(location);
    app.push(location);
    app.settle();
    test::drainEvents();
    ASSERT_EQ(app.path(), location);
    const QStringList cut = test::cutTexts(app.currentPage());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
    app.pop();
    app.settle();
  }
}

}  // namespace
}  // namespace tenvora

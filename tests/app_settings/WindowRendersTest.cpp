// The whole window at exactly 480 and 1280 wide, in both themes and languages, for a reviewer to look
// at: the sign-in page, the home shell just after a sign-in, the drawer over it and the help page.
#include <gtest/gtest.h>

#include "app/home/HomeShell.h"
#include "app/root/RootApp.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/theme/NeutralColors.h"
#include "tests/app_settings/SettingsWorld.h"
#include "tests/support/CutTexts.h"

namespace tenvora::test {
namespace {

// Pictures of the window, each at both widths, named window-<screen>-<width>-<theme>-<language>.png.
struct WindowShots {
  SettingsWorld w{{1280, 800}};
  void shoot(const QString& screen, int width, bool light, AppLocale locale) {
    w.frame();
    renderToPng(&w.app.root(), renderName(QStringLiteral("window-%1-%2").arg(screen).arg(width), light, locale),
                pageBackgroundColor(), 1.0);
  }
  // Runs draw(width, light, locale) at 480 and 1280 wide in every look.
  void inEveryLookAtBothWidths(const std::function<void(int, bool, AppLocale)>& draw) {
    w.inEveryLook([&](bool light, AppLocale locale) {
      for (const int width : {480, 1280}) {
        w.app.resize({width, 800});
        w.frame();
        draw(width, light, locale);
      }
    });
  }
};

TEST(WindowRenders, SignInAtBothWidths) {
  WindowShots s;
  s.inEveryLookAtBothWidths([&](int width, bool light, AppLocale locale) { s.shoot("login", width, light, locale); });
}

TEST(WindowRenders, HomeDrawerAndHelpAtBothWidths) {
  WindowShots s;
  ASSERT_TRUE(s.w.asLandlord());
  s.inEveryLookAtBothWidths([&](int width, bool light, AppLocale locale) {
    s.shoot("home", width, light, locale);
    s.w.app.root().pages().openDrawer(s.w.shell()->page(0));
    s.w.frame();
    ASSERT_NE(ModalRoute::topmost(), nullptr);
    s.shoot("drawer", width, light, locale);
    ModalRoute::topmost()->closeWith({});
    s.w.app.push("/help-support");
    s.shoot("help", width, light, locale);
    if (width == 1280) {
      const QStringList cut = cutTexts(s.w.app.currentPage());
      EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
    }
    s.w.app.pop();
  });
}

}  // namespace
}  // namespace tenvora::test

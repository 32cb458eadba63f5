// Renders the shell's screens in both themes and both languages to
// <build>/tests/app_shell/renders/<screen>-<theme>-<language>.png for a reviewer to look at.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/guards/BlockedPage.h"
#include "app/guards/SessionExpiryGuard.h"
#include "app/home/HomeShell.h"
#include "app/splash/SplashScreen.h"
#include "app/theme/AppTheme.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/theme/ThemeColors.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

// Runs the title and slogan timer steps by hand, so the picture shows the finished page without
// waiting for real time. The caller owns the returned widget.
QWidget* splash(int width) {
  auto* s = new SplashScreen({.signedIn = [] { return false; }, .go = [](const std::string&) {}});
  s->resize(width, 640);
  s->setAttribute(Qt::WA_DontShowOnScreen);
  // With WA_DontShowOnScreen set first, show() lays the page out and starts its work without
  // opening a window on the desktop.
  s->show();
  test::drainEvents();
  s->onTitleTimer();
  s->onSloganTimer();
  // Stopped so that the hold cannot run out and leave the page while the picture is being taken.
  s->holdTimer().stop();
  test::settleAnimations(s);
  return s;
}

// Static because each shell is given a pointer to it, and that pointer has to stay valid after
// shell() returns.
PageRegistry& emptyPages() {
  static PageRegistry pages;
  return pages;
}

QWidget* shell(QSize size, int tab) {
  HomeShell::Deps deps;
  deps.pages = &emptyPages();
  deps.userName = [] { return QString("Abebe Kebede"); };
  deps.userEmail = [] { return QString("abebe@example.com"); };
  deps.logout = [] {};
  auto* s = new HomeShell(tab, {}, deps);
  s->resize(size);
  s->setAttribute(Qt::WA_DontShowOnScreen);
  s->show();
  test::drainEvents();
  return s;
}

QWidget* expiryDialog() {
  const QColor accent = QColor::fromRgba(0xFFFFAB40);
  auto* d = new AppDialog({.title = "Session Expired",
                           .message = sessionExpiredText("SocketException: connection reset"),
                           .accentColor = accent,
                           .gradientColors = {accent, accent.lighter(120)},
                           .icon = icons::timer(),
                           .actions = QList<DialogAction>{{"Ok", icons::check(), [] {}, true}}});
  d->setFixedWidth(kDialogMaxWidth);
  // The height follows from the width, since the message wraps; the width therefore has to be
  // fixed first.
  d->resize(kDialogMaxWidth, d->heightForWidth(kDialogMaxWidth));
  return d;
}

}  // namespace

TEST(ShellRenders, SplashHomeShellBlockedPageAndExpiryDialog) {
  const std::vector<std::pair<QString, std::function<QWidget*()>>> screens{
      {"splash-wide", [] { return splash(1000); }},
      {"splash-narrow", [] { return splash(340); }},
      {"home-narrow-dashboard", [] { return shell({420, 800}, 0); }},
      {"home-narrow-properties", [] { return shell({420, 800}, 1); }},
      {"home-wide-settings", [] { return shell({1000, 680}, 4); }},
      {"blocked", [] {
         // The ampersand and the tag are there to show in the picture how the page treats markup
         // characters in a reason.
         auto* b = new BlockedPage("Your account has been suspended for unpaid fees & a review <b>pending</b>.");
         b->resize(480, 820);
         return static_cast<QWidget*>(b);
       }},
      {"expiry-dialog", [] { return expiryDialog(); }},
  };
  // Seven screens in two languages and two themes give 28 pictures.
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      // Each widget is built after the language and theme are set, so it never has to follow a
      // change made during its life.
      for (const auto& [name, build] : screens) {
        std::unique_ptr<QWidget> widget(build());
        const QString file = QStringLiteral("%1-%2-%3").arg(name, light ? "light" : "dark",
                                                            locale == AppLocale::am ? "am" : "en");
        const QImage image = test::renderToPng(widget.get(), file, theme().surface, 1.0);
        EXPECT_FALSE(image.isNull()) << file.toStdString();
      }
    }
  }
  // Locale and theme belong to the whole process, so they are put back to English and light for
  // tests that run later in it.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}

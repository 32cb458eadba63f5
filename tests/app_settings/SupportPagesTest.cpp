/*
 * Checks the help, legal and about pages: how they open links, what they show when a document or
 * the version cannot be read, and how they look. Some tests reach the pages through the
 * application's routes, others build them directly from a SupportPageDeps. Where links are tapped,
 * LauncherScope installs a launcher that records requests instead of opening them. The calendar
 * mode and application version outlive a single page, so the test that changes them ends with the
 * calendar switched off and the version restored.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "core/calendar/CalendarMode.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/MarkdownAssetView.h"
#include "core/ui/links/UrlLauncher.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/theme/NeutralColors.h"
#include "features/auth/presentation/widgets/IllustratedFormScaffold.h"
#include "features/support/presentation/AboutAppView.h"
#include "features/support/presentation/HelpSupportPage.h"
#include "features/support/presentation/LegalPages.h"
#include "tests/app_settings/SettingsWorld.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {
namespace {

// Records what the pages ask the platform to open; this machine has no telephone handler.
class RecordingLauncher final : public UrlLauncher {
 public:
  // Filled in call order by launch() alone. An empty list therefore means that nothing was
  // launched, even if canLaunch() was asked.
  std::vector<std::pair<QUrl, LaunchMode>> launched;
  // Refusing only "tel" sends a tap on a phone line down the page's error path, while the https
  // links go through.
  QCoro::Task<bool> canLaunch(QUrl url) override { co_return url.scheme() != "tel"; }
  QCoro::Task<bool> launch(QUrl url, LaunchMode mode) override {
    launched.emplace_back(url, mode);
    co_return true;
  }
};

// Installs the recorder for one scope. The destructor takes it out again even when an ASSERT ends
// the test early.
struct LauncherScope {
  std::shared_ptr<RecordingLauncher> launcher = std::make_shared<RecordingLauncher>();
  LauncherScope() { setUrlLauncher(launcher); }
  ~LauncherScope() { setUrlLauncher(nullptr); }
};

TEST(HelpSupportPage, CallCardOpensExpandedAndLinksOpenTheirWay) {
  SettingsWorld w;
  ASSERT_TRUE(w.asLandlord());
  LauncherScope scope;
  w.app.push("/help-support");
  w.frame();
  auto* page = w.app.page<HelpSupportPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->callCardSubtitle(), "2 contact options");
  for (QWidget* row : page->supportLineRows()) EXPECT_TRUE(row->isVisible());
  tap(page->callCardHeader());
  w.frame();
  // The subtitle follows the card's state: open, it counts the options; closed, it shows the first
  // number in their place.
  EXPECT_EQ(page->callCardSubtitle(), page->pageState().supportLines.front().number);
  for (QWidget* row : page->supportLineRows()) EXPECT_FALSE(row->isVisible());
  tap(page->callCardHeader());
  w.frame();
  EXPECT_EQ(page->callCardSubtitle(), "2 contact options");

  // No telephone handler here: logged and shown as a toast, nothing thrown, nothing launched.
  tap(page->supportLineRows().front());
  // The launcher answers through a coroutine, so the toast may appear after the tap has returned.
  ASSERT_TRUE(w.app.waitFor([] { return activeToast() != nullptr; }));
  EXPECT_EQ(activeToast()->title(), translate("cannotOpenUrl"));
  EXPECT_TRUE(scope.launcher->launched.empty());

  tap(page->chatCard());
  tap(page->socialTiles().front());
  // The list was empty up to here, so a size of 2 counts just these two taps. Both entries are
  // held to the same scheme and mode, so their order does not matter.
  ASSERT_TRUE(w.app.waitFor([&] { return scope.launcher->launched.size() == 2; }));
  for (const auto& [url, mode] : scope.launcher->launched) {
    EXPECT_EQ(url.scheme(), "https");
    EXPECT_EQ(mode, LaunchMode::externalApplication);
  }
}

// A page to read opens at its top, where its title is, even when its content is taller than the window.
TEST(HelpSupportPage, OpensAtItsTopOnAShortWindow) {
  SettingsWorld w({1280, 520});
  ASSERT_TRUE(w.asLandlord());
  w.app.push("/help-support");
  w.frame();
  drainEvents();
  auto* page = w.app.page<HelpSupportPage>();
  ASSERT_NE(page, nullptr);
  auto* frame = page->findChild<IllustratedFormScaffold*>();
  ASSERT_NE(frame, nullptr);
  QScrollBar* bar = frame->scrollArea()->verticalScrollBar();
  // Proves that the content is taller than the window. Without overflow the bar could stand
  // nowhere but at 0, and the next check would say nothing.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), 0);
}

TEST(LegalPages, PublicRoutesReadTheirDocumentOnceAndShowTheErrorTextForAMissingOne) {
  SettingsWorld w;
  w.app.go("/privacy-policy");  // signed out: public
  w.frame();
  auto* page = w.app.page<PrivacyPolicyPage>();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->document()->showsError());
  EXPECT_TRUE(page->document()->toPlainText().contains("Privacy Policy"));
  // Taken once the policy is on screen, so its own read is already counted. Of the two visits that
  // follow, only the one to the terms may add to it.
  const int reads = MarkdownAssetView::bundleReads();
  w.app.go("/terms-service");
  w.frame();
  w.app.go("/privacy-policy");
  w.frame();
  EXPECT_EQ(MarkdownAssetView::bundleReads(), reads + 1);  // the terms once; the policy came from memory
  ASSERT_NE(w.app.page<PrivacyPolicyPage>(), nullptr);

  MarkdownAssetView missing(":/tenvora/markdowns/missing.md");
  EXPECT_TRUE(missing.showsError());
  EXPECT_TRUE(missing.toPlainText().startsWith("Error loading content: "));
}

TEST(AboutAppView, CopiesTheWholeVersionTextAndWritesTheCopyrightInTheActiveCalendar) {
  SettingsWorld w;
  ASSERT_TRUE(w.asLandlord());
  auto clock = std::make_shared<FakeClock>(DateTime::local(2025, 1, 15, 10, 0));
  SupportPageDeps deps;
  std::vector<std::string> pushed;
  // Records the paths instead of navigating, so the chips can be clicked without leaving the view.
  deps.push = [&](const std::string& path) { pushed.push_back(path); };
  deps.clock = clock;
  auto window = std::make_unique<QWidget>();
  window->resize(420, 800);
  auto* view = new AboutAppView(deps, window.get());
  window->show();
  w.frame();
  ASSERT_FALSE(view->showsVersionError());
  // Set outright, so the first expectation does not depend on the mode left by an earlier step.
  setEthiopianCalendarEnabled(false);
  view->copyVersion();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), translate("version") + " " + QCoreApplication::applicationVersion());
  EXPECT_EQ(view->copyrightText(), "© 2025 " + translate("appName") + " " + translate("allRightsReserved"));
  setEthiopianCalendarEnabled(true);
  // The view was built with the calendar off, so the year has to be worked out after the switch,
  // not kept from construction.
  EXPECT_EQ(view->copyrightText(), "© 2017 " + translate("appName") + " " + translate("allRightsReserved"));
  setEthiopianCalendarEnabled(false);
  EXPECT_EQ(AboutAppView::copyrightLine(2025, "Ten\nvora", "All rights reserved."), "© 2025 Ten vora All rights reserved.");
  for (CraftedButton* chip : view->chips()) QTest::mouseClick(chip, Qt::LeftButton);
  EXPECT_EQ(pushed, (std::vector<std::string>{"/privacy-policy", "/terms-service", "/help-support"}));

  // Kept for the last line, because the version belongs to the whole process. The check in between
  // is an EXPECT, so a failure there still reaches the restore.
  const QString version = QCoreApplication::applicationVersion();
  QCoreApplication::setApplicationVersion({});
  AboutAppView missing(deps);
  EXPECT_TRUE(missing.showsVersionError());
  QCoreApplication::setApplicationVersion(version);
}

TEST(SupportPages, Render) {
  SettingsWorld w({420, 900});
  ASSERT_TRUE(w.asLandlord());
  SupportPageDeps deps;
  w.inEveryLook([&](bool light, AppLocale locale) {
    // Holds functions instead of finished widgets, so each view is built after the theme and
    // language have been applied.
    const std::vector<std::pair<QString, std::function<QWidget*()>>> views{
        {"help", [&] { return new HelpSupportPage(deps); }},
        {"privacy", [&] { return new PrivacyPolicyPage(deps); }},
        {"about", [&] { return new AboutAppView(deps); }}};
    for (const auto& [name, build] : views) {
      std::unique_ptr<QWidget> view(build());
      // The about view is drawn as tall as its content asks for, the other two at a fixed 900.
      view->resize(420, name == "about" ? view->sizeHint().height() : 900);
      renderToPng(view.get(), renderName(name, light, locale), cardSurfaceColor());
    }
  });
}

}  // namespace
}  // namespace tenvora::test

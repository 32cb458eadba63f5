/*
 * Clicks through the two version screens as a user would: the blocked page with its upgrade and
 * exit buttons, and the update dialog with confirm and cancel. Opening an address, exiting and
 * closing are callbacks that only count or record here, so nothing leaves the test. Each widget is
 * shown and the events drained before the first tap.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/text/TextView.h"
#include "features/version/presentation/UpdateDialog.h"
#include "features/version/presentation/VersionBlockedApp.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {
void tap(QWidget* w) {
  // The click goes to the middle of the button, and draining afterwards lets work that the press
  // has queued finish before the test looks at its counters.
  QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
  test::drainEvents();
}
}  // namespace

TEST(VersionBlockedApp, ShowsTheMessageAndItsButtonsActAsSaid) {
  std::vector<std::optional<std::string>> opened;
  int exits = 0;
  VersionBlockedApp::Actions actions{[&](const std::optional<std::string>& url) {
                                       opened.push_back(url);
                                       return true;
                                     },
                                     [&] { ++exits; }};
  VersionBlockedApp app(QStringLiteral("This version of the app is no longer supported."),
                        "https://example.test/tenvora.msi", actions);
  app.resize(420, 720);
  app.show();
  test::drainEvents();
  if (qEnvironmentVariableIsSet("TENVORA_SNAPSHOTS")) QTest::qWait(1000);  // let the buttons finish entering
  if (qEnvironmentVariableIsSet("TENVORA_SNAPSHOTS")) app.grab().save(qEnvironmentVariable("TENVORA_SNAPSHOTS") + "/blocked.png");
  EXPECT_EQ(app.messageView()->text(), "This version of the app is no longer supported.");
  // Plain text keeps any markup in the message from being interpreted: it is shown as typed.
  EXPECT_EQ(app.messageView()->textFormat(), Qt::PlainText);

  tap(app.upgradeButton());
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://example.test/tenvora.msi");
  EXPECT_EQ(exits, 0);
  tap(app.exitButton());
  EXPECT_EQ(exits, 1);
}

TEST(UpdateDialog, ConfirmOpensAndClosesCancelOnlyCloses) {
  const UpdatePrompt prompt{"Update Available", "A new version is available!", "1.5.0", "2.0.0",
                            "https://example.test/t.msi", false};
  int closes = 0;
  std::vector<std::optional<std::string>> opened;
  std::unique_ptr<AppDialog> dialog(buildUpdateDialog(prompt, [&] { ++closes; }, [&](const auto& url) {
    opened.push_back(url);
    return true;
  }));
  // The height follows from the width, so the dialog is measured at 480 before it gets its size.
  dialog->resize(480, dialog->heightForWidth(480));
  dialog->show();
  test::drainEvents();
  if (qEnvironmentVariableIsSet("TENVORA_SNAPSHOTS")) QTest::qWait(1000);
  if (qEnvironmentVariableIsSet("TENVORA_SNAPSHOTS")) dialog->grab().save(qEnvironmentVariable("TENVORA_SNAPSHOTS") + "/update.png");
  EXPECT_EQ(dialog->messageView()->text(), "A new version is available!\n\nYour version: 1.5.0\nLatest version: 2.0.0");
  tap(dialog->confirmButton());
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_EQ(closes, 1);
  // The close callback only counts, so the dialog is still there after confirm and its other
  // button can be pressed too. Closes go from 1 to 2 while the opened list stays at one address.
  tap(dialog->cancelButton());
  EXPECT_EQ(closes, 2);
  EXPECT_EQ(opened.size(), 1u);

  UpdatePrompt noUrl = prompt;
  noUrl.downloadUrl.reset();
  int noUrlCloses = 0;
  std::unique_ptr<AppDialog> bare(buildUpdateDialog(noUrl, [&] { ++noUrlCloses; }, [&](const auto&) { return true; }));
  bare->resize(480, bare->heightForWidth(480));
  bare->show();
  test::drainEvents();
  tap(bare->confirmButton());
  EXPECT_EQ(noUrlCloses, 0);  // without an address the press does nothing
}

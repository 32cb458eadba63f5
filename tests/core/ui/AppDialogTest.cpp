/*
 * Drives the app's dialogs with simulated clicks and keys and checks what the code waiting on them
 * receives. Most tests build a dialog, hand it to showAppDialog, which opens a modal route and
 * returns a task, act on the dialog, then run the task and read its optional result. An empty
 * optional means the route closed without a value; otherwise it holds what closeTopRoute was
 * given. The task finishes only with its route, so a test whose action leaves the dialog open
 * closes it by hand first. Message dialogs follow the same path but report through a send
 * callback.
 */
#include <QApplication>
#include <QTextCursor>
#include <QTest>
#include <gtest/gtest.h>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dialogs/DialogCard.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

class AppDialogTest : public test::UiFixture {
 protected:
  // The base set-up comes first, and the window has its size before it is shown, so a dialog
  // opened by a test is laid out against 800 by 600 from the start.
  void SetUp() override {
    UiFixture::SetUp();
    window.resize(800, 600);
    show(window);
    // A dialog is part of the window: the focus it takes is real only while the window is active.
    QApplication::setActiveWindow(&window);
  }
  // Returns a raw pointer: tests that show the dialog hand it to showAppDialog, and one that
  // doesn't must delete it itself. Leaving onCancel empty is a case of its own, since the cancel
  // button then closes the dialog without running an action.
  AppDialog* deleteDialog(std::function<void()> onConfirm, std::function<void()> onCancel = {}) {
    return new AppDialog({.title = "Delete tenant",
                          .message = "deleteTenantMessage",
                          .confirmLabel = "UPDATE NOW",
                          .cancelLabel = "cancel",
                          .onConfirm = std::move(onConfirm),
                          .onCancel = std::move(onCancel),
                          .icon = icons::deleteItem()});
  }
  // Host of the routes opened here. As a fixture member it outlives the tasks and callbacks that
  // are local to a test body.
  QWidget window;
};

TEST_F(AppDialogTest, ConfirmClosesOnlyThroughItsAction) {
  int confirms = 0;
  AppDialog* dialog = deleteDialog([&] { ++confirms; });
  auto task = showAppDialog(&window, dialog);
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  EXPECT_EQ(confirms, 1);
  ModalRoute* route = ModalRoute::topmost();
  ASSERT_NE(route, nullptr);
  // The action only counted, so the route has to be open still: confirming runs the callback and
  // leaves the closing to it.
  EXPECT_FALSE(route->isClosed());
  // Closes without a value, which lets the task finish and makes its result empty.
  closeTopRoute(dialog);
  EXPECT_FALSE(test::runTask(std::move(task)).has_value());
}

TEST_F(AppDialogTest, ConfirmWithAClosingActionGivesItsValue) {
  // Declared before it is assigned because the action captures the variable by reference; by the
  // time of the click it points to the dialog.
  AppDialog* dialog = nullptr;
  dialog = deleteDialog([&] { closeTopRoute(dialog, true); });
  auto task = showAppDialog(&window, dialog);
  QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
  const auto result = test::runTask(std::move(task));
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->toBool());
}

TEST_F(AppDialogTest, CancelWithoutActionClosesWithNoResult) {
  AppDialog* dialog = deleteDialog([] {});
  auto task = showAppDialog(&window, dialog);
  // No cancel action was given, so the button itself closes the route and the task can end without
  // further help.
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  EXPECT_FALSE(test::runTask(std::move(task)).has_value());
}

TEST_F(AppDialogTest, CancelWithActionRunsItInstead) {
  int cancels = 0;
  AppDialog* dialog = nullptr;
  dialog = deleteDialog([] {}, [&] {
    ++cancels;
    closeTopRoute(dialog, false);
  });
  auto task = showAppDialog(&window, dialog);
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  const auto result = test::runTask(std::move(task));
  EXPECT_EQ(cancels, 1);
  // A stored false is not the same as no result, so presence is checked first; here the value
  // comes from the cancel action's closeTopRoute.
  ASSERT_TRUE(result.has_value());
  EXPECT_FALSE(result->toBool());
}

TEST_F(AppDialogTest, LabelsAndMessageGoThroughTheTextLookup) {
  // This dialog is never shown, so no route takes it over and the unique_ptr deletes it.
  std::unique_ptr<AppDialog> dialog(deleteDialog([] {}));
  EXPECT_EQ(dialog->confirmButton()->labelView()->text(), "UPDATE NOW");
  EXPECT_EQ(dialog->messageView()->text(), "deleteTenantMessage");
}

TEST_F(AppDialogTest, AccentAndBandFollowTheGivenColours) {
  const QColor accent(0x4C, 0xAF, 0x50);
  AppDialog onlyAccent({.accentColor = accent, .icon = icons::info()});
  EXPECT_EQ(onlyAccent.accent(), accent);
  // A single accent is turned into a two-stop band of the same colour, at opacity 0.95 and then
  // 0.75.
  EXPECT_EQ(onlyAccent.bandColors(), (QList<QColor>{withOpacity(accent, 0.95), withOpacity(accent, 0.75)}));
  const QList<QColor> gradient{QColor(0xFF5722), QColor(0xFFC107)};
  AppDialog onlyGradient({.gradientColors = gradient, .icon = icons::info()});
  // With only a gradient given, its first colour doubles as the accent.
  EXPECT_EQ(onlyGradient.accent(), QColor(0xFF5722));
  EXPECT_EQ(onlyGradient.bandColors(), gradient);
  AppDialog neither({.icon = icons::info()});
  EXPECT_EQ(neither.accent(), theme().primary);
}

TEST_F(AppDialogTest, CustomActionsShareARowOnlyWhenEachGetsAHundredTwenty) {
  const QList<DialogAction> actions{{.label = "PDF"}, {.label = "Excel"}, {.label = "Both", .isPrimary = true}};
  AppDialog dialog({.title = "Export", .message = "chooseFormat", .icon = icons::payments(), .actions = actions});
  const int chrome = 24 + 2 * kDialogShadowRoom;  // actions padding and shadow room
  // The width of 420 less two gaps of 8 leaves 404, or 134.67 for each of three buttons, so they
  // share a row. From 300 only 284 remain, or 94.67 each, which is under 120, so they stack at
  // full width.
  for (int inner : {300, 420}) {
    // The chrome is added so that exactly the inner width is left for the buttons. The height is
    // asked for at that width because stacked buttons need more of it.
    dialog.resize(inner + chrome, dialog.heightForWidth(inner + chrome));
    show(dialog);
    const auto& buttons = dialog.actionButtons();
    ASSERT_EQ(buttons.size(), 3);
    if (inner == 300) {
      for (auto* b : buttons) EXPECT_EQ(b->width(), 300);
      EXPECT_LT(buttons[0]->y(), buttons[1]->y());
    } else {
      // Widget widths are whole pixels and 404 doesn't divide by three, hence the tolerance of
      // one.
      for (auto* b : buttons) EXPECT_NEAR(b->width(), 134.67, 1.0);
      EXPECT_EQ(buttons[0]->y(), buttons[2]->y());
    }
  }
}

TEST_F(AppDialogTest, CardKeepsTwentyFourFromTheEdgesAndStopsAt520) {
  // At 400 the card gets 400 - 2 * 24 = 352; at 1400 the same sum gives 1352, which is capped at
  // 520.
  for (auto [windowWidth, card] : {std::pair{400, 352}, std::pair{1400, 520}}) {
    window.resize(windowWidth, 700);
    AppDialog* dialog = deleteDialog([] {});
    auto task = showAppDialog(&window, dialog);
    // The dialog widget is wider than its card by the shadow room on both sides, so that is taken
    // off first.
    EXPECT_EQ(dialog->width() - 2 * kDialogShadowRoom, card) << windowWidth;
    // Each round ends with its route closed, so the next size starts without a dialog left open.
    closeTopRoute(dialog);
    test::runTask(std::move(task));
  }
}

}  // namespace
}  // namespace tenvora

#include <QPlainTextEdit>

#include "core/ui/dialogs/SendMessageDialog.h"
#include "core/ui/fields/TextController.h"

namespace tenvora {
namespace {

TEST_F(AppDialogTest, SendMessageClosesFirstThenSendsTheTrimmedText) {
  TextController message("  Rent is due  ");
  // The optional tells a callback that never ran from one that ran with no text.
  std::optional<QString> sent;
  bool closedWhenSent = false;
  auto* dialog = new SendMessageDialog({.title = "sendMessage",
                                        .controller = &message,
                                        .onSend = [&](const QString& text) {
                                          sent = text;
                                          // Read inside the callback: a null topmost route there
                                          // shows that the dialog had closed before the text was
                                          // sent.
                                          closedWhenSent = ModalRoute::topmost() == nullptr;
                                        }});
  auto task = showAppDialog(&window, dialog);
  // The editor gets its focus through the event loop, so events are drained before it is checked.
  test::drainEvents();
  EXPECT_TRUE(dialog->editor()->hasFocus());
  // Replaces the controller's text with whitespace only. Trimming leaves no characters, yet the
  // send must still take place.
  dialog->editor()->setPlainText("   \n  ");
  QTest::mouseClick(dialog->sendButton(), Qt::LeftButton);
  // Sending comes after closing, so the task is run to its end before the captured values are
  // read.
  test::runTask(std::move(task));
  ASSERT_TRUE(sent.has_value());
  EXPECT_EQ(*sent, "");
  EXPECT_TRUE(closedWhenSent);
}

TEST_F(AppDialogTest, SendMessageCancelSendsNothing) {
  bool sent = false;
  auto* dialog = new SendMessageDialog({.title = "sendMessage", .onSend = [&](const QString&) { sent = true; }});
  auto task = showAppDialog(&window, dialog);
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  test::runTask(std::move(task));
  EXPECT_FALSE(sent);
}

// Return presses the dialog's confirm and Escape its cancel, from wherever the focus is inside the dialog; a dialog
// that blocks the back key keeps Escape from closing it.
TEST_F(AppDialogTest, ReturnConfirmsAndEscapeCancelsAsTheButtonsWould) {
  struct Case {
    const char* what;
    Qt::Key key;
    bool withCancelAction;
    bool closesOnEscape;
    std::optional<bool> result;  // what the route closes with; none: closed without a result
    bool closed;
  };
  const Case cases[] = {
      {"return", Qt::Key_Return, true, true, true, true},
      {"keypad enter", Qt::Key_Enter, true, true, true, true},
      {"escape runs the cancel action", Qt::Key_Escape, true, true, false, true},
      {"escape without a cancel action", Qt::Key_Escape, false, true, std::nullopt, true},
      {"escape where the back key is blocked", Qt::Key_Escape, true, false, std::nullopt, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int confirms = 0, cancels = 0;
    AppDialog* dialog = nullptr;
    // Confirm closes with true and cancel with false, so the result alone tells which action ran.
    dialog = deleteDialog([&] { ++confirms, closeTopRoute(dialog, true); },
                          c.withCancelAction ? std::function<void()>([&] { ++cancels, closeTopRoute(dialog, false); })
                                             : std::function<void()>());
    auto task = showAppDialog(&window, dialog, {.closesOnEscape = c.closesOnEscape});
    test::drainEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The key goes to the focused widget rather than to the dialog, so it has to find its way from
    // there to the dialog's handling.
    QTest::keyClick(QApplication::focusWidget(), c.key);
    test::drainEvents();
    ModalRoute* open = ModalRoute::topmost();
    // A closed route may be gone already or still be topmost but marked closed; both count.
    EXPECT_EQ(open == nullptr || open->isClosed(), c.closed);
    // A blocked Escape leaves the dialog open, and without this close the task would not end.
    if (!c.closed) closeTopRoute(dialog);
    const auto result = test::runTask(std::move(task));
    EXPECT_EQ(confirms, c.key == Qt::Key_Escape ? 0 : 1);
    // Of the three Escape rows only the one with a cancel action and an unblocked back key counts
    // a cancel; the other two expect 0.
    EXPECT_EQ(cancels, c.key == Qt::Key_Escape && c.withCancelAction && c.closesOnEscape ? 1 : 0);
    // In the blocked case the result comes from the test's own close, so it says nothing about the
    // key.
    if (c.closed) {
      EXPECT_EQ(result.has_value(), c.result.has_value());
      if (result && c.result) {
        EXPECT_EQ(result->toBool(), *c.result);
      }
    }
  }
}

// In the message editor Return is a line break; Escape cancels.
TEST_F(AppDialogTest, SendMessageKeepsReturnForTheTextAndCancelsOnEscape) {
  TextController message("Rent");
  bool sent = false;
  auto* dialog = new SendMessageDialog({.title = "sendMessage", .controller = &message,
                                        .onSend = [&](const QString&) { sent = true; }});
  auto task = showAppDialog(&window, dialog);
  test::drainEvents();
  ASSERT_TRUE(dialog->editor()->hasFocus());
  // Puts the cursor after "Rent", so that Return appends its line break and gives "Rent\n".
  dialog->editor()->moveCursor(QTextCursor::End);
  QTest::keyClick(dialog->editor(), Qt::Key_Return);
  EXPECT_EQ(dialog->editor()->toPlainText(), "Rent\n");
  QTest::keyClick(dialog->editor(), Qt::Key_Escape);
  test::runTask(std::move(task));
  EXPECT_FALSE(sent);
}

}  // namespace
}  // namespace tenvora

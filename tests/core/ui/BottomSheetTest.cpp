/*
 * Opens bottom sheets inside a window and checks how they close and what their callers and
 * listeners learn. showAppBottomSheet places a modal route in the host and returns a task; a
 * button, an outside click, a drag, code or the loss of the window ends the route, and the task
 * then gives a value or an empty optional. Alongside, modalOpenStream reports true for an opening
 * and false for a closing, which the fixture records in order. Events are drained before that
 * record is compared, because signals can still be on their way when the task ends.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/routes/ModalOpenStream.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextView.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

class BottomSheetTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    window.resize(420, 700);
    show(window);
    // Subscribed before a test opens its first sheet, so the record includes the first true.
    subscription = modalOpenStream().subscribe([this](bool open) { signals.push_back(open); });
  }
  // The fixed height keeps the sheet well below the window's 700, which leaves free space above it
  // for outside clicks.
  static QWidget* body(int height = 200) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
  }
  // The outer optional is filled once the waiting caller resumes, the inner one is the sheet's
  // value. An empty outer one means still waiting; a filled one with nothing inside means ended
  // without a value. The referenced variable must outlive the coroutine.
  static QCoro::Task<> awaitSheet(QWidget* host, std::optional<std::optional<QVariant>>& ended) {
    SheetOptions options;
    auto value = co_await showAppBottomSheet(body(), host, options);
    ended.emplace(std::move(value));
  }
  // Gives null both when no route is open and when the topmost route holds something other than a
  // sheet frame.
  static AppBottomSheetFrame* openFrame() {
    ModalRoute* route = ModalRoute::topmost();
    return route ? qobject_cast<AppBottomSheetFrame*>(route->content()) : nullptr;
  }

  QWidget window;
  std::vector<bool> signals;
  Subscription subscription;
};

TEST_F(BottomSheetTest, CloseButtonSendsTrueOnceFalseTwiceAndCallsOnClosedOnce) {
  int closed = 0;
  auto task = showAppBottomSheet(body(), &window, {.titleKey = "inviteMember", .onClosed = [&] { ++closed; }});
  ModalRoute* route = ModalRoute::topmost();
  ASSERT_NE(route, nullptr);
  EXPECT_EQ(route->parentWidget(), &window);  // inside the window, not a window of its own
  AppBottomSheetFrame* frame = openFrame();
  ASSERT_NE(frame, nullptr);
  QTest::mouseClick(frame->closeButton(), Qt::LeftButton);
  const auto result = test::runTask(std::move(task));
  test::drainEvents();
  EXPECT_FALSE(result.has_value());
  // The close button leads to two false signals, while a close from code, as in the next test,
  // leads to one. Listeners have to cope with a repeated false.
  EXPECT_EQ(signals, (std::vector<bool>{true, false, false}));
  EXPECT_EQ(closed, 1);
}

TEST_F(BottomSheetTest, ClosesWithTheValueItWasClosedWith) {
  auto task = showAppBottomSheet(body(), &window);
  closeTopRoute(openFrame(), QVariant(42));
  const auto result = test::runTask(std::move(task));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->toInt(), 42);
  test::drainEvents();
  EXPECT_EQ(signals, (std::vector<bool>{true, false}));
}

TEST_F(BottomSheetTest, NonDismissibleSheetSurvivesAnOutsideClickButClosesByDrag) {
  auto task = showAppBottomSheet(body(), &window, {.isDismissible = false});
  ModalRoute* route = ModalRoute::topmost();
  ASSERT_NE(route, nullptr);
  // Guards the test itself: if this point lay on the sheet, the click below would prove nothing.
  ASSERT_FALSE(route->contentRect().contains(QPoint(20, 20)));
  QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(20, 20));
  QTest::keyClick(route, Qt::Key_Escape);
  EXPECT_FALSE(route->isClosed());

  QWidget* header = openFrame()->header();
  // Sets the drag length: half the height plus 5. For a sheet 240 high the pointer would go from y
  // 10 to y 135, just over half its height.
  const int height = openFrame()->height();
  QTest::mousePress(header, Qt::LeftButton, {}, QPoint(60, 10));
  QTest::mouseMove(header, QPoint(60, 10 + height / 2 + 5));
  QTest::mouseRelease(header, Qt::LeftButton, {}, QPoint(60, 10 + height / 2 + 5));
  EXPECT_TRUE(route->isClosed());
  EXPECT_FALSE(test::runTask(std::move(task)).has_value());
}

TEST_F(BottomSheetTest, DismissibleSheetClosesOnAnOutsideClick) {
  auto task = showAppBottomSheet(body(), &window);
  ModalRoute* route = ModalRoute::topmost();
  QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_TRUE(route->isClosed());
  EXPECT_FALSE(test::runTask(std::move(task)).has_value());
}

TEST_F(BottomSheetTest, ClosingOneAndOpeningAnotherInOneTurnEndsOnFalse) {
  auto first = showAppBottomSheet(body(), &window);
  AppBottomSheetFrame* firstFrame = openFrame();
  QTest::mouseClick(firstFrame->closeButton(), Qt::LeftButton);
  // No events are processed between the click and this opening, so the first sheet's late signal
  // is still pending.
  auto second = showAppBottomSheet(body(), &window);
  test::runTask(std::move(first));
  test::drainEvents();
  // The late false of the first sheet arrives after the second one's true. The record thus ends on
  // false while a sheet is open, so the last signal alone doesn't show that nothing is open.
  EXPECT_EQ(signals, (std::vector<bool>{true, false, true, false}));
  EXPECT_NE(ModalRoute::topmost(), nullptr);
  // No widget is named here; the topmost route is closed all the same.
  closeTopRoute(nullptr);
  test::runTask(std::move(second));
}

// The app quitting or a page torn down under an open sheet once left the sheet's caller waiting for good.
TEST_F(BottomSheetTest, ASheetWhoseWindowGoesAwayWhileOpenEndsItsCallerWithoutAValue) {
  // A host on the heap can be destroyed in the middle of the test, which the fixture's window
  // can't.
  auto host = std::make_unique<QWidget>();
  host->resize(420, 700);
  show(*host);
  std::optional<std::optional<QVariant>> ended;
  auto caller = awaitSheet(host.get(), ended);
  ASSERT_NE(ModalRoute::topmost(), nullptr);
  // Takes the window away with the open route inside it; the waiting caller must still be resumed,
  // which the drained events give it the chance to do.
  host.reset();
  test::drainEvents();
  ASSERT_TRUE(ended.has_value());
  EXPECT_FALSE(ended->has_value());
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
}

TEST_F(BottomSheetTest, HeaderForms) {
  // A divider is asked for, but without a title there is only the drag handle and no divider.
  auto handleOnly = showAppBottomSheet(body(), &window, {.showDivider = true});
  EXPECT_TRUE(openFrame()->hasDragHandle());
  EXPECT_FALSE(openFrame()->hasDivider());
  closeTopRoute(nullptr);
  test::runTask(std::move(handleOnly));

  auto titled = showAppBottomSheet(body(), &window,
                                   {.titleKey = "changePassword", .icon = SheetIcon{.icon = icons::tune()},
                                    .showDivider = true});
  AppBottomSheetFrame* frame = openFrame();
  EXPECT_TRUE(frame->hasDivider());
  EXPECT_EQ(frame->titleView()->text(), translate("changePassword"));
  // The sheet stays open across the change of language, so its title must follow without being
  // rebuilt by the caller.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::am));
  test::drainEvents();
  EXPECT_EQ(frame->titleView()->text(), QString::fromUtf8("የይለፍ ቃል ይቀይሩ"));  // re-read on the change
  // The controller is one shared instance, so English is put back for later tests as well as for
  // the check below.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  test::drainEvents();
  EXPECT_EQ(frame->titleView()->text(), translate("changePassword"));
  EXPECT_EQ(frame->headerIconView()->icon(), icons::tune());
  EXPECT_EQ(frame->headerIconView()->width(), 24);
  EXPECT_EQ(frame->headerIconView()->currentColor(), theme().onSurface);
  closeTopRoute(nullptr);
  test::runTask(std::move(titled));
}

}  // namespace
}  // namespace tenvora

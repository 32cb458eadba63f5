/*
 * Covers the life of a toast: which one stays active, how its kind and default description are
 * chosen, and how time, hover, drag or tap ends it. It also covers how a toast shares space with a
 * flash bar, and the wording of sync failures in two languages. Toasts run on a fake clock, so a
 * test advances time and then polls the close timer, while animations are jumped to their end. The
 * failure texts need no window and are tested without the fixture.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "core/l10n/LocaleController.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/messages/MessageClock.h"
#include "core/ui/messages/SyncResultToast.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/motion/PausableTimer.h"
#include "tests/core/ui/UiFixture.h"
#include "tests/support/FakeClock.h"

namespace tenvora {
namespace {
using namespace std::chrono_literals;

class ToastTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The fake clock is installed before any toast exists, so that close timers count on it from
    // their start.
    setMessageClock(clock);
    window.resize(800, 600);
    show(window);
  }
  void TearDown() override {
    // The active toast is dismissed while the fake clock is still installed; only then is the
    // clock reset, and the base class drains the events left over.
    dismissActiveToast();
    setMessageClock(nullptr);
    UiFixture::TearDown();
  }
  QList<ToastView*> shownToasts() const {
    QList<ToastView*> shown;
    // A dismissed toast can remain a child of the window until its deletion is processed, so child
    // lookup alone would count too many.
    for (auto* t : window.findChildren<ToastView*>())
      if (!t->isDismissed()) shown << t;
    return shown;
  }
  // Jumps to the end of the entry animation, so that geometry and pointer input are tested at the
  // resting position.
  void settle(ToastView* toast) { toast->entryAnimation()->setCurrentTime(int(kToastEntryDuration.count())); }
  // The press lands at (30, 20) in the toast's own coordinates and the pointer moves only
  // vertically; a negative dy drags upwards.
  void drag(ToastView* toast, int dy) {
    const QPoint start(30, 20);
    QTest::mousePress(toast, Qt::LeftButton, {}, start);
    QTest::mouseMove(toast, start + QPoint(0, dy));
    QTest::mouseRelease(toast, Qt::LeftButton, {}, start + QPoint(0, dy));
  }

  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  QWidget window;
};

TEST_F(ToastTest, OnlyTheNewestOfTwoToastsRemains) {
  showToast(&window, "Saved");
  showToast(&window, "Synced");
  const auto toasts = shownToasts();
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts.front()->title(), "Synced");
  EXPECT_EQ(activeToast(), toasts.front());
}

// A flash bar and a toast share the top-centre area: each keeps its own band, whichever came first,
// and the one left moves up when the other goes.
TEST_F(ToastTest, AToastAndAFlashBarStackInsteadOfCoveringEachOther) {
  // The drawn cards, without the room each widget keeps around them for its shadow or overshoot.
  const auto toastCard = [](ToastView* t) { return t->geometry().adjusted(4, 4, -4, -4); };
  const auto barCard = [](FlashBar* b) { return b->geometry().adjusted(24, 24, -24, -24); };
  for (const bool toastFirst : {true, false}) {
    SCOPED_TRACE(toastFirst ? "toast first" : "flash bar first");
    ToastView* toast = nullptr;
    FlashBar* bar = nullptr;
    if (toastFirst) toast = showToast(&window, "Saved").view();
    bar = CraftedFlush::show(&window, "Newer data arrived", {.isInfo = true});
    if (!toastFirst) toast = showToast(&window, "Saved").view();
    ASSERT_NE(toast, nullptr);
    ASSERT_NE(bar, nullptr);
    settle(toast);
    // Both entry animations must be at their end before the cards are compared, otherwise their
    // positions would be those of a moment in mid-slide.
    bar->transition()->setCurrentTime(int(kFlashTransition.count()));
    EXPECT_FALSE(toastCard(toast).intersects(barCard(bar)))
        << toastCard(toast).y() << "+" << toastCard(toast).height() << " / " << barCard(bar).y();
    // Whichever message was shown first takes the upper band.
    EXPECT_EQ(toastFirst, toastCard(toast).top() < barCard(bar).top());
    // Holds the top of the lower card while both are visible. Once the upper one goes, the
    // remaining card must have a smaller top than this.
    const int alone = toastFirst ? barCard(bar).top() : toastCard(toast).top();
    if (toastFirst) {
      toast->dismiss();
      // The bar moves up within dismiss() itself, as no events run in between.
      EXPECT_LT(barCard(bar).top(), alone);
    }
    CraftedFlush::dismiss();
    // The flash bar leaves with a transition, so that is jumped to its end, and pending deletions
    // are delivered by hand because no event loop is running. The bar pointer must not be used
    // after this. It also clears the window for the next round.
    bar->transition()->setCurrentTime(int(kFlashTransition.count()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!toastFirst) {
      EXPECT_LT(toastCard(toast).top(), alone);
      dismissActiveToast();
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }
}

TEST_F(ToastTest, KindFollowsTheFlagOrderAndTheCallersIconKeepsTheKind) {
  struct Case {
    ToastOptions options;
    ToastKind kind;
  };
  // Flags rank error, warning, info, loading, and success is what remains when none is set. For
  // example, info with loading gives info.
  const std::vector<Case> cases = {
      {{.isError = true, .isInfo = true, .isWarning = true}, ToastKind::error},
      {{.isInfo = true, .isWarning = true}, ToastKind::warning},
      {{.isInfo = true, .isLoading = true}, ToastKind::info},
      {{.isLoading = true}, ToastKind::loading},
      {{}, ToastKind::success},
  };
  for (const auto& c : cases) EXPECT_EQ(toastKindOf(c.options), c.kind);

  showToast(&window, "Heads up", {.icon = icons::home(), .isWarning = true});
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->kind(), ToastKind::warning);
  EXPECT_EQ(activeToast()->icon(), icons::home());
  // No description was passed, so the toast falls back to the standard text of its kind. The
  // custom icon replaces only the picture.
  EXPECT_EQ(activeToast()->description(), "Please be cautious and review the details.");
}

TEST_F(ToastTest, AnErrorToastWithLoadingStays) {
  showToast(&window, "Uploading", {.isError = true, .isLoading = true});
  ToastView* toast = activeToast();
  ASSERT_NE(toast, nullptr);
  EXPECT_EQ(toast->kind(), ToastKind::error);
  EXPECT_EQ(toast->description(), "Please try again or contact support if the issue persists.");
  // The loading flag loses to error when the kind is chosen, but it still suppresses automatic
  // closing: there is no timer, and 60 s of clock time change nothing. Such a toast has to be
  // dismissed explicitly.
  EXPECT_EQ(toast->closeTimer(), nullptr);
  clock->advance(60s);
  test::drainEvents();
  EXPECT_EQ(activeToast(), toast);
  dismissActiveToast();
  EXPECT_EQ(activeToast(), nullptr);
}

TEST_F(ToastTest, ClosesAfterFourSeconds) {
  showToast(&window, "Saved");
  ToastView* toast = activeToast();
  clock->advance(3999ms);
  // Advancing the fake clock is followed by poll(), which makes the timer compare against it. At
  // 3999 ms the toast stays; at exactly 4000 ms it closes.
  toast->closeTimer()->poll();
  EXPECT_FALSE(toast->isDismissed());
  clock->advance(1ms);
  toast->closeTimer()->poll();
  EXPECT_TRUE(toast->isDismissed());
}

TEST_F(ToastTest, HoverPausesTheRemainingTime) {
  showToast(&window, "Saved");
  ToastView* toast = activeToast();
  settle(toast);
  PausableTimer* timer = toast->closeTimer();
  clock->advance(1s);
  // The pointer is first parked near the bottom-left corner, outside the toast, so that the next
  // move really enters it. Going through the window handle lets Qt work out enter and leave
  // itself.
  QTest::mouseMove(window.windowHandle(), QPoint(5, 590));
  QTest::mouseMove(window.windowHandle(), toast->geometry().center());
  EXPECT_TRUE(timer->isPaused());
  // One of the four seconds has been used, leaving 3 s. The 10 s spent hovering are not counted,
  // so after the pointer leaves, 2900 ms is still short and 100 ms more completes the 3 s.
  EXPECT_EQ(timer->remaining(), 3s);
  clock->advance(10s);
  timer->poll();
  EXPECT_FALSE(toast->isDismissed());
  EXPECT_EQ(timer->remaining(), 3s);

  QTest::mouseMove(window.windowHandle(), QPoint(5, 590));
  EXPECT_FALSE(timer->isPaused());
  clock->advance(2900ms);
  timer->poll();
  EXPECT_FALSE(toast->isDismissed());
  clock->advance(100ms);  // 14 s after it appeared
  timer->poll();
  EXPECT_TRUE(toast->isDismissed());
}

TEST_F(ToastTest, DragPastTheThresholdDismissesOneShortReturns) {
  // The threshold is exclusive and equal in both directions: 50 pixels springs back to offset 0,
  // 51 dismisses.
  for (int dy : {50, -50}) {
    showToast(&window, "Saved");
    ToastView* toast = activeToast();
    settle(toast);
    drag(toast, dy);
    EXPECT_FALSE(toast->isDismissed()) << dy;
    // The offset stays where the drag ended until the return animation runs, so it is read before
    // that animation is moved on.
    EXPECT_EQ(toast->dragOffset(), dy);
    toast->returnAnimation()->setCurrentTime(int(kToastReturnDuration.count()));
    EXPECT_EQ(toast->dragOffset(), 0);
  }
  for (int dy : {51, -51}) {
    showToast(&window, "Saved");
    ToastView* toast = activeToast();
    settle(toast);
    drag(toast, dy);
    EXPECT_TRUE(toast->isDismissed()) << dy;
    EXPECT_EQ(activeToast(), nullptr);
  }
}

TEST_F(ToastTest, TapDismisses) {
  showToast(&window, "Saved");
  ToastView* toast = activeToast();
  settle(toast);
  // Press and release at the same point make a tap, which dismisses, whereas a drag of 50 pixels
  // does not.
  QTest::mouseClick(toast, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_TRUE(toast->isDismissed());
  EXPECT_EQ(activeToast(), nullptr);
}

}  // namespace
}  // namespace tenvora

namespace tenvora {
namespace {

TEST(SyncFailureText, SaysWhyAndHowManyInBothLanguages) {
  struct Case {
    SyncOutcome kind;
    int total, queued, refused;
    const char* english;
    const char* amharic;
  };
  // The queued count is the first number and the total the second, as in "1 of 5". A sentence
  // about refused changes appears only in the row where that count is above zero, and the rows
  // with all counts at zero mention no numbers.
  const Case cases[] = {
      {SyncOutcome::incomplete, 2, 2, 0, "Sync incomplete. 2 of 2 changes are still queued.",
       "ማመሳሰሉ አልተጠናቀቀም። ከ2 ለውጦች ውስጥ 2 አሁንም በወረፋ ላይ ናቸው።"},
      {SyncOutcome::incomplete, 5, 1, 2,
       "Sync incomplete. 1 of 5 changes are still queued. 2 of 5 changes were refused by the server.",
       "ማመሳሰሉ አልተጠናቀቀም። ከ5 ለውጦች ውስጥ 1 አሁንም በወረፋ ላይ ናቸው። ከ5 ለውጦች ውስጥ 2 በአገልጋዩ ተቀባይነት አላገኙም።"},
      {SyncOutcome::unreachable, 3, 3, 0, "Sync failed: the server could not be reached. 3 of 3 changes are still queued.",
       "ማመሳሰሉ አልተሳካም፤ አገልጋዩን ማግኘት አልተቻለም። ከ3 ለውጦች ውስጥ 3 አሁንም በወረፋ ላይ ናቸው።"},
      {SyncOutcome::sessionRefused, 0, 0, 0, "Sync stopped: the server refused your session. Please log in again.",
       "ማመሳሰሉ ቆሟል፤ አገልጋዩ የመግቢያ ክፍለ ጊዜዎን አልተቀበለም። እባክዎ በድጋሚ ይግቡ።"},
      {SyncOutcome::timedOut, 4, 1, 0, "Sync timed out. 1 of 4 changes are still queued.",
       "የማመሳሰያው ጊዜ አልፏል። ከ4 ለውጦች ውስጥ 1 አሁንም በወረፋ ላይ ናቸው።"},
      {SyncOutcome::failed, 0, 0, 0, "Sync failed.", "ማመሳሰሉ አልተሳካም።"},
  };
  // This pass runs before any switch, so it relies on English being the starting language.
  for (const auto& c : cases)
    EXPECT_EQ(syncFailureText(c.kind, c.total, c.queued, c.refused), QString::fromUtf8(c.english)) << c.english;
  // syncFailureText takes no language argument and follows the current locale, so the switch must
  // be complete before the second pass. English is restored afterwards because the controller is
  // shared across the process.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::am));
  for (const auto& c : cases)
    EXPECT_EQ(syncFailureText(c.kind, c.total, c.queued, c.refused), QString::fromUtf8(c.amharic)) << c.english;
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
}

}  // namespace
}  // namespace tenvora

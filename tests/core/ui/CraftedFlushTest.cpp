/*
 * Checks the bars that CraftedFlush shows over a window: their kind and default text, replacement,
 * width, timed leave and swipe. Time comes from a fake clock installed for the whole fixture, and
 * transitions are moved by setting their current time, so no test waits. CraftedFlush holds the
 * current bar in static state, which is why every test ends with a dismiss.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/messages/MessageClock.h"
#include "core/ui/motion/PausableTimer.h"
#include "tests/core/ui/UiFixture.h"
#include "tests/support/FakeClock.h"

namespace tenvora {
namespace {
using namespace std::chrono_literals;

class CraftedFlushTest : public test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // Installed before a bar is shown, so that duration timers count from fake time and not from
    // the real clock.
    setMessageClock(clock);
    window.resize(600, 400);
    show(window);
  }
  void TearDown() override {
    // The static current bar must go while its window and the fake clock still exist. Members are
    // destroyed only after TearDown returns.
    CraftedFlush::dismiss();
    setMessageClock(nullptr);
    UiFixture::TearDown();
  }
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  QWidget window;
};

TEST_F(CraftedFlushTest, KindsAndDefaultDescriptions) {
  struct Case {
    FlashOptions options;
    SnackBarType type;
    QString description;
  };
  // The first case sets both isError and isInfo and expects failure: error outranks info. With no
  // flag set, the bar is a success.
  const std::vector<Case> cases = {
      {{.isError = true, .isInfo = true}, SnackBarType::failure,
       "Please try again or contact support if the issue persists."},
      {{.isInfo = true}, SnackBarType::info, "Here's some information you should know."},
      {{}, SnackBarType::success, "Your action was completed successfully."},
  };
  for (const auto& c : cases) {
    FlashBar* bar = CraftedFlush::show(&window, "Done", c.options);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->type(), c.type);
    EXPECT_EQ(bar->description(), c.description);
  }
}

TEST_F(CraftedFlushTest, SecondShowDismissesTheVisibleBar) {
  // A QPointer turns null when its object is deleted, which makes the last check possible. A raw
  // pointer would dangle there.
  QPointer<FlashBar> first = CraftedFlush::show(&window, "Invited");
  FlashBar* second = CraftedFlush::show(&window, "Removed");
  EXPECT_TRUE(first->isLeaving());
  EXPECT_FALSE(second->isLeaving());
  EXPECT_EQ(CraftedFlush::current(), second);
  // Jumping to the end of the leave transition is what triggers the bar's deletion. That deletion
  // is only posted, so the next line delivers it by force instead of relying on an event loop.
  first->transition()->setCurrentTime(int(kFlashTransition.count()));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
}

TEST_F(CraftedFlushTest, LongDescriptionWidensUpToTheWindowLessSixteen) {
  FlashBar* shortBar = CraftedFlush::show(&window, "Saved", {.description = QString("Short")});
  EXPECT_LT(shortBar->contentWidth(), 200);
  FlashBar* longBar = CraftedFlush::show(&window, "Saved", {.description = QString(200, 'w')});
  // Two hundred wide letters need far more than the window offers, so the width stops at 600 - 16
  // = 584.
  EXPECT_EQ(longBar->contentWidth(), 600 - 16);
}

TEST_F(CraftedFlushTest, LeavesAfterItsDurationButStaysCurrent) {
  FlashBar* bar = CraftedFlush::show(&window, "Saved", {.duration = 2s});
  // One millisecond short of the 2 s duration the bar stays; at exactly 2000 ms it leaves.
  // Advancing the fake clock does nothing by itself, so poll() makes the timer look at it.
  clock->advance(1999ms);
  bar->durationTimer()->poll();
  EXPECT_FALSE(bar->isLeaving());
  clock->advance(1ms);
  bar->durationTimer()->poll();
  EXPECT_TRUE(bar->isLeaving());
  EXPECT_EQ(CraftedFlush::current(), bar);
  CraftedFlush::dismiss();
  EXPECT_EQ(CraftedFlush::current(), nullptr);
}

TEST_F(CraftedFlushTest, HorizontalSwipeDismisses) {
  FlashBar* bar = CraftedFlush::show(&window, "Saved");
  // Ends the entrance first, so the swipe acts on a bar at rest.
  bar->transition()->setCurrentTime(int(kFlashTransition.count()));
  const QPoint start(bar->width() / 2, bar->height() / 2);
  QTest::mousePress(bar, Qt::LeftButton, {}, start);
  // A drag of 40 pixels is let go, while one of 120 to the other side dismisses.
  QTest::mouseMove(bar, start + QPoint(40, 0));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(40, 0));
  EXPECT_FALSE(bar->isLeaving());
  QTest::mousePress(bar, Qt::LeftButton, {}, start);
  QTest::mouseMove(bar, start + QPoint(-120, 0));
  QTest::mouseRelease(bar, Qt::LeftButton, {}, start + QPoint(-120, 0));
  EXPECT_TRUE(bar->isLeaving());
}

}  // namespace
}  // namespace tenvora

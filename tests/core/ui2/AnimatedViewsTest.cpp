/*
 * Exercises the scroll-to-top button, the float that shows and hides it, the field wrapper that
 * animates between children, and the floating logo. Scroll positions are set directly on the bar,
 * and the hide delay runs on a fake clock that is polled by hand. Animations are settled or set to
 * exact times, so intermediate states can be checked without waiting.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/ui/animated/AnimatedLogo.h"
#include "core/ui/animated/ScrollToTopButton.h"
#include "core/ui/animated/ScrollToTopFloat.h"
#include "core/ui/motion/PausableTimer.h"
#include "tests/support/FakeClock.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora::test {
namespace {

class AnimatedViewsTest : public UiFixture {};

TEST_F(AnimatedViewsTest, ScrollToTopScrollsBackAndChangesNothingAtTheTop) {
  QScrollArea area;
  auto* tall = new QWidget;
  tall->setMinimumSize(100, 2000);
  area.setWidget(tall);
  area.resize(120, 200);
  show(area);
  ScrollToTopButton button(area.verticalScrollBar());
  // Pressing while already at the top must leave the value at 0; the second press starts from 700
  // and has to bring it back.
  button.press();
  settleAnimations(&area);
  EXPECT_EQ(area.verticalScrollBar()->value(), 0);
  area.verticalScrollBar()->setValue(700);
  button.press();
  settleAnimations(&area);
  EXPECT_EQ(area.verticalScrollBar()->value(), 0);
  // The button has no parent, so settling the area does not reach its own pop animation.
  settleAnimations(&button);
  EXPECT_DOUBLE_EQ(button.popScale(), 1.0);
}

TEST_F(AnimatedViewsTest, AFloatedButtonGrowsInPastAHundredAndItsScrollOutlivesItsRemoval) {
  QScrollArea area;
  auto* tall = new QWidget;
  tall->setMinimumSize(100, 3000);
  area.setWidget(tall);
  area.resize(200, 300);
  show(area);
  auto clock = std::make_shared<FakeClock>();
  QScrollBar* bar = area.verticalScrollBar();
  // Places the button 20 from the right and 140 from the bottom of the 200 by 300 area.
  // QRect::right() is left + width - 1, hence the extra -1 in the check below.
  ScrollToTopFloat float_(bar, &area, clock, [](QSize s) { return QRect(QPoint(200 - 20 - s.width(), 300 - 140 - s.height()), s); });
  bar->setValue(100);
  // The limit is exclusive: nothing at 100, a button at 101.
  EXPECT_EQ(float_.button(), nullptr) << "not at 100";
  bar->setValue(101);
  ScrollToTopButton* first = float_.button();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->geometry().right(), 200 - 20 - 1);
  EXPECT_EQ(first->popAnimation()->duration(), 500);
  first->popAnimation()->setCurrentTime(250);
  EXPECT_GT(first->popScale(), 0.0);
  EXPECT_LT(first->popScale(), 1.0);
  first->popAnimation()->setCurrentTime(500);
  EXPECT_DOUBLE_EQ(first->popScale(), 1.0);

  // Scrolling cancels the hide; the end of scrolling starts the 2 s anew.
  clock->advance(std::chrono::milliseconds(1500));
  // This scroll comes 1500 ms after the button appeared. Another 1500 ms makes 3000 in total but
  // only 1500 since the scroll, so the button stays; 600 more gives 2100, past the 2 s, and it
  // goes.
  bar->setValue(400);
  clock->advance(std::chrono::milliseconds(1500));
  float_.hideTimer()->poll();
  EXPECT_EQ(float_.button(), first);
  clock->advance(std::chrono::milliseconds(600));
  float_.hideTimer()->poll();
  EXPECT_EQ(float_.button(), nullptr);
  drainEvents();

  // Shown again, it grows in again; its press scrolls to the top although it goes at 100.
  bar->setValue(900);
  ScrollToTopButton* second = float_.button();
  ASSERT_NE(second, nullptr);
  EXPECT_LT(second->popScale(), 1.0);
  second->press();
  QVariantAnimation* scroll = second->scrollAnimation();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->duration(), 500);
  // At 400 of 500 ms the list is already within 100 of the top, so the button is removed while its
  // scroll is unfinished. The animation is used again after that, so it must not be destroyed
  // together with the button.
  scroll->setCurrentTime(400);
  drainEvents();
  EXPECT_EQ(float_.button(), nullptr) << "gone once the list is back within 100";
  ASSERT_NE(scroll, nullptr);
  scroll->setCurrentTime(500);
  EXPECT_EQ(bar->value(), 0);
}

TEST_F(AnimatedViewsTest, FieldWrapperAnimatesOnlyANewIdentity) {
  auto* email = new QLabel("e-mail");
  AnimatedFieldWrapper wrapper(email, "email-field");
  wrapper.resize(200, 40);
  show(wrapper);
  // The key decides, not the widget: a different label under the same key starts no switch and the
  // first label stays as the child.
  wrapper.setChild(new QLabel("another e-mail"), "email-field");
  EXPECT_FALSE(wrapper.isSwitching());
  EXPECT_EQ(wrapper.child(), email);
  auto* phone = new QLabel("phone");
  wrapper.setChild(phone, "phone-field");
  EXPECT_TRUE(wrapper.isSwitching());
  // The switch counts as over only once its animation has ended and the pending events have run.
  settleAnimations(&wrapper);
  drainEvents();
  EXPECT_FALSE(wrapper.isSwitching());
  EXPECT_EQ(wrapper.child(), phone);
}

TEST_F(AnimatedViewsTest, LogoFloatsWithinItsAmplitude) {
  AnimatedLogo logo(new QLabel("logo"));
  // Both bounds are inclusive, so a logo at its full amplitude of 10 passes.
  EXPECT_GE(logo.offset(), -10);
  EXPECT_LE(logo.offset(), 10);
}

}  // namespace
}  // namespace tenvora::test

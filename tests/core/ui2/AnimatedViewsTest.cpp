#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/ui/animated/AnimatedLogo.h"
#include "core/ui/animated/ScrollToTopButton.h"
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
  button.press();
  settleAnimations(&button);
  EXPECT_EQ(area.verticalScrollBar()->value(), 0);
  area.verticalScrollBar()->setValue(700);
  button.press();
  settleAnimations(&button);
  EXPECT_EQ(area.verticalScrollBar()->value(), 0);
  EXPECT_DOUBLE_EQ(button.popScale(), 1.0);
}

TEST_F(AnimatedViewsTest, FieldWrapperAnimatesOnlyANewIdentity) {
  auto* email = new QLabel("e-mail");
  AnimatedFieldWrapper wrapper(email, "email-field");
  wrapper.resize(200, 40);
  show(wrapper);
  wrapper.setChild(new QLabel("another e-mail"), "email-field");
  EXPECT_FALSE(wrapper.isSwitching());
  EXPECT_EQ(wrapper.child(), email);
  auto* phone = new QLabel("phone");
  wrapper.setChild(phone, "phone-field");
  EXPECT_TRUE(wrapper.isSwitching());
  settleAnimations(&wrapper);
  drainEvents();
  EXPECT_FALSE(wrapper.isSwitching());
  EXPECT_EQ(wrapper.child(), phone);
}

TEST_F(AnimatedViewsTest, LogoFloatsWithinItsAmplitude) {
  AnimatedLogo logo(new QLabel("logo"));
  EXPECT_GE(logo.offset(), -10);
  EXPECT_LE(logo.offset(), 10);
}

}  // namespace
}  // namespace tenvora::test

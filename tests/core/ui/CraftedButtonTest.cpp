/*
 * Drives CraftedButton as a shown widget: each test builds one from an options struct, shows it
 * through the fixture, then reads its child views, cursor, paint colours or animation state. State
 * is set both at construction and later through setLoading and setDisabledState, so changes on a
 * live button are covered too. Presses are counted in a local int captured by reference, which
 * lets one test prove that a tap was dropped and that a later one gets through.
 */
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/widgets/SmallSpinner.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

class CraftedButtonTest : public test::UiFixture {};

TEST_F(CraftedButtonTest, LoadingShowsSpinnerKeepsLabelAndIgnoresTaps) {
  int presses = 0;
  CraftedButton button({.label = "Save", .onPressed = [&] { ++presses; }, .icon = icons::check(), .isLoading = true});
  show(button);
  EXPECT_TRUE(button.spinner()->isVisible());
  EXPECT_FALSE(button.iconView()->isVisible());
  EXPECT_TRUE(button.labelView()->isVisible());
  EXPECT_EQ(button.cursor().shape(), Qt::ArrowCursor);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(presses, 0);

  // The same button and counter carry on. A final count of 1, not 2, shows that the tap made while
  // loading was dropped and not kept for later.
  button.setLoading(false);
  EXPECT_FALSE(button.spinner()->isVisible());
  EXPECT_TRUE(button.iconView()->isVisible());
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(presses, 1);
}

TEST_F(CraftedButtonTest, SpinnerIsMadeOnFirstLoadBetweenIconAndLabel) {
  CraftedButton button({.label = "Save", .icon = icons::check()});
  show(button);
  // A button that does not start out loading has a null spinner. Callers must check for null until
  // setLoading(true) has run once or isLoading was set at construction.
  EXPECT_EQ(button.spinner(), nullptr);
  button.setLoading(true);
  // The spinner has just joined a visible button, and Qt layouts place new children through a
  // posted event. Without this call its position could still be the unplaced one.
  QCoreApplication::processEvents();
  ASSERT_NE(button.spinner(), nullptr);
  EXPECT_TRUE(button.spinner()->isVisible());
  // Plain x() is relative to the direct parent. Mapping to the button gives both views one origin,
  // even when they sit in different containers.
  const auto left = [&](QWidget* w) { return w->mapTo(&button, QPoint(0, 0)).x(); };
  EXPECT_LT(left(button.spinner()), left(button.labelView()));
  button.setLoading(false);
  EXPECT_FALSE(button.spinner()->isVisible());
  EXPECT_TRUE(button.iconView()->isVisible());
}

TEST_F(CraftedButtonTest, LoadingLabelReplacesTheLabel) {
  auto* waiting = new TextView("Saving", QFont(), [] { return theme().onSurface; });
  CraftedButton button({.label = "Save", .isLoading = true, .loadingLabel = waiting});
  show(button);
  EXPECT_FALSE(button.labelView()->isVisible());
  EXPECT_TRUE(waiting->isVisible());
}

TEST_F(CraftedButtonTest, DisabledDropsColoursUnlessKept) {
  const QColor accent(0x12, 0x34, 0x56);
  int presses = 0;
  // Both buttons add to the same counter, so the zero further down covers the two of them at once.
  CraftedButton plain({.label = "Go", .onPressed = [&] { ++presses; }, .icon = icons::send(),
                       .iconColor = accent, .backgroundColor = accent, .borderColor = accent, .labelColor = accent,
                       .outlined = true, .disabled = true});
  CraftedButton kept({.label = "Go", .onPressed = [&] { ++presses; }, .icon = icons::send(), .iconColor = accent,
                      .backgroundColor = accent, .borderColor = accent, .labelColor = accent, .outlined = true,
                      .disabled = true, .keepColorsWhenDisabled = true});
  show(plain);
  show(kept);
  EXPECT_EQ(plain.fillColor().alpha(), 0);
  EXPECT_EQ(plain.borderPenColor().alpha(), 0);
  EXPECT_EQ(plain.labelPaintColor(), withAlpha(theme().onSurface, 100));
  EXPECT_EQ(plain.iconPaintColor(), material::grey());
  // With keepColorsWhenDisabled only the look survives: all four colours stay as given, yet the
  // click on this button below still counts nothing.
  EXPECT_EQ(kept.fillColor(), accent);
  EXPECT_EQ(kept.borderPenColor(), accent);
  EXPECT_EQ(kept.labelPaintColor(), accent);
  EXPECT_EQ(kept.iconPaintColor(), accent);
  QTest::mouseClick(&plain, Qt::LeftButton);
  QTest::mouseClick(&kept, Qt::LeftButton);
  EXPECT_EQ(presses, 0);

  // Only this button is clicked again, so the count of 1 comes from its callback, kept through the
  // disabled period.
  plain.setDisabledState(false);
  QTest::mouseClick(&plain, Qt::LeftButton);
  EXPECT_EQ(presses, 1);
}

TEST_F(CraftedButtonTest, PassiveNeverPressesButShowsTheClickPointer) {
  int presses = 0;
  // Both flags are set, and the pointer cursor still shows. A loading button, by contrast, gets
  // the arrow.
  CraftedButton button({.label = "Pill", .onPressed = [&] { ++presses; }, .disabled = true, .passive = true});
  show(button);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(button.cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(CraftedButtonTest, RotatingIconsTurnOnEachTapAndBack) {
  CraftedButton button({.label = "More", .icon = icons::chevronRight(), .trailingIcon = icons::chevronRight(),
                        .rotateIconsOnTap = true});
  show(button);
  QTest::mouseClick(&button, Qt::LeftButton);
  // The flags are read right after the click with no wait for an animation, so they tell the state
  // being turned to, not how far the turn has come.
  EXPECT_TRUE(button.leadingTurned());
  EXPECT_TRUE(button.trailingTurned());
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_FALSE(button.leadingTurned());
  EXPECT_FALSE(button.trailingTurned());
}

TEST_F(CraftedButtonTest, LeavingTheLoadingStateReplaysTheEntrance) {
  CraftedButton button({.label = "Save", .isLoading = true});
  show(button);
  // Runs the first entrance to its end. Only from 1.0 can the drop below 0.01 after
  // setLoading(false) be seen as a restart.
  test::settleAnimations(&button);
  EXPECT_DOUBLE_EQ(button.entrance()->progress(), 1.0);
  button.setLoading(false);
  EXPECT_LT(button.entrance()->progress(), 0.01);
  // Jumps the animation clock instead of waiting in real time. The wide band of 0.2 to 0.8 accepts
  // different easing curves but rejects an entrance that stands still or is already over.
  button.entrance()->animation()->setCurrentTime(150);
  EXPECT_GT(button.entrance()->progress(), 0.2);
  EXPECT_LT(button.entrance()->progress(), 0.8);
}

}  // namespace
}  // namespace tenvora

namespace tenvora {
namespace {

// Reopening the unnamed namespace in one source file reaches the same namespace, so the fixture
// class above is still in scope and this test joins its suite.
TEST_F(CraftedButtonTest, RotatingLeadingViewTurnsToo) {
  auto* leading = new QWidget;
  // A bare QWidget has no size hint of its own, so the fixed size gives the layout something to
  // place.
  leading->setFixedSize(16, 16);
  CraftedButton button({.label = "Sort", .leading = leading, .rotateIconsOnTap = true});
  show(button);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_TRUE(button.leadingTurned());
  test::settleAnimations(&button);
  ASSERT_NE(leading->graphicsEffect(), nullptr);
}

}  // namespace
}  // namespace tenvora

/*
 * Drives the circular reveal between light and dark themes and checks its corner, radius and
 * snapshot, plus the brightness values handed to the apply callback. Each test builds a 400 by 300
 * view, jumps the animation to a chosen time, and changes the mode to see whether a new reveal
 * starts.
 */
#include <gtest/gtest.h>

#include "app/theme/ThemeSwitchTransition.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

class ThemeSwitchTransitionTest : public test::UiFixture {
 protected:
  std::unique_ptr<ThemeSwitchTransition> make(ThemeMode mode) {
    auto* frame = new QWidget;
    auto view = std::make_unique<ThemeSwitchTransition>(
        frame, mode, [this] { return platformDark; }, [this](bool light) { applied.push_back(light); });
    view->resize(400, 300);
    show(*view);
    test::drainEvents();
    return view;
  }
  static void finish(ThemeSwitchTransition& view) {
    view.animation()->setCurrentTime(int(kThemeRevealDuration.count()));
  }
  std::optional<bool> platformDark;
  std::vector<bool> applied;
};

TEST_F(ThemeSwitchTransitionTest, FirstFrameIsRevealedFromTheCornerOfItsBrightness) {
  auto view = make(ThemeMode::dark);
  EXPECT_EQ(view->circleCentre(), QPointF(400, 0));
  EXPECT_FALSE(view->hasSnapshot());
  EXPECT_EQ(applied, std::vector<bool>{false});
}

TEST_F(ThemeSwitchTransitionTest, LightToDarkGrowsFromTopRightOverThePicture) {
  auto view = make(ThemeMode::light);
  finish(*view);
  view->setThemeMode(ThemeMode::dark);
  EXPECT_TRUE(view->hasSnapshot());
  EXPECT_EQ(view->circleCentre(), QPointF(400, 0));
  view->animation()->setCurrentTime(250);
  // The full radius is the view's diagonal, sqrt(400² + 300²) = 500, so halfway through it is 250.
  EXPECT_NEAR(view->circleRadius(), 0.5 * 500, 1.0);  // the curve is symmetric about its middle
  finish(*view);
  EXPECT_FALSE(view->hasSnapshot());
  view->setThemeMode(ThemeMode::light);
  // Turning light starts from the bottom-left corner, opposite the top-right one used for dark.
  EXPECT_EQ(view->circleCentre(), QPointF(0, 300));
  EXPECT_EQ(applied, (std::vector<bool>{true, false, true}));
}

TEST_F(ThemeSwitchTransitionTest, ModeChangeRevealsEvenWithTheSameBrightness) {
  platformDark = true;
  auto view = make(ThemeMode::system);
  finish(*view);
  // System already resolves to dark here, yet the change of mode alone applies the theme a second
  // time and restarts the reveal.
  view->setThemeMode(ThemeMode::dark);
  EXPECT_LT(view->progress(), 0.01);
  EXPECT_EQ(applied.size(), 2u);
}

TEST_F(ThemeSwitchTransitionTest, SameModeAndBrightnessDoesNothing) {
  auto view = make(ThemeMode::light);
  finish(*view);
  view->setThemeMode(ThemeMode::light);
  EXPECT_DOUBLE_EQ(view->progress(), 1.0);
  EXPECT_EQ(applied.size(), 1u);
}

TEST_F(ThemeSwitchTransitionTest, PlatformBrightnessChangeUnderSystemReveals) {
  auto view = make(ThemeMode::system);
  finish(*view);
  platformDark = true;
  // Passing the same mode again makes the view re-read the platform brightness.
  view->setThemeMode(ThemeMode::system);
  EXPECT_FALSE(view->currentLight());
  EXPECT_LT(view->progress(), 0.01);
}

}  // namespace
}  // namespace tenvora

/*
 * Pins the numbers behind the layout and the theme: the window widths at which the layout changes,
 * the padding kept at the bottom edge, and the light and dark colours with their gradients. The
 * padding tests also count breadcrumbs, which is how they tell a computed value from a remembered
 * one. Most checks are exact, so a changed constant needs a matching change here.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/calendar/format/BottomPadding.h"
#include "core/calendar/format/ThemeColors.h"
#include "core/calendar/format/WidthClasses.h"
#include "tests/support/RecordingCrashReporter.h"
#include "tests/support/CalendarScopes.h"

namespace tenvora {
namespace {

TEST(WidthClasses, Boundaries) {
  struct Case {
    double width;
    bool wide;
    bool medium;
    double contentLimit;
  };
  // Both limits belong to the class above them: 1200 is wide and 1199.9 medium, 600 is medium and
  // 599.9 neither.
  const Case cases[] = {
      {1200, true, false, 1200}, {1199.9, false, true, 1200}, {600, false, true, 1200},
      {599.9, false, false, 600}, {599, false, false, 600},   {0, false, false, 600},
      {2560, true, false, 1200},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isWideScreen(c.width), c.wide) << c.width;
    EXPECT_EQ(isMediumScreen(c.width), c.medium) << c.width;
    EXPECT_EQ(responsiveContentMaxWidth(c.width), c.contentLimit) << c.width;
  }
  // An explicit limit replaces the default whatever the width, whether larger or smaller.
  EXPECT_EQ(responsiveContentMaxWidth(599, 800.0), 800);
  EXPECT_EQ(responsiveContentMaxWidth(1400, 480.0), 480);
}

class BottomPaddingTest : public ::testing::Test {
 protected:
  void SetUp() override { setCrashReporter(reporter); }
  void TearDown() override { setCrashReporter(nullptr); }
  std::shared_ptr<test::RecordingCrashReporter> reporter = std::make_shared<test::RecordingCrashReporter>();
};

TEST_F(BottomPaddingTest, BannerRoomOnlyOnNarrowWindows) {
  // Below 600 the sum is 8 + 120 for the banner. A third argument replaces the 120 (8 + 110 =
  // 118), and the system inset is added on top (8 + 120 + 24 = 152).
  EXPECT_EQ(bottomBarPadding(599, 0), 128);
  EXPECT_EQ(bottomBarPadding(1200, 0), 8);
  EXPECT_EQ(bottomBarPadding(600, 0), 8);
  EXPECT_EQ(bottomBarPadding(400, 0, 110), 118);
  EXPECT_EQ(bottomBarPadding(400, 24), 152);
}

TEST_F(BottomPaddingTest, SystemPaddingIsMemoisedPerInset) {
  EXPECT_EQ(systemNavPadding(31), 39);
  // Taken after the first call, so that the repeated calls can be shown to log nothing more.
  const auto logged = reporter->breadcrumbs.size();
  EXPECT_GE(logged, 1u);
  EXPECT_EQ(systemNavPadding(31), 39);
  // Without the memo's whole-number key, 31.6 would count as a new inset and log again.
  EXPECT_EQ(systemNavPadding(31.6), 39);  // the same whole inset: the memo answers
  EXPECT_EQ(reporter->breadcrumbs.size(), logged);
  // Another inset is computed anew, giving 0 + 8 and exactly one more breadcrumb.
  EXPECT_EQ(systemNavPadding(0), 8);
  EXPECT_EQ(reporter->breadcrumbs.size(), logged + 1);
  EXPECT_EQ(reporter->breadcrumbs.back().level, CrashBreadcrumbLevel::debug);
}

TEST(ThemeColors, LightAndDarkColumns) {
  struct Pair {
    // A plain function pointer, so each colour helper is one row of the table.
    QColor (*helper)(Brightness);
    QRgb light;
    QRgb dark;
  };
  const Pair pairs[] = {
      {pageBackgroundColor, 0xFFF6F7F9, 0xFF1D1E21},  {cardSurfaceColor, 0xFFFFFFFF, 0xFF16171A},
      {chipSurfaceColor, 0xFFFFFFFF, 0xFF1C1C1C},     {mutedFillColor, 0xFFF6F7F9, 0xFF333333},
      {panelFillColor, 0xFFF6F7F9, 0xFF16171A},       {contrastForegroundColor, 0xFF000000, 0xFFFFFFFF},
      {neutralFillColor, 0xFFE8E9EB, 0xFF333333},     {tabBarColor, 0xFFE8E9EB, 0xFF1D1E21},
      {contrastSurfaceColor, 0xFFFFFFFF, 0xFF000000}, {alternateRowColor, 0xFFF6F7F9, 0xFF141414},
      {fadeBaseColor, 0xFFD7D8DA, 0xFF333333},        {panelColor, 0xFFFFFFFF, 0xFF141414},
      {placeholderIconColor, 0xFF9D9D9D, 0xFFAFAFAF}, {sheetCloseButtonColor, 0xFFF9F9FB, 0xFF1D1E21},
  };
  for (const auto& p : pairs) {
    // QRgb is laid out as 0xAARRGGBB and rgba() includes the alpha, so opacity is checked as well.
    EXPECT_EQ(p.helper(Brightness::light).rgba(), p.light);
    EXPECT_EQ(p.helper(Brightness::dark).rgba(), p.dark);
  }
  // Neighbouring list rows differ in both modes.
  for (Brightness b : {Brightness::light, Brightness::dark}) EXPECT_NE(alternateRowColor(b), cardSurfaceColor(b));
}

TEST(ThemeColors, GradientsInBoxCoordinates) {
  const QLinearGradient page = suspendedPageGradient(Brightness::dark).toLinearGradient();
  // In object mode the coordinates are fractions of the painted box, so one gradient fits any
  // size.
  EXPECT_EQ(page.coordinateMode(), QGradient::ObjectMode);
  EXPECT_DOUBLE_EQ(page.start().x(), 0.1);
  EXPECT_DOUBLE_EQ(page.start().y(), 0.35);
  EXPECT_DOUBLE_EQ(page.finalStop().x(), 0.9);
  EXPECT_DOUBLE_EQ(page.finalStop().y(), 0.7);
  // Fatal, because the next lines index the second stop.
  ASSERT_EQ(page.stops().size(), 2);
  EXPECT_DOUBLE_EQ(page.stops()[1].first, 0.6);
  EXPECT_EQ(page.stops()[1].second.rgba(), 0xFF0B2438u);

  const QLinearGradient panel = panelGradient(Brightness::light).toLinearGradient();
  // Both points lie at half height, so the colour runs straight from the left edge to the right.
  EXPECT_EQ(panel.start(), QPointF(0, 0.5));
  EXPECT_EQ(panel.finalStop(), QPointF(1, 0.5));
  EXPECT_EQ(panel.stops()[0].second.rgba(), 0xFFFFFFFFu);
  EXPECT_EQ(panel.stops()[1].second.rgba(), 0xFFF6F7F9u);
  EXPECT_DOUBLE_EQ(panel.stops()[1].first, 1.0);
  const AlignedGradient flat = panelGradient(Brightness::dark);
  // In dark mode both ends are equal and the panel looks plain.
  EXPECT_EQ(flat.colors[0], flat.colors[1]);
}

}  // namespace
}  // namespace tenvora

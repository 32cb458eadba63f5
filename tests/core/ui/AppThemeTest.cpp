/*
 * Checks the colours of the light and dark themes: the contrast arithmetic, the readability of
 * text and borders on plain and tinted fills, the exact palette values and the switch from one
 * theme to the other. applyTheme changes state shared by the whole application, and theme() and
 * the surface colour functions answer for the theme applied last, so a theme must be applied
 * before they are read. The fixture puts the light theme back after its tests. Palettes from
 * buildThemeColors can be compared without applying either theme.
 */
#include <gtest/gtest.h>

#include "app/theme/AppTheme.h"
#include "core/ui/theme/Contrast.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "tests/core/ui/UiFixture.h"

namespace tenvora {
namespace {

class AppThemeTest : public test::UiFixture {
 protected:
  // Runs even when an assertion ended the test early, so a dark theme doesn't leak into the next
  // test.
  void TearDown() override {
    applyTheme(*qApp, true);
    UiFixture::TearDown();
  }
};

TEST(Contrast, RatiosOfKnownPairs) {
  // The scale runs from 1 for equal colours to 21 for black on white, which is (1 + 0.05) / (0 +
  // 0.05) in relative luminance.
  EXPECT_NEAR(contrastRatio(Qt::black, Qt::white), 21.0, 1e-6);
  EXPECT_NEAR(contrastRatio(Qt::white, Qt::white), 1.0, 1e-6);
  EXPECT_NEAR(contrastRatio(QColor(0x767676), Qt::white), 4.54, 0.01);  // the lightest grey that passes on white
  // A see-through foreground counts as the colour behind it, so this is white on white and gives 1
  // instead of 21.
  EXPECT_NEAR(contrastRatio(withOpacity(Qt::black, 0.0), Qt::white), 1.0, 1e-6);  // invisible text
}

// Tinted fills of both themes (chips, options, panels): the tint's readable shade meets the text ratio.
TEST_F(AppThemeTest, ReadableTintsMeetTheTextRatioOnTintedFillsOfBothThemes) {
  const QColor tints[] = {QColor(0x43A047), QColor(0xFB8C00), QColor(0xE53935), QColor(0x1E88E5), QColor(0xFFEB3B),
                          QColor(0x9E9E9E)};
  for (const bool light : {true, false}) {
    applyTheme(*qApp, light);
    // The surfaces are fetched inside the theme loop because these functions return the current
    // theme's colours.
    for (const QColor& surface : {cardSurfaceColor(), pageBackgroundColor(), chipSurfaceColor()})
      for (const QColor& tint : tints)
        for (const double opacity : {0.1, 0.18, 0.3}) {
          // Contrast needs the colour that is really seen, so the translucent tint is flattened
          // onto the surface before anything is measured against it.
          const QColor fill = laidOver(withOpacity(tint, opacity), surface);
          EXPECT_GE(contrastRatio(readableTint(tint, fill), fill), kTextContrast)
              << tint.name().toStdString() << " at " << opacity << (light ? " light" : " dark");
          // The third argument sets the ratio to reach; without it, as above, the shade has to
          // meet the text ratio.
          EXPECT_GE(contrastRatio(readableTint(tint, fill, kLargeTextContrast), fill), kLargeTextContrast);
        }
  }
  applyTheme(*qApp, true);
}

// The pairs each theme promises: body text on its surfaces, and the tinted chips and buttons of the
// yearly chart, the completion options and the payment chips (text 4.5:1, borders 3:1).
TEST_F(AppThemeTest, ContrastPairsHoldInBothThemes) {
  const QColor tints[] = {QColor(0x43A047), QColor(0xE53935), QColor(0x1E88E5), QColor(0x5E35B1),  // chart chips
                          QColor(0x2E7D32), QColor(0x1565C0), QColor(0xEF6C00), QColor(0x3949AB),  // options
                          QColor(0xFB8C00)};                                                       // due soon
  for (const bool light : {true, false}) {
    applyTheme(*qApp, light);
    const char* look = light ? " light" : " dark";
    // Taken after applyTheme so that it refers to this round's palette.
    const ThemeColors& t = theme();
    // The card colour can be translucent, as in the dark theme with alpha 0.85, so it is laid over
    // the surface before it serves as a background.
    const QColor card = laidOver(t.card, t.surface);
    const struct {
      const char* name;
      QColor foreground, background;
    } pairs[] = {{"onSurface/surface", t.onSurface, t.surface},   {"onSurface/card", t.onSurface, card},
                 {"onSurface/canvas", t.onSurface, t.canvas},     {"onSurface/field", t.onSurface, t.fieldFill},
                 {"onSurface/page", t.onSurface, pageBackgroundColor()},
                 {"onSurface/cardSurface", t.onSurface, cardSurfaceColor()}};
    for (const auto& pair : pairs)
      EXPECT_GE(contrastRatio(pair.foreground, pair.background), kTextContrast) << pair.name << look;
    for (const QColor& surface : {cardSurfaceColor(), pageBackgroundColor(), card})
      for (const QColor& tint : tints) {
        // Content and border are both measured against the fill they sit on, not against the
        // surface around it.
        const TintedColors c = tintedColors(tint, surface);
        EXPECT_GE(contrastRatio(c.content, c.fill), kTextContrast) << tint.name().toStdString() << look;
        EXPECT_GE(contrastRatio(c.border, c.fill), kLargeTextContrast) << tint.name().toStdString() << look;
        // The solid fill depends on the tint alone, not on a surface, so the failure message
        // leaves out the theme.
        EXPECT_GE(contrastRatio(Qt::white, solidTintUnderWhite(tint)), kTextContrast) << tint.name().toStdString();
      }
  }
}

TEST_F(AppThemeTest, PalettesDifferByBrightness) {
  struct Case {
    const char* role;
    // A pointer to member lets one row read the same field from both palettes.
    QColor ThemeColors::*member;
    QColor light, dark;
  };
  // Expected values, light before dark. Tertiary is the one role listed with the same value in
  // both.
  const std::vector<Case> cases = {
      {"primary", &ThemeColors::primary, QColor(0x5A9BD5), QColor(0x388CDC)},
      {"surface", &ThemeColors::surface, QColor(0xF1F2F4), QColor(0x050505)},
      {"onSurface", &ThemeColors::onSurface, QColor(0x202121), QColor(0xE1E1E1)},
      {"error", &ThemeColors::error, QColor(0xD32F2F), QColor(0xC62828)},
      {"fieldFill", &ThemeColors::fieldFill, QColor(0xFFFFFF), QColor(0x16171A)},
      {"canvas", &ThemeColors::canvas, QColor(0xFFFFFF), QColor(0x141414)},
      {"hint", &ThemeColors::hint, QColor(0x9E9E9E), QColor(0x757575)},
      {"tertiary", &ThemeColors::tertiary, QColor(0x4CAF50), QColor(0x4CAF50)},
  };
  const ThemeColors light = buildThemeColors(true), dark = buildThemeColors(false);
  for (const auto& c : cases) {
    EXPECT_EQ(light.*c.member, c.light) << c.role;
    EXPECT_EQ(dark.*c.member, c.dark) << c.role;
  }
  // Compared without alpha, since the expected colour is opaque and the dark card is not; the
  // alpha is checked separately, with room for rounding.
  EXPECT_EQ(dark.card.rgb(), QColor(0x191919).rgb());
  EXPECT_NEAR(dark.card.alphaF(), 0.85, 0.01);
  EXPECT_FALSE(light.dark);
  EXPECT_TRUE(dark.dark);
}

TEST_F(AppThemeTest, ApplyingTheDarkThemeSwitchesPaletteNeutralsAndSheet) {
  // One call has to reach the theme colours, the application palette, the neutral surfaces and the
  // style sheet, each checked below.
  applyTheme(*qApp, false);
  EXPECT_TRUE(theme().dark);
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(0x050505));
  EXPECT_EQ(cardSurfaceColor(), QColor(0x16171A));
  EXPECT_EQ(chipSurfaceColor(), QColor(0x1C1C1C));
  EXPECT_TRUE(qApp->styleSheet().contains("QLineEdit"));
  // Switching back must renew the neutrals too, or the card surface would keep its dark value.
  applyTheme(*qApp, true);
  EXPECT_EQ(cardSurfaceColor(), QColor(0xFFFFFF));
}

}  // namespace
}  // namespace tenvora

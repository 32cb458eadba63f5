/*
 * Chooses each neutral colour from a light and a dark value by the theme's dark flag at the moment
 * of the call. Nothing is cached here, so a caller that keeps a returned colour or gradient must
 * ask again after the theme changes.
 */
#include "core/ui/theme/NeutralColors.h"

#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
// QColor ignores the alpha byte of a QRgb and makes the colour opaque, so the values can be
// written as plain 0xRRGGBB.
QColor pick(QRgb light, QRgb dark) { return QColor(theme().dark ? dark : light); }
}  // namespace

QColor pageBackgroundColor() { return pick(0xF6F7F9, 0x1D1E21); }
QColor cardSurfaceColor() { return pick(0xFFFFFF, 0x16171A); }
QColor chipSurfaceColor() { return pick(0xFFFFFF, 0x1C1C1C); }
QColor mutedFillColor() { return pick(0xF6F7F9, 0x333333); }
QColor panelFillColor() { return pick(0xF6F7F9, 0x16171A); }
QColor contrastForegroundColor() { return pick(0x000000, 0xFFFFFF); }
QColor neutralFillColor() { return pick(0xE8E9EB, 0x333333); }
QColor tabBarColor() { return pick(0xE8E9EB, 0x1D1E21); }
QColor contrastSurfaceColor() { return pick(0xFFFFFF, 0x000000); }
QColor alternateRowColor() { return pick(0xF6F7F9, 0x141414); }
QColor fadeBaseColor() { return pick(0xD7D8DA, 0x333333); }
QColor panelColor() { return pick(0xFFFFFF, 0x141414); }
QColor placeholderIconColor() { return pick(0x9D9D9D, 0xAFAFAF); }
QColor sheetCloseButtonColor() { return pick(0xF9F9FB, 0x1D1E21); }

QLinearGradient panelGradient(qreal width) {
  QLinearGradient g(0, 0, width, 0);
  g.setColorAt(0, pick(0xFFFFFF, 0x16171A));
  // In the dark theme both stops are equal and the panel is flat.
  g.setColorAt(1, pick(0xF6F7F9, 0x16171A));
  return g;
}

QLinearGradient suspendedPageGradient(QSizeF size) {
  // Alignment coordinates (-1..1) mapped onto the box.
  auto at = [&](qreal ax, qreal ay) { return QPointF((ax + 1) / 2 * size.width(), (ay + 1) / 2 * size.height()); };
  // In a box of 200 by 100 the line runs from (20, 35) to (180, 70).
  QLinearGradient g(at(-0.8, -0.3), at(0.8, 0.4));
  if (theme().dark) {
    g.setColorAt(0, QColor(0x071226));
    // With no stop at 1, the last colour holds from here to the end of the line and beyond it.
    g.setColorAt(0.6, QColor(0x0B2438));
  } else {
    g.setColorAt(0, QColor(0xF8FBFF));
    g.setColorAt(0.55, QColor(0xF2F6FB));
  }
  return g;
}

}  // namespace tenvora

/*
 * Supplies the neutral colours and gradients of the light and dark themes. Each helper depends on
 * the brightness alone and keeps no state, so a theme change takes effect once the caller asks
 * again. Gradients are described in alignment coordinates and converted to Qt's form by
 * toLinearGradient.
 */
#include "core/calendar/format/ThemeColors.h"

namespace tenvora {
namespace {
// fromRgb ignores the alpha byte and gives an opaque colour, so a translucent value in these pairs
// would lose its transparency.
QColor pick(Brightness brightness, QRgb light, QRgb dark) {
  return QColor::fromRgb(brightness == Brightness::light ? light : dark);
}
}  // namespace

QLinearGradient AlignedGradient::toLinearGradient() const {
  // Shifts the range -1..1 to 0..1: the point (-0.8, -0.3) becomes (0.1, 0.35).
  auto toBox = [](QPointF p) { return QPointF((p.x() + 1) / 2, (p.y() + 1) / 2); };
  QLinearGradient gradient(toBox(begin), toBox(end));
  // Makes Qt read the points as fractions of the painted object's box. Without it they would be
  // plain coordinates and the gradient would span about one unit.
  gradient.setCoordinateMode(QGradient::ObjectMode);
  gradient.setSpread(QGradient::PadSpread);
  const qsizetype n = colors.size();
  for (qsizetype i = 0; i < n; ++i) {
    // Colours without a stop are placed by index, so three colours and no stops sit at 0, 0.5 and
    // 1. A single colour goes to 0, which avoids dividing by zero.
    const qreal at = i < stops.size() ? stops[i] : (n == 1 ? 0.0 : qreal(i) / qreal(n - 1));
    gradient.setColorAt(at, colors[i]);
  }
  return gradient;
}

QColor pageBackgroundColor(Brightness b) { return pick(b, 0xFFF6F7F9, 0xFF1D1E21); }
QColor cardSurfaceColor(Brightness b) { return pick(b, 0xFFFFFFFF, 0xFF16171A); }
QColor chipSurfaceColor(Brightness b) { return pick(b, 0xFFFFFFFF, 0xFF1C1C1C); }
QColor mutedFillColor(Brightness b) { return pick(b, 0xFFF6F7F9, 0xFF333333); }
QColor panelFillColor(Brightness b) { return pick(b, 0xFFF6F7F9, 0xFF16171A); }
// contrastSurfaceColor holds this pair reversed, so drawing one on the other gives black on white
// or white on black.
QColor contrastForegroundColor(Brightness b) { return pick(b, 0xFF000000, 0xFFFFFFFF); }
QColor neutralFillColor(Brightness b) { return pick(b, 0xFFE8E9EB, 0xFF333333); }
QColor tabBarColor(Brightness b) { return pick(b, 0xFFE8E9EB, 0xFF1D1E21); }
QColor contrastSurfaceColor(Brightness b) { return pick(b, 0xFFFFFFFF, 0xFF000000); }
QColor alternateRowColor(Brightness b) { return pick(b, 0xFFF6F7F9, 0xFF141414); }
QColor fadeBaseColor(Brightness b) { return pick(b, 0xFFD7D8DA, 0xFF333333); }
QColor panelColor(Brightness b) { return pick(b, 0xFFFFFFFF, 0xFF141414); }
QColor placeholderIconColor(Brightness b) { return pick(b, 0xFF9D9D9D, 0xFFAFAFAF); }
QColor sheetCloseButtonColor(Brightness b) { return pick(b, 0xFFF9F9FB, 0xFF1D1E21); }

AlignedGradient panelGradient(Brightness b) {
  if (b == Brightness::light) {
    return {QPointF(-1, 0), QPointF(1, 0), {QColor::fromRgb(0xFFFFFFFF), QColor::fromRgb(0xFFF6F7F9)}, {}};
  }
  // The same colour at both ends paints a flat surface while callers still receive a gradient.
  const QColor flat = QColor::fromRgb(0xFF16171A);
  return {QPointF(-1, 0), QPointF(1, 0), {flat, flat}, {}};
}

AlignedGradient suspendedPageGradient(Brightness b) {
  if (b == Brightness::light) {
    // The second colour is reached at 0.55 of the way and fills the rest from there; the dark
    // variant reaches it at 0.6.
    return {QPointF(-0.8, -0.3), QPointF(0.8, 0.4), {QColor::fromRgb(0xFFF8FBFF), QColor::fromRgb(0xFFF2F6FB)},
            {0.0, 0.55}};
  }
  return {QPointF(-0.8, -0.3), QPointF(0.8, 0.4), {QColor::fromRgb(0xFF071226), QColor::fromRgb(0xFF0B2438)},
          {0.0, 0.6}};
}

}  // namespace tenvora

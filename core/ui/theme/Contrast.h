#pragma once
#include <QColor>

namespace tenvora {

// The least contrast of text and icons against what lies behind them; large text and borders need less.
inline constexpr double kTextContrast = 4.5;
inline constexpr double kLargeTextContrast = 3.0;

// The contrast ratio of two opaque colours, from 1 to 21 (a translucent foreground is laid over the background).
double contrastRatio(const QColor& foreground, const QColor& background);

// The colour seen when top is laid over an opaque bottom.
QColor laidOver(const QColor& top, const QColor& bottom);

// The tint's own hue, darkened on a light fill or lightened on a dark one just enough to stand at
// least `ratio` against the fill: text and icons on tinted chips and panels, in both themes.
QColor readableTint(const QColor& tint, const QColor& fill, double ratio = kTextContrast);

// A chip or button tinted in its own colour over a surface: the opaque fill, its text and icons
// (4.5:1 on the fill) and its border (3:1).
inline constexpr double kTintedFillOpacity = 0.12;
struct TintedColors {
  QColor fill;
  QColor content;
  QColor border;
};
TintedColors tintedColors(const QColor& tint, const QColor& surface, double fillOpacity = kTintedFillOpacity);

// A fill of the tint's hue dark enough that white text on it reads 4.5:1 (solid pills).
QColor solidTintUnderWhite(const QColor& tint);

}  // namespace tenvora

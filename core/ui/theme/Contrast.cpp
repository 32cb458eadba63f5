#include "core/ui/theme/Contrast.h"

#include <algorithm>
#include <cmath>

namespace tenvora {
namespace {

double channel(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor& c) {
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

QColor laidOver(const QColor& top, const QColor& bottom) {
  const double a = top.alphaF();
  return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)), float(top.greenF() * a + bottom.greenF() * (1 - a)),
                          float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

double contrastRatio(const QColor& foreground, const QColor& background) {
  const QColor back = laidOver(background, Qt::white);
  const double a = luminance(laidOver(foreground, back));
  const double b = luminance(back);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor readableTint(const QColor& tint, const QColor& fill, double ratio) {
  const QColor back = laidOver(fill, Qt::white);
  QColor shown = tint;
  shown.setAlpha(255);
  if (contrastRatio(shown, back) >= ratio) return shown;
  // Towards black on a light fill, towards white on a dark one, in small steps of lightness.
  const bool lightFill = luminance(back) > 0.18;
  float h, s, l, a;
  shown.getHslF(&h, &s, &l, &a);
  if (h < 0) h = 0;  // a grey has no hue
  for (int step = 0; step < 100; ++step) {
    l = std::clamp(l + (lightFill ? -0.01f : 0.01f), 0.0f, 1.0f);
    shown = QColor::fromHslF(h, s, l);
    if (contrastRatio(shown, back) >= ratio) break;
  }
  return shown;
}

TintedColors tintedColors(const QColor& tint, const QColor& surface, double fillOpacity) {
  QColor translucent = tint;
  translucent.setAlphaF(float(fillOpacity));
  const QColor fill = laidOver(translucent, laidOver(surface, Qt::white));
  return {fill, readableTint(tint, fill, kTextContrast), readableTint(tint, fill, kLargeTextContrast)};
}

QColor solidTintUnderWhite(const QColor& tint) { return readableTint(tint, Qt::white, kTextContrast); }

}  // namespace tenvora

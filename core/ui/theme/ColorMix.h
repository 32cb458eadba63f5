#pragma once
#include <QColor>

#include <algorithm>

namespace tenvora {

// The colour a fraction t (0..1) of the way from `from` to `to`, alpha included: for looks that ease.
inline QColor mixedColor(const QColor& from, const QColor& to, qreal t) {
  t = std::clamp<qreal>(t, 0, 1);
  const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
  return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()), mix(from.blueF(), to.blueF()),
                          mix(from.alphaF(), to.alphaF()));
}

}  // namespace tenvora

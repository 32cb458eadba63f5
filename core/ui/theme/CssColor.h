#pragma once
#include <QColor>
#include <QString>

namespace tenvora {

// A colour as a style-sheet rgba() value, alpha as a fraction.
inline QString cssRgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF(), 0, 'f', 3);
}

}  // namespace tenvora

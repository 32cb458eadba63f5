#pragma once
#include <QColor>
#include <QLinearGradient>

namespace tenvora {

// The light/dark neutral colours of the application's own surfaces, chosen by the current theme's
// brightness. Screens call these instead of writing greys.
QColor pageBackgroundColor();
QColor cardSurfaceColor();
QColor chipSurfaceColor();
QColor mutedFillColor();
QColor panelFillColor();
QColor contrastForegroundColor();
QColor neutralFillColor();
QColor tabBarColor();
QColor contrastSurfaceColor();
QColor alternateRowColor();
QColor fadeBaseColor();
QColor panelColor();
QColor placeholderIconColor();
QColor sheetCloseButtonColor();
// Left to right across a box of the given width.
QLinearGradient panelGradient(qreal width);
// Diagonal, in the coordinates of a box of the given size.
QLinearGradient suspendedPageGradient(QSizeF size);

// Fixed colours of message kinds (Material shades).
namespace material {
inline QColor red700() { return QColor(0xD32F2F); }
inline QColor red600() { return QColor(0xE53935); }
inline QColor red() { return QColor(0xF44336); }
inline QColor orange700() { return QColor(0xF57C00); }
inline QColor grey700() { return QColor(0x616161); }
inline QColor grey() { return QColor(0x9E9E9E); }
inline QColor green800() { return QColor(0x2E7D32); }
inline QColor blue300() { return QColor(0x64B5F6); }
inline QColor blue400() { return QColor(0x42A5F5); }
}  // namespace material

}  // namespace tenvora

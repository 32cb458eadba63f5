#pragma once
#include <QColor>

namespace tenvora {

// The card background of the current theme: white when light, near black when dark.
QColor surfaceColorOf();

// The Material shades the dashboard names.
namespace palette {
inline QColor orange() { return QColor(0xFF9800); }
inline QColor teal() { return QColor(0x009688); }
inline QColor lightGreen() { return QColor(0x8BC34A); }
inline QColor deepPurple() { return QColor(0x673AB7); }
inline QColor blue() { return QColor(0x2196F3); }
inline QColor green() { return QColor(0x4CAF50); }
inline QColor red() { return QColor(0xF44336); }
}  // namespace palette

}  // namespace tenvora

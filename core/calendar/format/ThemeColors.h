#pragma once
#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QPointF>

namespace tenvora {

// The brightness of the current theme's colour scheme: the only input of the neutral colour helpers.
enum class Brightness { light, dark };

// A linear gradient in box alignment coordinates (-1 left or top, 1 right or bottom), clamped.
struct AlignedGradient {
  QPointF begin;
  QPointF end;
  QList<QColor> colors;
  QList<qreal> stops;  // empty: spread evenly
  // The same gradient relative to the painted object's bounding box.
  QLinearGradient toLinearGradient() const;
};

// Neutral surfaces that follow the theme: the light value for a light scheme, the dark value otherwise.
QColor pageBackgroundColor(Brightness brightness);
QColor cardSurfaceColor(Brightness brightness);
QColor chipSurfaceColor(Brightness brightness);
QColor mutedFillColor(Brightness brightness);
QColor panelFillColor(Brightness brightness);
QColor contrastForegroundColor(Brightness brightness);
QColor neutralFillColor(Brightness brightness);
QColor tabBarColor(Brightness brightness);
QColor contrastSurfaceColor(Brightness brightness);
QColor alternateRowColor(Brightness brightness);
QColor fadeBaseColor(Brightness brightness);
QColor panelColor(Brightness brightness);
QColor placeholderIconColor(Brightness brightness);
QColor sheetCloseButtonColor(Brightness brightness);
AlignedGradient panelGradient(Brightness brightness);
AlignedGradient suspendedPageGradient(Brightness brightness);

// Seeds of the two themes of the stand-alone version-blocked application.
inline constexpr QRgb kVersionBlockedLightSeed = 0xFF2196F3;
inline constexpr QRgb kVersionBlockedDarkSeed = 0xFF448AFF;

}  // namespace tenvora

/*
 * Holds the process-wide set of theme colours and two helpers that change a colour's alpha.
 * setColors replaces the whole set inside the one UiTheme object, so a reference obtained from
 * theme() shows the new values afterwards.
 */
#include "core/ui/theme/ThemeColors.h"

#include <algorithm>

namespace tenvora {

QColor withOpacity(QColor c, double opacity) {
  // Scales the alpha already there: half-transparent with opacity 0.5 gives 0.25. withAlpha
  // replaces it instead.
  c.setAlphaF(std::clamp(c.alphaF() * opacity, 0.0, 1.0));
  return c;
}

QColor withAlpha(QColor c, int alpha) {
  c.setAlpha(std::clamp(alpha, 0, 255));
  return c;
}

UiTheme& UiTheme::instance() {
  static UiTheme* theme = new UiTheme;  // lives for the process, like the application object
  return *theme;
}

// Roles not assigned here stay invalid QColors until setColors is called.
UiTheme::UiTheme() {
  // A neutral light fallback until the application installs its theme.
  colors_.primary = colors_.primaryColor = colors_.outline = QColor(0x5A9BD5);
  colors_.onPrimary = Qt::white;
  colors_.surface = colors_.surfaceContainerLow = colors_.surfaceContainerHigh = QColor(0xF1F2F4);
  colors_.onSurface = colors_.onSurfaceVariant = colors_.icon = QColor(0x202121);
  colors_.error = QColor(0xD32F2F);
  colors_.canvas = colors_.fieldFill = colors_.surfaceContainerHighest = Qt::white;
  colors_.card = QColor(0xF6F7F9);
  colors_.disabled = QColor(0xE0E0E0);
  colors_.hint = QColor(0x9E9E9E);
  colors_.divider = withOpacity(QColor(0x9E9E9E), 0.5);
}

void UiTheme::setColors(const ThemeColors& colors) {
  // Stored before the signal, so that slots reading theme() get the new colours.
  colors_ = colors;
  Q_EMIT changed();
}

}  // namespace tenvora

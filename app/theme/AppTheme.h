#pragma once
#include <QPalette>
#include <QString>

#include "core/ui/theme/ThemeColors.h"

class QApplication;

namespace tenvora {

// The light theme when light is set, the dark theme otherwise.
ThemeColors buildThemeColors(bool light = true);
// The toolkit palette of a theme (standard widgets read it).
QPalette buildPalette(const ThemeColors& colors);
// The one style sheet of a theme: the looks of the standard widgets (fields, menus, scroll bars,
// tool tips, tables, combo boxes, dividers). The kit's own widgets paint themselves.
QString buildStyleSheet(const ThemeColors& colors);

// Loads the fonts and installs the theme application-wide: colours for the kit, palette, style
// sheet and the default font.
void applyTheme(QApplication& app, bool light);

}  // namespace tenvora

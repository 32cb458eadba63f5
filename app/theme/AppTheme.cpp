/*
 * Turns one light-or-dark flag into the look of the whole application. A colour table is built
 * first, and the palette and the style sheet are both derived from it, so a colour is normally
 * changed in the table alone. The builders only return values; applyTheme puts the results into
 * effect, in an order that matters, and can be run again for each theme change.
 */
#include "app/theme/AppTheme.h"

#include <QApplication>
#include <QToolTip>

#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/KitStyle.h"

namespace tenvora {
namespace {

// QColor built from a QRgb ignores the alpha byte and is opaque, so six-digit literals are enough
// here. Translucent colours need withOpacity.
QColor c(QRgb rgb) { return QColor(rgb); }
// The light value comes first, the dark one second; swapping them at a call mixes the two themes.
QColor pair(bool light, QRgb l, QRgb d) { return QColor(light ? l : d); }

// Style-sheet colour text with alpha.
QString css(const QColor& color) {
  // Alpha is written as a fraction with three decimals and, through QString::number, a dot in any
  // locale. The light brand colour 0x5A9BD5 becomes "rgba(90, 155, 213, 1.000)".
  return QStringLiteral("rgba(%1, %2, %3, %4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(QString::number(color.alphaF(), 'f', 3));
}

}  // namespace

ThemeColors buildThemeColors(bool light) {
  ThemeColors t;
  t.dark = !light;
  // These four colours each feed several slots below. Changing brand, for instance, moves primary,
  // primaryContainer, surfaceContainer, outline and primaryColor together, and highest is also the
  // fill of the input fields.
  const QColor brand = pair(light, 0x5A9BD5, 0x388CDC);
  const QColor surface = pair(light, 0xF1F2F4, 0x050505);
  const QColor onSurface = pair(light, 0x202121, 0xE1E1E1);
  const QColor highest = pair(light, 0xFFFFFF, 0x16171A);

  t.primary = brand;
  t.onPrimary = c(0xFFFFFF);
  t.primaryContainer = brand;
  t.onPrimaryContainer = onSurface;
  // Slots set through c() with a single value look the same in both themes; those that must differ
  // go through pair or one of the shared colours above.
  t.primaryFixed = c(0xFF5722);
  t.primaryFixedDim = c(0x18FFFF);
  t.onPrimaryFixed = c(0xFFAB40);
  t.onPrimaryFixedVariant = c(0xFFC107);
  t.secondary = pair(light, 0x2196F3, 0x0D47A1);
  t.onSecondary = c(0xFFFF00);
  t.secondaryContainer = c(0x64B5F6);
  t.onSecondaryContainer = c(0xFFFFFF);
  t.secondaryFixed = c(0x03A9F4);
  t.secondaryFixedDim = c(0x3F51B5);
  t.onSecondaryFixed = c(0xCDDC39);
  t.onSecondaryFixedVariant = c(0xB2FF59);
  t.tertiary = c(0x4CAF50);
  t.onTertiary = c(0x8BC34A);
  t.tertiaryContainer = c(0x009688);
  t.onTertiaryContainer = c(0x18FFFF);
  t.tertiaryFixed = c(0x9E9E9E);
  t.tertiaryFixedDim = c(0x607D8B);
  t.onTertiaryFixed = c(0x4CAF50);
  t.onTertiaryFixedVariant = c(0x8BC34A);
  t.error = pair(light, 0xD32F2F, 0xC62828);
  t.onError = c(0x03A9F4);
  t.errorContainer = c(0x3F51B5);
  t.onErrorContainer = c(0x536DFE);
  t.surface = surface;
  t.onSurface = onSurface;
  t.surfaceDim = c(0x795548);
  t.surfaceBright = c(0xF44336);
  t.surfaceContainerLowest = c(0xFF4081);
  t.surfaceContainerLow = surface;
  t.surfaceContainer = brand;
  t.surfaceContainerHigh = surface;
  t.surfaceContainerHighest = highest;
  t.onSurfaceVariant = onSurface;
  t.outline = brand;
  t.outlineVariant = c(0x009688);
  t.shadow = c(0x000000);
  t.scrim = c(0x2196F3);
  t.inverseSurface = c(0xFFFFFF);
  t.onInverseSurface = c(0x000000);
  t.inversePrimary = c(0xF44336);
  t.surfaceTint = pair(light, 0xFFFFFF, 0x050505);

  t.primaryColor = brand;
  t.brightBlue = pair(light, 0x37B8FF, 0x1781D2);
  t.strongBlue = pair(light, 0x2196F3, 0x0D47A1);
  t.canvas = pair(light, 0xFFFFFF, 0x141414);
  // Opaque in the light theme but see-through in the dark one, so a dark card takes on some of
  // what lies behind it. The palette and the tool tip rule use the same colour.
  t.card = light ? c(0xF6F7F9) : withOpacity(c(0x191919), 0.85);
  t.fieldFill = highest;
  t.barBackground = pair(light, 0xFFFFFF, 0x050505);
  t.menuBackground = pair(light, 0xFFFFFF, 0x0E0E0E);
  t.disabled = pair(light, 0xE0E0E0, 0x424242);
  t.hint = pair(light, 0x9E9E9E, 0x757575);
  t.divider = withOpacity(c(0x9E9E9E), 0.5);
  t.icon = onSurface;
  t.fieldHelp = pair(light, 0xF44336, 0xEF5350);
  t.appBarTitle = light ? withOpacity(c(0x000000), 0.87) : withOpacity(c(0xFFFFFF), 0.70);
  return t;
}

// Maps the colour table onto Qt's roles. setColor without a group writes the active, inactive and
// disabled groups at once, so exceptions for a single group have to follow these calls.
QPalette buildPalette(const ThemeColors& t) {
  QPalette p;
  p.setColor(QPalette::Window, t.surface);
  p.setColor(QPalette::WindowText, t.onSurface);
  p.setColor(QPalette::Base, t.fieldFill);
  p.setColor(QPalette::AlternateBase, t.card);
  p.setColor(QPalette::Text, t.onSurface);
  p.setColor(QPalette::PlaceholderText, t.hint);
  p.setColor(QPalette::Button, t.canvas);
  p.setColor(QPalette::ButtonText, t.onSurface);
  p.setColor(QPalette::BrightText, t.onPrimary);
  p.setColor(QPalette::Highlight, t.primary);
  p.setColor(QPalette::HighlightedText, t.onPrimary);
  p.setColor(QPalette::Link, t.primary);
  p.setColor(QPalette::ToolTipBase, t.card);
  // The same choice as in the QToolTip rule of the style sheet; change both together, or tool tips
  // differ by whichever of the two applies.
  p.setColor(QPalette::ToolTipText, t.dark ? QColor(Qt::white) : withOpacity(Qt::black, 0.87));
  p.setColor(QPalette::Light, t.canvas);
  p.setColor(QPalette::Mid, t.hint);
  p.setColor(QPalette::Dark, t.disabled);
  p.setColor(QPalette::Shadow, t.shadow);
  // Greys out text on disabled widgets. Placed earlier, this would be overwritten by the calls
  // above, which set the disabled group too.
  for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, t.hint);
  return p;
}

// Builds the sheet block by block. Borders and padding are balanced so that focus does not move
// the text: an unfocused field has 1 + 11 = 12 px above it and 1 + 15 = 16 px beside it, a focused
// one 2 + 10 and 2 + 14. The error rule sets its own 1 px border with 11 / 15 padding for focused
// fields too, which keeps the same sums. Change a border width and its padding together.
QString buildStyleSheet(const ThemeColors& t) {
  const QString menuText = t.dark ? "#FFFFFF" : css(withOpacity(Qt::black, 0.87));
  // The dropdown colours are partly fixed text rather than entries of the colour table, so editing
  // hint or strongBlue there does not change them.
  const QString dropdownBorder = t.dark ? css(withOpacity(Qt::white, 0.7)) : "#9E9E9E";
  const QString dropdownFocus = t.dark ? "#FFFFFF" : "#2196F3";
  // Placeholders start again at %1 in each block, because arg fills the new literal before it is
  // appended. A block with several values passes them in one arg call, matched by position, so a
  // new value must keep the numbering in step.
  QString s;
  // Input fields: filled, dense, outlined with radius 12.
  s += QStringLiteral(
           "QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox {"
           " background: %1; color: %2; border: 1px solid %3; border-radius: 12px;"
           " padding: 11px 15px; font-size: 14px; selection-background-color: %4; selection-color: %5; }"
           "QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, QDoubleSpinBox:focus {"
           " border: 2px solid %4; padding: 10px 14px; }"
           "QLineEdit:disabled, QPlainTextEdit:disabled, QTextEdit:disabled { border: 1px solid %6; color: %7; }"
           "QLineEdit[error=\"true\"], QLineEdit[error=\"true\"]:focus { border: 1px solid %8; padding: 11px 15px; }")
           .arg(css(t.fieldFill), css(t.onSurface), css(withOpacity(t.primary, 0.3)), css(t.primary),
                css(t.onPrimary), css(t.disabled), css(t.hint), css(t.error));
  // Dropdowns: outlined, radius 12; their menu radius 12.
  s += QStringLiteral(
           "QComboBox { background: transparent; color: %1; border: 1px solid %2; border-radius: 12px;"
           " padding: 11px 15px; font-size: 14px; }"
           "QComboBox:focus { border: 2px solid %3; padding: 10px 14px; }"
           "QComboBox::drop-down { border: none; width: 24px; }"
           "QComboBox QAbstractItemView { background: %4; color: %1; border: none; border-radius: 12px;"
           " selection-background-color: %5; outline: 0; }")
           .arg(css(t.onSurface), dropdownBorder, dropdownFocus, css(t.menuBackground),
                css(withOpacity(t.primary, 0.15)));
  // Popup menus.
  s += QStringLiteral(
           "QMenu { background: %1; color: %2; border: none; border-radius: 12px; padding: 0px; font-size: 14px; }"
           "QMenu::item { padding: 10px 16px; background: transparent; }"
           "QMenu::item:selected { background: %3; }"
           "QMenu::separator { height: 1px; background: %4; margin: 0px 0px 0px 40px; }")
           .arg(css(t.menuBackground), menuText, css(withOpacity(t.primary, 0.12)),
                css(withOpacity(QColor(0x9E9E9E), 0.3)));
  // Scroll bars.
  s += QStringLiteral(
           "QScrollBar:vertical { background: %1; width: 8px; margin: 0; border-radius: 4px; }"
           "QScrollBar:horizontal { background: %1; height: 8px; margin: 0; border-radius: 4px; }"
           "QScrollBar::handle { background: %2; border-radius: 4px; min-height: 24px; min-width: 24px; }"
           "QScrollBar::handle:hover { background: %3; }"
           "QScrollBar::handle:pressed { background: %4; }"
           "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
           "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
           .arg(css(withOpacity(QColor(0x9E9E9E), 0.12)), css(withOpacity(QColor(0x757575), 0.6)),
                css(withOpacity(QColor(0x757575), 0.8)), css(withOpacity(QColor(0x757575), 0.95)));
  // Tool tips.
  s += QStringLiteral("QToolTip { background: %1; color: %2; border: none; border-radius: 8px;"
                      " padding: 8px 12px; font-size: 12px; }")
           .arg(css(t.card), t.dark ? "#FFFFFF" : css(withOpacity(Qt::black, 0.87)));
  // Data tables.
  s += QStringLiteral(
           "QTableView { background: transparent; color: %1; gridline-color: %2; border: none;"
           " selection-background-color: %3; selection-color: %1; }"
           "QHeaderView::section { background: transparent; color: %1; border: none; padding: 6px; font-weight: 600; }")
           .arg(css(t.onSurface), css(t.divider), t.dark ? "#0D47A1" : "#E3F2FD");
  // Dividers drawn as frames.
  s += QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %1; background: %1; border: none;"
                      " max-height: 1px; }")
           .arg(css(t.divider));
  // Standard push buttons (message boxes, file dialogs): radius 12, padding 12 / 16, 48 high.
  s += QStringLiteral(
           "QPushButton { background: %1; color: %2; border: none; border-radius: 12px; padding: 16px 12px;"
           " min-height: 16px; font-size: 14px; font-weight: 600; }"
           "QPushButton:disabled { background: %3; color: %4; }"
           "QPushButton:flat { background: transparent; color: %1; }")
           .arg(css(t.primary), css(t.onPrimary), css(t.disabled), css(t.hint));
  // Check boxes and radio buttons follow the primary colour.
  s += QStringLiteral("QCheckBox, QRadioButton { color: %1; font-size: 14px; }").arg(css(t.onSurface));
  // Scroll areas show the surface behind them.
  s += QStringLiteral("QScrollArea { background: transparent; border: none; }"
                      "QScrollArea > QWidget > QWidget { background: transparent; }");
  return s;
}

// Safe to repeat for a switch: fonts, palette and sheet are set again, while the style is
// installed on the first run only. Colours are written into the sheet as text, so a new theme
// needs a newly built sheet and not just a new palette.
void applyTheme(QApplication& app, bool light) {
  loadAppFonts();
  const ThemeColors colors = buildThemeColors(light);
  // Comes after loadAppFonts so that the application's font families are available when the
  // default font is chosen.
  QFont font = appFont(14);
  QApplication::setFont(font);
  QApplication::setPalette(buildPalette(colors));
  // Tool tips keep a palette of their own, apart from the application's, so it has to be set
  // separately.
  QToolTip::setPalette(buildPalette(colors));
  // Once: setting a style again would drop what the widgets were polished with.
  if (!app.property("tenvoraKitStyle").toBool()) {
    // The application takes ownership of the style, so it is not deleted here.
    app.setStyle(new KitStyle);
    // The mark sits on the application object rather than in a static, so a second QApplication in
    // the same process gets its own style. Before the first run the property is unset and reads as
    // false.
    app.setProperty("tenvoraKitStyle", true);
  }
  app.setStyleSheet(buildStyleSheet(colors));
  // Done last, so that code reacting to the kit's new colours finds the palette and the style
  // sheet already switched.
  UiTheme::instance().setColors(colors);
}

}  // namespace tenvora

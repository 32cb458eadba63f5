#pragma once
#include <QColor>
#include <QObject>

namespace tenvora {

// The colours of one theme: the colour-scheme roles and the theme's own plain colours.
// Built by the application's theme module; widgets read them from UiTheme, never literals.
struct ThemeColors {
  bool dark = false;

  // Colour scheme.
  QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
  QColor primaryFixed, primaryFixedDim, onPrimaryFixed, onPrimaryFixedVariant;
  QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
  QColor secondaryFixed, secondaryFixedDim, onSecondaryFixed, onSecondaryFixedVariant;
  QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
  QColor tertiaryFixed, tertiaryFixedDim, onTertiaryFixed, onTertiaryFixedVariant;
  QColor error, onError, errorContainer, onErrorContainer;
  QColor surface, onSurface, surfaceDim, surfaceBright;
  QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
  QColor onSurfaceVariant, outline, outlineVariant, shadow, scrim;
  QColor inverseSurface, onInverseSurface, inversePrimary, surfaceTint;

  // Plain theme colours.
  QColor primaryColor;     // the theme's own primary-colour setting
  QColor brightBlue;       // secondary header
  QColor strongBlue;
  QColor canvas;
  QColor card;
  QColor fieldFill;
  QColor barBackground;
  QColor menuBackground;
  QColor disabled;
  QColor hint;
  QColor divider;
  QColor icon;
  QColor fieldHelp;        // help text under a field
  QColor appBarTitle;
};

// Returns c with its alpha multiplied by opacity (0..1).
QColor withOpacity(QColor c, double opacity);
// Returns c with alpha set to a (0..255).
QColor withAlpha(QColor c, int alpha);

// The theme in use. Widgets repaint on changed().
class UiTheme : public QObject {
  Q_OBJECT
 public:
  static UiTheme& instance();
  const ThemeColors& colors() const { return colors_; }
  void setColors(const ThemeColors& colors);

 Q_SIGNALS:
  void changed();

 private:
  UiTheme();
  ThemeColors colors_;
};

// Shorthand for UiTheme::instance().colors().
inline const ThemeColors& theme() { return UiTheme::instance().colors(); }

}  // namespace tenvora

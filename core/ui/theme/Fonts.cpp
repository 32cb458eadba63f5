#include "core/ui/theme/Fonts.h"

#include <QFile>
#include <QFontDatabase>

namespace tenvora {
namespace {

// The one list of font files. It moves to the bundled resources once those are built in.
QStringList fontFiles() {
  const QString noto = QStringLiteral("/usr/share/fonts/truetype/noto/");
  const QString roboto = QStringLiteral("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/");
  return {noto + "NotoSans-Regular.ttf",         noto + "NotoSans-Bold.ttf",
          noto + "NotoSans-Italic.ttf",          noto + "NotoSans-BoldItalic.ttf",
          noto + "NotoSansEthiopic-Regular.ttf", noto + "NotoSansEthiopic-Bold.ttf",
          roboto + "Roboto-Regular.ttf",         roboto + "Roboto-Medium.ttf",
          roboto + "Roboto-Bold.ttf",            roboto + "Roboto-Light.ttf"};
}

QFont::Weight toQtWeight(int weight) { return static_cast<QFont::Weight>(weight); }

}  // namespace

bool loadAppFonts() {
  static const bool loaded = [] {
    int count = 0;
    for (const QString& file : fontFiles()) {
      if (QFile::exists(file) && QFontDatabase::addApplicationFont(file) >= 0) ++count;
    }
    return count > 0;
  }();
  return loaded;
}

QStringList appFontFamilies() {
  return {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans Ethiopic"), QStringLiteral("Roboto")};
}

QFont appFont(qreal pixelSize, int weight) {
  QFont font;
  font.setFamilies(appFontFamilies());
  font.setPixelSize(qRound(pixelSize));
  font.setWeight(toQtWeight(weight));
  return font;
}

QFont textFont(TextRole role) {
  switch (role) {
    case TextRole::bodySmall: return appFont(12, 400);
    case TextRole::bodyMedium: return appFont(14, 400);
    case TextRole::bodyLarge: return appFont(16, 400);
    case TextRole::titleSmall: return appFont(14, 500);
    case TextRole::titleMedium: return appFont(16, 600);
    case TextRole::headlineSmall: return appFont(24, 400);
    case TextRole::headlineMedium: return appFont(28, 400);
  }
  return appFont(14);
}

QFont textFont(TextRole role, int weight) {
  QFont font = textFont(role);
  font.setWeight(toQtWeight(weight));
  return font;
}

}  // namespace tenvora

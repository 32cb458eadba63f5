#include "core/ui/theme/Fonts.h"

#include <QFontDatabase>

#include "core/l10n/fonts/FontResources.h"

namespace tenvora {
namespace {

QFont::Weight toQtWeight(int weight) { return static_cast<QFont::Weight>(weight); }

}  // namespace

bool loadAppFonts() {
  static const bool loaded = [] {
    initFontResources();
    int count = 0;
    for (const QString& file : bundledFontFiles()) {
      if (QFontDatabase::addApplicationFont(file) >= 0) ++count;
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

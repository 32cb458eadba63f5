/*
 * Registers the bundled font files with Qt's font database and builds QFont values from a single
 * family list. The textFont overloads turn a role into a size and weight and go through appFont,
 * so family order and pixel rounding are decided in one place. Building a font does not trigger
 * loading, so loadAppFonts has to run before text is laid out if the bundled faces are to be
 * found.
 */
#include "core/ui/theme/Fonts.h"

#include <QFontDatabase>
#include <QResource>

#include "core/l10n/fonts/FontResources.h"

namespace tenvora {
namespace {

QFont::Weight toQtWeight(int weight) { return static_cast<QFont::Weight>(weight); }

}  // namespace

bool loadAppFonts() {
  // The static initialiser runs at the first call only. Later calls return that first result, so a
  // failed load is not tried again.
  static const bool loaded = [] {
    initFontResources();
    int count = 0;
    for (const QString& file : bundledFontFiles()) {
      // Stored uncompressed, a bundled font is handed over in place: reading it whole into a copy
      // touches every page of a few megabytes at each start.
      const QResource bundled(file);
      const bool inPlace = bundled.isValid() && bundled.compressionAlgorithm() == QResource::NoCompression;
      // fromRawData neither copies nor owns the bytes. They belong to the resource, which must
      // stay registered while the font is in use.
      const int id = inPlace ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                   reinterpret_cast<const char*>(bundled.data()), qsizetype(bundled.size())))
                             : QFontDatabase::addApplicationFont(file);
      // A negative id means that Qt rejected the file. One accepted file is enough for a true
      // result.
      if (id >= 0) ++count;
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
  // Qt takes whole pixels here, so 13.5 becomes 14.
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

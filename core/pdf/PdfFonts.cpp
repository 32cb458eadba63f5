/*
 * Registers font files with Qt and gathers their family names into the list that report text draws
 * on. Registration goes through a map by path, so loading the fonts for another report reuses the
 * families found before.
 */
#include "core/pdf/PdfFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>

#include <cstdio>

#include "core/l10n/fonts/FontResources.h"

namespace tenvora {
namespace {

// Family names of a font file, registered once per process.
QStringList registerFont(const QString& path) {
  static QHash<QString, QStringList> registered;
  if (auto it = registered.constFind(path); it != registered.constEnd()) return *it;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const int id = QFontDatabase::addApplicationFontFromData(file.readAll());
  const QStringList families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
  // Only successes are remembered: a file that failed is tried again on the next call.
  if (!families.isEmpty()) registered.insert(path, families);
  return families;
}

// "NotoSans-Regular.ttf" gives "NotoSans-Bold.ttf". A path without that ending gives an empty
// string, which the caller takes as no companion.
QString boldCompanion(const QString& path) {
  if (!path.endsWith(QStringLiteral("-Regular.ttf"))) return {};
  return path.left(path.size() - int(qstrlen("-Regular.ttf"))) + QStringLiteral("-Bold.ttf");
}

}  // namespace

QStringList reportFontAssets() {
  return {QStringLiteral(":/fonts/NotoSans-Regular.ttf"),          QStringLiteral(":/fonts/NotoSans-Bold.ttf"),
          QStringLiteral(":/fonts/NotoSansSymbols-Regular.ttf"),   QStringLiteral(":/fonts/NotoSansSymbols2-Regular.ttf"),
          QStringLiteral(":/fonts/NotoSansMath-Regular.ttf"),      QStringLiteral(":/fonts/NotoSansEthiopic-Regular.ttf"),
          QStringLiteral(":/fonts/Roboto-Regular.ttf"),            QStringLiteral(":/fonts/DejaVuSans.ttf"),
          QStringLiteral(":/fonts/NotoSansDevanagari-Regular.ttf")};
}

PdfFonts loadPdfFonts(const QStringList& assets) {
  // Has to run first, or no ":/fonts/" path can be opened.
  initFontResources();
  PdfFonts fonts;
  for (const QString& path : assets) {
    const QStringList families = registerFont(path);
    for (const QString& family : families)
      if (!fonts.families.contains(family)) fonts.families << family;
    // The companion's families are left out of the list, since registering the file is enough for
    // Qt to find the bold face. The existence test passes over fonts that come without one.
    if (const QString bold = boldCompanion(path); !families.isEmpty() && !bold.isEmpty() && QFile::exists(bold))
      registerFont(bold);
  }
  if (fonts.families.isEmpty()) {
    std::puts("WARNING: No custom fonts loaded. PDFs may have missing characters.");
    std::fflush(stdout);
    fonts.families = {QStringLiteral("Helvetica")};
    fonts.builtInOnly = true;
  }
  return fonts;
}

}  // namespace tenvora

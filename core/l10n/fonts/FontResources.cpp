/*
 * Makes the compiled-in fonts readable and lists their paths.
 */
#include "core/l10n/fonts/FontResources.h"

// Stands outside the namespace because Q_INIT_RESOURCE declares the initialiser it calls, and
// inside one that declaration would name a different function.
static void initFontsResource() { Q_INIT_RESOURCE(fonts); }

namespace tenvora {

void initFontResources() { initFontsResource(); }

QStringList bundledFontFiles() {
  return {QStringLiteral(":/fonts/NotoSans-Regular.ttf"),         QStringLiteral(":/fonts/NotoSans-Bold.ttf"),
          QStringLiteral(":/fonts/NotoSansEthiopic-Regular.ttf"), QStringLiteral(":/fonts/NotoSansEthiopic-Bold.ttf"),
          QStringLiteral(":/fonts/Roboto-Regular.ttf"),           QStringLiteral(":/fonts/Roboto-Medium.ttf"),
          QStringLiteral(":/fonts/Roboto-Bold.ttf")};
}

}  // namespace tenvora

#pragma once
#include <QStringList>

namespace tenvora {

// Registers the bundled font files under ":/fonts/" (resources of a static library must be
// initialised by hand). Call once before loading them into the font database.
void initFontResources();

// The resource paths of the bundled fonts, for the font database.
QStringList bundledFontFiles();

}  // namespace tenvora

#pragma once
#include <QFont>
#include <QStringList>

namespace tenvora {

// Registers the bundled fonts once; safe to call repeatedly. Returns false when none could be loaded.
bool loadAppFonts();

// The family order of every text: the Latin face, then Ethiopic for Amharic, then Roboto.
QStringList appFontFamilies();

// A font of the application's families at a pixel size and weight (100..900).
QFont appFont(qreal pixelSize, int weight = 400);

// The text styles the components use (Material 3 sizes; title-medium 16/600).
enum class TextRole { bodySmall, bodyMedium, bodyLarge, titleSmall, titleMedium, headlineSmall, headlineMedium };
QFont textFont(TextRole role);
QFont textFont(TextRole role, int weight);

}  // namespace tenvora

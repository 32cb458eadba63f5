#pragma once
#include <QColor>
#include <QImage>
#include <QSize>

#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// Registers the icons and illustrations of the account pages.
void ensureAuthAssets();

namespace icons {
inline UiIcon mail() { return {"mail"}; }
inline UiIcon lock() { return {"lock"}; }
inline UiIcon person() { return {"person"}; }
inline UiIcon phone() { return {"phone"}; }
inline UiIcon visibilityOff() { return {"visibility_off"}; }
inline UiIcon verified() { return {"verified"}; }
inline UiIcon key() { return {"key"}; }
inline UiIcon lightMode() { return {"light_mode"}; }
inline UiIcon darkMode() { return {"dark_mode"}; }
inline UiIcon systemMode() { return {"system_mode"}; }
}  // namespace icons

inline constexpr auto kLetterIllustration = ":/assets/images/illustrations/letter.svg";
inline constexpr auto kPasswordIllustration = ":/assets/images/illustrations/password.svg";
inline constexpr auto kPasswordInputIllustration = ":/assets/images/illustrations/password_input.svg";

// The picture drawn in one colour: its dark parts take the colour, its white parts stay white,
// transparency is kept.
QImage tintedIllustration(const QString& path, QSize pixelSize, const QColor& color);

}  // namespace tenvora

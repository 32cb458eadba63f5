#pragma once
#include <optional>

namespace tenvora {

// Window width classes in logical pixels: wide from 1200, medium from 600, narrow below.
inline constexpr double kWideScreenMinWidth = 1200;
inline constexpr double kMediumScreenMinWidth = 600;

bool isWideScreen(double windowWidth);
bool isMediumScreen(double windowWidth);

// The width page content is limited to: maxWidth when given, else 1200 on medium and wide windows and
// 600 on narrow ones.
double responsiveContentMaxWidth(double windowWidth, std::optional<double> maxWidth = std::nullopt);

}  // namespace tenvora

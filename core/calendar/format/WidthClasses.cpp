/*
 * Sorts window widths into classes and picks the matching limit for page content.
 */
#include "core/calendar/format/WidthClasses.h"

namespace tenvora {

bool isWideScreen(double windowWidth) { return windowWidth >= kWideScreenMinWidth; }

bool isMediumScreen(double windowWidth) {
  // The upper bound is excluded, so a width of exactly 1200 is wide and not medium.
  return windowWidth >= kMediumScreenMinWidth && windowWidth < kWideScreenMinWidth;
}

double responsiveContentMaxWidth(double windowWidth, std::optional<double> maxWidth) {
  // A given limit is used as it is, without comparing it with the window.
  if (maxWidth) return *maxWidth;
  return windowWidth >= kMediumScreenMinWidth ? kWideScreenMinWidth : kMediumScreenMinWidth;
}

}  // namespace tenvora

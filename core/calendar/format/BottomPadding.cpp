/*
 * Computes the room to leave below scrolling content from the window width and the bottom system
 * inset. The navigation part goes through a single remembered result, kept in function-local
 * statics without a lock, which is why calls must stay on one thread.
 */
#include "core/calendar/format/BottomPadding.h"

#include <optional>
#include <string>

#include "core/calendar/format/WidthClasses.h"
#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {
struct NavPaddingMemo {
  int inset;
  NavigationProfile profile;
  double result;
};

std::optional<NavigationProfile>& navigationProfile() {
  static std::optional<NavigationProfile> profile;
  return profile;
}

// Holds one entry; a different inset or profile replaces it.
std::optional<NavPaddingMemo>& navPaddingMemo() {
  static std::optional<NavPaddingMemo> memo;
  return memo;
}
}  // namespace

double systemNavPadding(double bottomInset) {
  auto& profile = navigationProfile();
  if (!profile) profile = NavigationProfile{};
  const int inset = static_cast<int>(bottomInset);
  auto& memo = navPaddingMemo();
  if (memo && memo->inset == inset && memo->profile == *profile) return memo->result;

  // An inset of 24 gives 32, while zero or a negative inset gives the minimum of 8.
  const double result = bottomInset > 0 ? bottomInset + kGestureNavMinPadding : kGestureNavMinPadding;
  // This is reached on a memo miss, so repeated layouts with the same inset don't fill the log.
  appLog("systemNavPadding: gesture navigation, bottom inset " + std::to_string(inset), LogLevel::debug);
  memo = NavPaddingMemo{inset, *profile, result};
  return result;
}

double bottomBarPadding(double windowWidth, double bottomInset, double bannerPadding) {
  const double base = windowWidth >= kMediumScreenMinWidth ? 0 : bannerPadding;
  return base + systemNavPadding(bottomInset);
}

}  // namespace tenvora

#pragma once

namespace tenvora {

// Room the home shell's bottom navigation bar and banner slot need below scrolling content.
inline constexpr double kDefaultBannerPadding = 120;
// The least room the system navigation gets with gesture navigation.
inline constexpr double kGestureNavMinPadding = 8;

// The system's navigation mode and version; this platform only has the defaults (gesture navigation).
struct NavigationProfile {
  int mode = 2;
  int version = 0;
  bool operator==(const NavigationProfile&) const = default;
};

// The room the system's own navigation needs, from the window's bottom system inset. Memoised per inset
// (as a whole number) and profile; UI thread only.
double systemNavPadding(double bottomInset);

// Room to leave below scrolling content: the banner padding on narrow windows (0 on medium and wide
// ones) plus systemNavPadding.
double bottomBarPadding(double windowWidth, double bottomInset, double bannerPadding = kDefaultBannerPadding);

}  // namespace tenvora

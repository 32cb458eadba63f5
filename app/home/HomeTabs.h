#pragma once
#include <QString>

#include <array>
#include <optional>

#include "core/foundation/Enums.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/navigation/PageRegistry.h"

namespace tenvora {

inline constexpr int kAddSlot = 2;
inline constexpr int kPropertiesPosition = 1;

struct HomeTabInfo {
  HomeTab tab;
  const char* titleKey;
  UiIcon icon;
};

// The four real tabs, in bar order.
inline std::array<HomeTabInfo, 4> homeTabInfos() {
  return {{{HomeTab::dashboard, "dashboard", icons::dashboard()},
           {HomeTab::properties, "properties", icons::building()},
           {HomeTab::reminders, "reminders", icons::notifications()},
           {HomeTab::settings, "settings", icons::settings()}}};
}

// Where the add slot's jump lands: reminders coming from the left, properties from the right.
inline int skipAddSlot(int previousPage) { return previousPage < kAddSlot ? 3 : 1; }

// A bar or rail index (the four real tabs) to a page position and back.
inline int positionOfItem(int item) { return item >= kAddSlot ? item + 1 : item; }
inline int itemOfPosition(int position) { return position > kAddSlot ? position - 1 : position; }

// The type one level below; none for a room or an unknown text.
std::optional<PropertyType> childPropertyType(const QString& typeName);

// What the narrow bar shows: five items with the add slot on the properties tab, else four.
struct BarConfiguration {
  bool withAddSlot = false;
  int selectedIndex = 0;
  bool operator==(const BarConfiguration&) const = default;
  // The page position an item selects.
  int targetOf(int item) const { return withAddSlot ? item : positionOfItem(item); }
  int itemCount() const { return withAddSlot ? 5 : 4; }
};
BarConfiguration barConfigurationFor(int currentPage);

}  // namespace tenvora

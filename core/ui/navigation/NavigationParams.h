#pragma once
#include <optional>
#include <string>

#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"

namespace tenvora {

// What the catalogue tab is told: "catalogue" {"filterUnresolvedExpenses", "resetView"}.
struct CatalogueNavigation {
  bool filterUnresolvedExpenses = false;
  bool resetView = false;
  bool operator==(const CatalogueNavigation&) const = default;
};

// The parameters of a tab switch; the reminders page reads the last three, each optional.
struct NavigationParams {
  std::optional<CatalogueNavigation> catalogue;
  std::optional<ReminderViewType> initialViewType;
  std::optional<DateTime> initialSelectedMonth;
  std::optional<DateTime> initialSelectedYear;

  bool operator==(const NavigationParams&) const = default;
  // The map form of log lines: {initialViewType: monthly, initialSelectedMonth: 2025-03-01T...}
  std::string text() const;
};

}  // namespace tenvora

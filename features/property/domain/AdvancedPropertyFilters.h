#pragma once
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "features/property/domain/PropertyFilter.h"

namespace tenvora {

// An inclusive range of a filter.
struct FilterRange {
  double start = 0;
  double end = 0;
  bool contains(double v) const { return v >= start && v <= end; }
  bool operator==(const FilterRange&) const = default;
};

// The catalogue's advanced filters; value equality over every field.
struct AdvancedPropertyFilters {
  std::set<std::string> propertyTypes;       // "site", "building", "floor", "room"; empty: any
  std::set<std::string> occupancyStatuses;   // "vacant", "partiallyOccupied", "rentedSp", "pending"; empty: any
  FilterRange bedroomRange{0, 10};
  FilterRange bathroomRange{0, 10};
  FilterRange areaRange{0, 10000};
  std::optional<bool> unresolvedTasks;
  std::optional<bool> doubleOccupied;
  std::optional<bool> orphanLease;
  bool operator==(const AdvancedPropertyFilters&) const = default;

  // A copy with the given fields. For the three flags, an outer none keeps the value and an inner none
  // clears it.
  struct Changes {
    std::optional<std::set<std::string>> propertyTypes{};
    std::optional<std::set<std::string>> occupancyStatuses{};
    std::optional<FilterRange> bedroomRange{};
    std::optional<FilterRange> bathroomRange{};
    std::optional<FilterRange> areaRange{};
    std::optional<std::optional<bool>> unresolvedTasks{};
    std::optional<std::optional<bool>> doubleOccupied{};
    std::optional<std::optional<bool>> orphanLease{};
  };
  AdvancedPropertyFilters copyWith(const Changes& c) const;
};

// The one record with every default, also used to reset.
const AdvancedPropertyFilters& defaultAdvancedFilters();

bool hasActiveAdvancedFilters(const AdvancedPropertyFilters& f);
// Of six kinds: types, statuses, the three ranges, unresolvedTasks (the other two flags are not counted).
int activeAdvancedFilterCount(const AdvancedPropertyFilters& f);

struct AdvancedFilterContext {
  const std::vector<PropertyModel>* nodes = nullptr;
  const AdvancedPropertyFilters* filters = nullptr;
  const std::unordered_set<std::string>* unresolvedIds = nullptr;
  const PropertyLedger* ledger = nullptr;
};
// The first pass: every step must hold.
bool matchesAdvancedFilters(const PropertyModel& node, const AdvancedFilterContext& c);
// The second pass over the first pass's result: the node stays unless a child of it passed instead.
bool isMostSpecificMatch(const PropertyModel& node, const AdvancedFilterContext& c, const std::vector<PropertyModel>& passed);
std::vector<PropertyModel> applyAdvancedFilterPass(const std::vector<PropertyModel>& nodes, const AdvancedPropertyFilters& f,
                                                   const std::unordered_set<std::string>& unresolvedIds,
                                                   const PropertyLedger& ledger, const std::vector<PropertyModel>& candidates);

}  // namespace tenvora

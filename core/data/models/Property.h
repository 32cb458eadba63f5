#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/models/PropertyOwner.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"

namespace tenvora {

// One node of the property tree: site, building, floor or room.
struct Property {
  std::optional<std::int64_t> primaryKey{};
  std::optional<std::string> propertyId{};
  std::optional<std::string> parentId{};  // absent at the top of the tree
  std::optional<std::string> userId{};    // owner id
  std::string propertyName{};             // required
  std::optional<double> propertyArea{};
  std::optional<double> bedroomCount{};
  std::optional<double> bathroomCount{};
  std::optional<std::string> propertyAddress{};
  std::optional<PropertyType> propertyType{};
  std::optional<AssetCondition> propertyCondition{};
  std::optional<std::vector<PropertyOwner>> owners{};
  std::optional<std::vector<std::string>> propertyPictureUrls{};
  std::optional<std::string> createdBy{};
  std::optional<DateTime> updatedAt{};

  bool operator==(const Property&) const = default;
};

}  // namespace tenvora

#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/data/models/Property.h"
#include "core/data/models/PropertyOwner.h"
#include "core/foundation/Clock.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

// The replaceable fields of a node; an unset entry keeps the old value.
struct PropertyChanges {
  std::optional<std::string> propertyId{};
  std::optional<std::string> userId{};
  std::optional<std::string> createdBy{};
  std::optional<std::vector<PropertyOwner>> owners{};
  std::optional<std::string> parentId{};
  std::optional<std::vector<std::string>> propertyPictureUrls{};
  std::optional<DateTime> updatedAt{};
};

// One node of the portfolio tree (site, building, floor or room) as every layer above the store sees it.
// The type travels as its lower-case value name; nodes are linked by parentId alone.
struct PropertyModel {
  std::optional<std::string> propertyId;
  std::optional<std::string> userId;  // the portfolio owner's id
  std::string propertyName;
  std::optional<double> propertyArea;
  std::optional<double> bedroomCount;
  std::optional<double> bathroomCount;
  std::optional<std::string> propertyAddress;
  std::optional<AssetCondition> propertyCondition;
  std::optional<std::string> parentId;
  std::optional<std::string> propertyType;
  std::optional<std::vector<PropertyOwner>> owners;  // absent and empty differ
  std::optional<std::vector<std::string>> propertyPictureUrls;
  std::optional<DateTime> updatedAt;
  std::optional<std::string> createdBy;

  bool operator==(const PropertyModel&) const = default;

  // A backend row. Fails on a missing name, a value of the wrong kind, a number that does not read, an owner
  // entry that is no map or a bad "updated_at"; an unknown condition name is simply absent.
  static Result<PropertyModel> fromJson(const Json& json);
  // Every key in the backend's order, absent values as null.
  Json toJson() const;

  static PropertyModel fromStoredRecord(const Property& record);
  // The type only when it is exactly a value name; updatedAt is always the clock's now.
  Property toStoredRecord(const Clock& clock) const;

  PropertyModel copyWith(const PropertyChanges& changes = {}) const;
};

using PropertyEntity = PropertyModel;

}  // namespace tenvora

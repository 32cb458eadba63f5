#pragma once
#include <optional>
#include <string>

#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

// One owner of a property node and the share held.
struct PropertyOwner {
  std::string id{};
  std::string name{};
  std::optional<std::string> email{};
  std::optional<std::string> phone{};
  std::optional<double> ownershipPercentage{};
  bool isPrimary = false;

  bool operator==(const PropertyOwner&) const = default;

  // {"id", "name", "email", "phone", "ownershipPercentage", "isPrimary"}; absent values as null.
  Json toJson() const;
  // A missing id gets a new random UUID at each read; a missing name is "", a missing isPrimary false.
  // A present value of the wrong kind, or a value that is not an object, fails.
  static Result<PropertyOwner> fromJson(const Json& json);
};

}  // namespace tenvora

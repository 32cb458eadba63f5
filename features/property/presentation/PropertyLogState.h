/*
 * The states of a log list form one variant, so exactly one applies at a time. Rows and total
 * exist only in PropertyLogLoaded; code that moves on to another state must copy them first if it
 * needs them again.
 */
#pragma once
#include <string>
#include <variant>
#include <vector>

#include "features/property/domain/PropertyLogModel.h"

namespace tenvora {

struct PropertyLogInitial {
  bool operator==(const PropertyLogInitial&) const = default;
};
struct PropertyLogLoading {
  bool operator==(const PropertyLogLoading&) const = default;
};
struct PropertyLogLoaded {
  std::vector<PropertyLogEntity> logs;  // newest first
  double totalAmount = 0.0;             // unset amounts count 0
  bool operator==(const PropertyLogLoaded&) const = default;
};
struct PropertyLogError {
  std::string message;
  bool operator==(const PropertyLogError&) const = default;
};

using PropertyLogState = std::variant<PropertyLogInitial, PropertyLogLoading, PropertyLogLoaded, PropertyLogError>;

}  // namespace tenvora

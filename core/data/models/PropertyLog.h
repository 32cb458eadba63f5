#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/foundation/DateTime.h"
#include "core/foundation/Json.h"

namespace tenvora {

// One expense, issue, maintenance or note entry of a property.
struct PropertyLog {
  std::optional<std::int64_t> primaryKey{};
  std::optional<std::string> logId{};
  std::optional<std::string> propertyId{};
  std::optional<std::string> userId{};   // owner id
  std::optional<std::string> logType{};  // a LogType value name, kept as the text stored
  std::optional<std::string> title{};
  std::optional<std::string> description{};
  std::optional<double> amount{};
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> resolvedAt{};
  std::optional<Json> metadata{};  // a JSON object
  std::optional<DateTime> updatedAt{};

  bool operator==(const PropertyLog&) const = default;
};

}  // namespace tenvora

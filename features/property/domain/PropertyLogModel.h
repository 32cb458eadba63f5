#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/data/models/PropertyLog.h"
#include "core/foundation/Clock.h"
#include "core/foundation/DateTime.h"
#include "core/foundation/Enums.h"
#include "core/foundation/Json.h"
#include "core/foundation/Result.h"

namespace tenvora {

// The type whose value name equals the text, both lower-cased (no trimming); anything else is note.
inline LogType parseLogType(std::optional<std::string_view> text) { return readLogType(text); }

struct PropertyLogChanges {
  std::optional<std::string> logId{};
  std::optional<DateTime> createdAt{};
  std::optional<DateTime> resolvedAt{};
  std::optional<DateTime> updatedAt{};
  bool clearResolvedAt = false;  // wins over resolvedAt
};

// One dated entry of a node: an expense, issue, maintenance entry or note. Resolved exactly when resolvedAt is set.
struct PropertyLogModel {
  std::string logId;
  std::string propertyId;
  std::string userId;  // the node's owner id
  LogType logType = LogType::note;
  std::string title;
  std::optional<std::string> description;
  std::optional<double> amount;
  DateTime createdAt;
  std::optional<DateTime> resolvedAt;
  std::optional<Json> metadata;  // carried, never read
  std::optional<DateTime> updatedAt;

  bool operator==(const PropertyLogModel&) const = default;
  bool isResolved() const { return resolvedAt.has_value(); }

  // A backend row; a value of the wrong kind fails. Missing texts are "", a missing "created_at" is now.
  static Result<PropertyLogModel> fromJson(const Json& json, const Clock& clock);
  // All eleven keys, null for unset values.
  Json toJson() const;

  static PropertyLogModel fromStoredRecord(const PropertyLog& record, const Clock& clock);
  // updatedAt is now when the log has none.
  PropertyLog toStoredRecord(const Clock& clock) const;

  PropertyLogModel copyWith(const PropertyLogChanges& changes = {}) const;
};

using PropertyLogEntity = PropertyLogModel;

}  // namespace tenvora

#pragma once
#include <optional>
#include <string>
#include <variant>

#include "core/foundation/Enums.h"
#include "features/property/domain/PropertyLogModel.h"

namespace tenvora {

// Loads the logs of one node and type; either may be unset (no node: every node's logs).
struct LoadPropertyLogs {
  std::optional<std::string> propertyId;
  std::optional<LogType> logType;
  bool operator==(const LoadPropertyLogs&) const = default;
};
struct AddPropertyLog {
  PropertyLogEntity log;
  bool operator==(const AddPropertyLog&) const = default;
};
struct UpdatePropertyLog {
  PropertyLogEntity log;
  bool operator==(const UpdatePropertyLog&) const = default;
};
// The three below act on logId alone; node and type travel with them.
struct DeletePropertyLog {
  std::string logId;
  std::string propertyId;
  LogType logType = LogType::note;
  bool operator==(const DeletePropertyLog&) const = default;
};
struct ResolvePropertyLog {
  std::string logId;
  std::string propertyId;
  LogType logType = LogType::note;
  bool operator==(const ResolvePropertyLog&) const = default;
};
struct ReopenPropertyLog {
  std::string logId;
  std::string propertyId;
  LogType logType = LogType::note;
  bool operator==(const ReopenPropertyLog&) const = default;
};

using PropertyLogEvent = std::variant<LoadPropertyLogs, AddPropertyLog, UpdatePropertyLog, DeletePropertyLog,
                                      ResolvePropertyLog, ReopenPropertyLog>;

}  // namespace tenvora

#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/backend/realtime/RealtimeChannel.h"
#include "core/foundation/Json.h"

namespace tenvora {

// One message of the realtime socket. Read leniently: a field that is missing or of another kind reads as empty,
// so an odd frame is ignored instead of ending the connection.
struct RealtimeFrame {
  std::string topic;
  std::string event;
  std::string ref;
  std::string joinRef;
  Json payload = Json::object();  // always an object
};
// None unless the text is a JSON object, and none (logged) for one nested deeper than a row within a frame may be.
std::optional<RealtimeFrame> decodeRealtimeFrame(std::string_view text);

// The answer to a join: the service's id of each requested binding in request order, or why it refused.
struct JoinReply {
  bool ok = false;
  std::vector<std::optional<std::int64_t>> bindingIds;
  std::string reason;  // "join refused" when the service gives none
};
JoinReply decodeJoinReply(const Json& payload);

// A "postgres_changes" payload: the change and the ids of the bindings it is for (none: match by table and event).
struct ChangeDelivery {
  RowChange change;
  std::vector<std::int64_t> bindingIds;
};
ChangeDelivery decodeChangeDelivery(const Json& payload);

}  // namespace tenvora

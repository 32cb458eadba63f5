#include "core/backend/realtime/RealtimeChannel.h"

#include <algorithm>

#include "core/backend/realtime/RealtimeClient.h"

namespace tenvora {
namespace {
const char* eventText(RowChangeEvent e) {
  switch (e) {
    case RowChangeEvent::all: return "*";
    case RowChangeEvent::insert: return "INSERT";
    case RowChangeEvent::update: return "UPDATE";
    case RowChangeEvent::remove: return "DELETE";
  }
  return "*";
}
RowChangeEvent eventFromText(const std::string& t) {
  if (t == "INSERT") return RowChangeEvent::insert;
  if (t == "DELETE") return RowChangeEvent::remove;
  return RowChangeEvent::update;
}
}  // namespace

std::string_view channelStatusName(ChannelStatus status) {
  switch (status) {
    case ChannelStatus::subscribed: return "SUBSCRIBED";
    case ChannelStatus::channelError: return "CHANNEL_ERROR";
    case ChannelStatus::timedOut: return "TIMED_OUT";
    case ChannelStatus::closed: return "CLOSED";
  }
  return "CLOSED";
}

RealtimeChannel& RealtimeChannel::onRowChange(RowChangeEvent event, std::string schema, std::string table,
                                              std::string filter, ChangeHandler handler) {
  bindings_.push_back({event, std::move(schema), std::move(table), std::move(filter), std::move(handler), std::nullopt});
  return *this;
}

void RealtimeChannel::subscribe(StatusHandler onStatus) {
  onStatus_ = std::move(onStatus);
  wanted_ = true;
  if (client_) client_->join(*this);
}

void RealtimeChannel::report(ChannelStatus status, std::optional<std::string> error) {
  if (onStatus_) onStatus_(status, std::move(error));
}

Json RealtimeChannel::joinConfig() const {
  Json changes = Json::array();
  for (const auto& b : bindings_) {
    Json c = {{"event", eventText(b.event)}, {"schema", b.schema}, {"table", b.table}};
    if (!b.filter.empty()) c["filter"] = b.filter;
    changes.push_back(std::move(c));
  }
  return {{"broadcast", {{"ack", false}, {"self", false}}},
          {"presence", {{"key", ""}}},
          {"postgres_changes", changes},
          {"private", false}};
}

void RealtimeChannel::deliver(const Json& payload) {
  const Json data = payload.value("data", Json::object());
  RowChange change;
  change.type = eventFromText(data.value("type", std::string("UPDATE")));
  change.schema = data.value("schema", std::string());
  change.table = data.value("table", std::string());
  if (auto it = data.find("record"); it != data.end() && it->is_object()) change.record = *it;
  if (auto it = data.find("old_record"); it != data.end() && it->is_object()) change.oldRecord = *it;
  change.commitTimestamp = data.value("commit_timestamp", std::string());
  std::vector<std::int64_t> ids;
  if (auto it = payload.find("ids"); it != payload.end() && it->is_array())
    for (const auto& id : *it)
      if (id.is_number_integer()) ids.push_back(id.get<std::int64_t>());
  // Copy the handlers: one may remove this channel while it runs.
  std::vector<ChangeHandler> targets;
  for (const auto& b : bindings_) {
    const bool byId = b.serverId && std::find(ids.begin(), ids.end(), *b.serverId) != ids.end();
    const bool byShape = ids.empty() && b.table == change.table &&
                         (b.event == RowChangeEvent::all || b.event == change.type);
    if (byId || byShape) targets.push_back(b.handler);
  }
  for (auto& h : targets) h(change);
}

}  // namespace tenvora

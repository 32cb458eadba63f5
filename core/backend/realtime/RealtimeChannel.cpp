/*
 * Holds a channel's listeners and hands row changes to them, while RealtimeClient owns the
 * connection and moves the channel's state. Listeners become bindings, joinConfig lists them for
 * the join, and the client stores the ids the service answers with in those bindings. deliver then
 * picks the handlers by these ids.
 */
#include "core/backend/realtime/RealtimeChannel.h"

#include <algorithm>

#include "core/backend/realtime/RealtimeClient.h"
#include "core/backend/realtime/RealtimeFrame.h"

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
  // Order matters: the client matches the service's ids to bindings by position. A binding added
  // after the join is not announced until the next one.
  bindings_.push_back({event, std::move(schema), std::move(table), std::move(filter), std::move(handler), std::nullopt});
  return *this;
}

void RealtimeChannel::subscribe(StatusHandler onStatus) {
  onStatus_ = std::move(onStatus);
  // Set before the join, since without a connection the client only joins channels marked as
  // wanted once it is up.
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
  const ChangeDelivery delivery = decodeChangeDelivery(payload);
  const RowChange& change = delivery.change;
  const std::vector<std::int64_t>& ids = delivery.bindingIds;
  // Copy the handlers: one may remove this channel while it runs.
  std::vector<ChangeHandler> targets;
  for (const auto& b : bindings_) {
    // Ids in the delivery decide alone: with {7}, only a binding whose serverId is 7 gets the
    // change. Without ids, table and event decide, so an update of "tasks" reaches the bindings on
    // "tasks" for all or update.
    const bool byId = b.serverId && std::find(ids.begin(), ids.end(), *b.serverId) != ids.end();
    const bool byShape = ids.empty() && b.table == change.table &&
                         (b.event == RowChangeEvent::all || b.event == change.type);
    if (byId || byShape) targets.push_back(b.handler);
  }
  for (auto& h : targets) h(change);
}

}  // namespace tenvora

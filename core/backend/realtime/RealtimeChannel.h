#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/foundation/Json.h"

namespace tenvora {

enum class ChannelStatus { subscribed, channelError, timedOut, closed };
// "SUBSCRIBED", "CHANNEL_ERROR", "TIMED_OUT", "CLOSED".
std::string_view channelStatusName(ChannelStatus status);

enum class RowChangeEvent { all, insert, update, remove };

// One row change as the realtime service delivers it.
struct RowChange {
  RowChangeEvent type = RowChangeEvent::update;
  std::string schema;
  std::string table;
  Json record = Json::object();     // the new values (empty for a delete)
  Json oldRecord = Json::object();  // the old key values, as far as the service sends them
  std::string commitTimestamp;
};

class RealtimeClient;

// A named channel with row-change listeners; created by RealtimeClient::channel.
class RealtimeChannel {
 public:
  using ChangeHandler = std::function<void(const RowChange&)>;
  using StatusHandler = std::function<void(ChannelStatus, std::optional<std::string> error)>;

  explicit RealtimeChannel(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  std::string topic() const { return "realtime:" + name_; }

  // Listens to changes of schema.table; filter is "column=eq.value" or empty. Register before subscribe.
  RealtimeChannel& onRowChange(RowChangeEvent event, std::string schema, std::string table, std::string filter,
                               ChangeHandler handler);
  // Asks the client to join (now, or when the connection is up) and reports each status.
  void subscribe(StatusHandler onStatus);
  bool isSubscribed() const { return state_ == State::joined; }

 private:
  friend class RealtimeClient;
  enum class State { idle, joining, joined, errored, left };
  struct Binding {
    RowChangeEvent event;
    std::string schema, table, filter;
    ChangeHandler handler;
    std::optional<std::int64_t> serverId;
  };
  void report(ChannelStatus status, std::optional<std::string> error);
  void deliver(const Json& payload);
  Json joinConfig() const;

  std::string name_;
  std::vector<Binding> bindings_;
  StatusHandler onStatus_;
  State state_ = State::idle;
  bool wanted_ = false;  // subscribe() was called and the channel was not removed
  std::string joinRef_;
  std::optional<std::string> joinToken_;  // the session token of the last join; none: the anonymous key
  RealtimeClient* client_ = nullptr;
};

}  // namespace tenvora

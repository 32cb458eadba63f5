#pragma once
#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/backend/BackendClient.h"
#include "core/backend/realtime/RealtimeChannel.h"
#include "features/auth/domain/UserRealtimeListener.h"

namespace tenvora {

// The row watch over the backend's realtime channels: updates of the user's "users" row on the
// channel "public:users:id=eq.<id>". A channel error or time-out subscribes again 5 seconds later,
// without limit, until stop.
class UserRealtimeListenerImpl final : public UserRealtimeListener {
 public:
  static constexpr std::chrono::seconds kReconnectDelay{5};

  explicit UserRealtimeListenerImpl(std::shared_ptr<BackendClient> client);
  ~UserRealtimeListenerImpl() override;

  Broadcast<UserModel>& start(const std::string& userId) override;
  void stop() override;

  // Channel and timer handlers, public so tests can drive them.
  void onStatus(ChannelStatus status, const std::optional<std::string>& error);
  void onReconnectTimer();
  bool reconnectPending() const { return reconnectTimer_.isActive(); }
  std::chrono::milliseconds reconnectInterval() const { return reconnectTimer_.intervalAsDuration(); }
  bool watching() const { return userId_.has_value(); }
  bool subscribed() const { return subscribed_; }

 private:
  void subscribe(const std::string& userId);
  void removeChannel();
  void scheduleReconnect();
  void onChange(const RowChange& change);

  std::shared_ptr<BackendClient> client_;
  std::optional<std::string> userId_;
  std::unique_ptr<Broadcast<UserModel>> rows_;
  std::shared_ptr<RealtimeChannel> channel_;
  bool subscribed_ = false;
  std::uint64_t generation_ = 0;  // callbacks of a replaced channel are ignored
  QTimer reconnectTimer_;
  QObject context_;
};

}  // namespace tenvora

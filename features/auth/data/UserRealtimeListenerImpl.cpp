/*
 * Keeps one realtime channel joined for a user's row and publishes the updates that parse on a
 * broadcast. The start method sets the user id and the broadcast, then subscribe joins the channel
 * and routes its callbacks to onChange and onStatus. A failed status arms a single-shot timer
 * whose handler subscribes again. The reconnect steps need both the user id and the broadcast, so
 * clearing them in stop ends the cycle.
 */
#include "features/auth/data/UserRealtimeListenerImpl.h"

#include "core/backend/realtime/RealtimeClient.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

UserRealtimeListenerImpl::UserRealtimeListenerImpl(std::shared_ptr<BackendClient> client) : client_(std::move(client)) {
  reconnectTimer_.setSingleShot(true);
  reconnectTimer_.setInterval(kReconnectDelay);
  // With context_ as the receiver the connection ends when context_ is destroyed, which happens
  // before the timer because it is declared last.
  QObject::connect(&reconnectTimer_, &QTimer::timeout, &context_, [this] { onReconnectTimer(); });
}

UserRealtimeListenerImpl::~UserRealtimeListenerImpl() {
  reconnectTimer_.stop();
  userId_.reset();
  removeChannel();
}

Broadcast<UserModel>& UserRealtimeListenerImpl::start(const std::string& userId) {
  stop();
  userId_ = userId;
  // Set before subscribing, because a status that arrives during subscribe can reconnect only when
  // rows_ exists.
  rows_ = std::make_unique<Broadcast<UserModel>>();
  subscribe(userId);
  return *rows_;
}

void UserRealtimeListenerImpl::stop() {
  reconnectTimer_.stop();
  userId_.reset();
  removeChannel();
  rows_.reset();
  consoleLine("🔌 [UserRealtime] Stopped listening");
}

void UserRealtimeListenerImpl::removeChannel() {
  // Raised before the channel is removed, so a status caused by the removal itself is already
  // outdated and cannot schedule a reconnect.
  ++generation_;
  subscribed_ = false;
  if (auto channel = std::exchange(channel_, nullptr)) client_->realtime().removeChannel(channel);
}

void UserRealtimeListenerImpl::subscribe(const std::string& userId) {
  // The failed channel goes first, so one channel of this name is ever joined.
  removeChannel();
  // Read after removeChannel has raised it. On a new object start leads to 1 in stop and 2 here; a
  // reconnect makes it 3, and callbacks holding 2 are dropped.
  const auto generation = generation_;
  channel_ = client_->realtime().channel("public:users:id=eq." + userId);
  channel_->onRowChange(RowChangeEvent::update, "public", "users", "user_id=eq." + userId,
                        [this, generation](const RowChange& change) {
                          if (generation == generation_) onChange(change);
                        });
  channel_->subscribe([this, generation](ChannelStatus status, std::optional<std::string> error) {
    if (generation == generation_) onStatus(status, error);
  });
}

void UserRealtimeListenerImpl::onChange(const RowChange& change) {
  if (!change.record.is_object() || change.record.empty()) return;
  auto user = UserModel::fromJson(change.record);
  if (!user.ok()) {
    consoleLine("❌ [UserRealtime] Error parsing payload: " + user.failure().message + "\n");
    return;
  }
  if (rows_) rows_->publish(user.value());
  consoleLine("✅ [UserRealtime] Update received for user: " + userId_.value_or(""));
  if (user.value().isBlocked) {
    consoleLine("⚠️ [UserRealtime] User has been BLOCKED: " + user.value().blockedReason.value_or("No reason provided"));
  }
}

void UserRealtimeListenerImpl::onStatus(ChannelStatus status, const std::optional<std::string>& error) {
  const std::string name(channelStatusName(status));
  consoleLine("👤 [UserRealtime] Subscription status: " + name + " " + error.value_or(""));
  subscribed_ = status == ChannelStatus::subscribed;
  if (status == ChannelStatus::channelError || status == ChannelStatus::timedOut) {
    consoleLine("⚠️ [UserRealtime] Connection issue. Status: " + name);
    scheduleReconnect();
  } else if (status == ChannelStatus::subscribed) {
    consoleLine("✅ [UserRealtime] Successfully subscribed");
    // A retry armed by an earlier error on this channel would otherwise replace the working
    // channel.
    reconnectTimer_.stop();
  }
}

void UserRealtimeListenerImpl::scheduleReconnect() {
  // A repeated error restarts the wait: errors at 0 and 3 seconds give one attempt at 8 seconds.
  reconnectTimer_.stop();
  if (!userId_ || !rows_) return;
  consoleLine("🔄 [UserRealtime] Scheduling reconnection in 5 seconds...");
  reconnectTimer_.start();
}

void UserRealtimeListenerImpl::onReconnectTimer() {
  reconnectTimer_.stop();
  if (!userId_ || !rows_) return;
  consoleLine("🔄 [UserRealtime] Attempting to reconnect for user: " + *userId_);
  // Only the channel is replaced; rows_ stays, so listeners keep their subscription across
  // reconnects.
  subscribe(*userId_);
}

}  // namespace tenvora

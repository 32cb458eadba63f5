#pragma once
#include <QObject>
#include <QTimer>
#include <QWebSocket>
#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/backend/BackendConfig.h"
#include "core/backend/realtime/RealtimeChannel.h"
#include "core/backend/rest/RestClient.h"

namespace tenvora {

// Timings of the realtime connection; tests shorten them.
struct RealtimeOptions {
  std::chrono::milliseconds heartbeatInterval{25000};
  std::chrono::milliseconds joinTimeout{10000};
  // Pause before reconnection attempt n (the last value repeats).
  std::vector<std::chrono::milliseconds> reconnectDelays{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                                                         std::chrono::milliseconds(5000), std::chrono::milliseconds(10000)};
};

// The realtime socket (channels over one WebSocket): join, heartbeat, reconnect and rejoin.
// A dropped connection reports CHANNEL_ERROR to joined channels and rejoins them once it is back.
class RealtimeClient : public QObject {
 public:
  RealtimeClient(BackendConfig config, AccessTokenProvider token, RealtimeOptions options = {});
  ~RealtimeClient() override;

  std::shared_ptr<RealtimeChannel> channel(std::string name);
  // Leaves the channel and forgets it; its status handler hears CLOSED.
  void removeChannel(const std::shared_ptr<RealtimeChannel>& channel);
  // Sends the new token to every joined channel (after a refresh).
  void setAccessToken(std::optional<std::string> token);
  // Asked once before a channel joins again with a token the service refused for a channel; answers
  // whether a newer token is there.
  using TokenRefresher = std::function<QCoro::Task<bool>(std::string refusedToken)>;
  void setTokenRefresher(TokenRefresher refresher) { refresher_ = std::move(refresher); }
  // Closes the connection and removes every channel; nothing reconnects.
  void stop();

  bool isConnected() const;
  size_t channelCount() const { return channels_.size(); }
  // Timer handlers, public so tests can drive them.
  void sendHeartbeat();
  void reconnectNow();

 private:
  friend class RealtimeChannel;
  void ensureConnected();
  void join(RealtimeChannel& channel);
  void sendJoin(RealtimeChannel& channel);
  QCoro::Task<> refreshThenJoin(std::weak_ptr<RealtimeChannel> channel, std::string waitRef, std::string refused);
  std::weak_ptr<RealtimeChannel> handleOf(const RealtimeChannel& channel) const;
  void push(const std::string& topic, const std::string& event, Json payload, const std::string& ref,
            const std::string& joinRef = {});
  std::string nextRef();
  void onConnected();
  void onDisconnected();
  void onMessage(const QString& text);
  void scheduleReconnect();
  RealtimeChannel* findByTopic(const std::string& topic, const std::string& joinRef);

  BackendConfig config_;
  AccessTokenProvider token_;
  TokenRefresher refresher_;
  std::optional<std::string> refusedToken_;  // the session token a join was last refused for
  RealtimeOptions options_;
  QWebSocket socket_;
  QTimer heartbeat_;
  QTimer reconnect_;
  std::vector<std::shared_ptr<RealtimeChannel>> channels_;
  std::optional<std::string> pendingHeartbeat_;
  std::uint64_t ref_ = 0;
  size_t attempt_ = 0;
  bool connecting_ = false;
  bool stopped_ = false;
};

}  // namespace tenvora

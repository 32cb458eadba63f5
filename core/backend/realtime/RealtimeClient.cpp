/*
 * Runs one websocket for its channels and turns socket events into channel states. A join asked
 * for without a connection opens the socket, and onConnected then joins the wanted channels.
 * sendJoin sends the request and onMessage takes the answer; a lost connection goes through
 * onDisconnected to a delayed reconnectNow. Refs tie an answer, a time-out or a token refresh to
 * the join it belongs to. A session token the service refused is kept in refusedToken_, so that
 * the next join can refresh it first.
 */
#include "core/backend/realtime/RealtimeClient.h"

#include <QPointer>
#include <QUrl>

#include "core/backend/BackendError.h"

#include "core/backend/realtime/RealtimeFrame.h"
#include "core/backend/rest/RestQuery.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

RealtimeClient::RealtimeClient(BackendConfig config, AccessTokenProvider token, RealtimeOptions options)
    : config_(std::move(config)), token_(std::move(token)), options_(std::move(options)) {
  heartbeat_.setInterval(static_cast<int>(options_.heartbeatInterval.count()));
  reconnect_.setSingleShot(true);
  connect(&heartbeat_, &QTimer::timeout, this, [this] { sendHeartbeat(); });
  connect(&reconnect_, &QTimer::timeout, this, [this] { reconnectNow(); });
  connect(&socket_, &QWebSocket::connected, this, [this] { onConnected(); });
  connect(&socket_, &QWebSocket::disconnected, this, [this] { onDisconnected(); });
  connect(&socket_, &QWebSocket::textMessageReceived, this, [this](const QString& t) { onMessage(t); });
}

RealtimeClient::~RealtimeClient() {
  stopped_ = true;
  // Disconnected before the abort, so that the socket's last signals do not reach a client being
  // destroyed.
  socket_.disconnect(this);
  socket_.abort();
}

bool RealtimeClient::isConnected() const { return socket_.state() == QAbstractSocket::ConnectedState; }

std::string RealtimeClient::nextRef() { return std::to_string(++ref_); }

// Only registers the channel; subscribe starts the join. The list shares ownership until
// removeChannel, so the channel lives on even if the caller drops its pointer.
std::shared_ptr<RealtimeChannel> RealtimeClient::channel(std::string name) {
  auto ch = std::make_shared<RealtimeChannel>(std::move(name));
  ch->client_ = this;
  channels_.push_back(ch);
  return ch;
}

void RealtimeClient::removeChannel(const std::shared_ptr<RealtimeChannel>& channel) {
  if (!channel) return;
  auto it = std::find(channels_.begin(), channels_.end(), channel);
  // A channel already removed is no longer in the list, so a second removal reports nothing.
  if (it == channels_.end()) return;
  if (isConnected() && channel->state_ == RealtimeChannel::State::joined)
    push(channel->topic(), "phx_leave", Json::object(), nextRef(), channel->joinRef_);
  // The channel is fully detached before its status call, so a handler that looks at it finds it
  // unsubscribed, and a later reconnect does not join it again.
  channel->wanted_ = false;
  channel->state_ = RealtimeChannel::State::left;
  channel->client_ = nullptr;
  auto keep = *it;  // alive through the status call
  channels_.erase(it);
  keep->report(ChannelStatus::closed, std::nullopt);
  if (channels_.empty()) heartbeat_.stop();
}

// Passes a changed token to joined channels only. The others need no message, because sendJoin
// asks the token provider when they join. No token means the anonymous key.
void RealtimeClient::setAccessToken(std::optional<std::string> token) {
  if (!isConnected()) return;
  for (auto& ch : channels_)
    if (ch->state_ == RealtimeChannel::State::joined)
      push(ch->topic(), "access_token", Json{{"access_token", token ? *token : config_.anonKey}}, nextRef(), ch->joinRef_);
}

void RealtimeClient::stop() {
  // Set first, so that the disconnect caused by closing the socket schedules no reconnect. The
  // channels leave before the close, while their leave messages can still be sent.
  stopped_ = true;
  reconnect_.stop();
  heartbeat_.stop();
  // A copy, because removeChannel erases from channels_.
  auto all = channels_;
  for (auto& ch : all) removeChannel(ch);
  socket_.close();
}

void RealtimeClient::ensureConnected() {
  // A new join revives a stopped client.
  stopped_ = false;
  // connecting_ covers the time between open and the socket's answer, so several joins in a row
  // open it only once.
  if (isConnected() || connecting_) return;
  connecting_ = true;
  const std::string url = config_.realtimeUrl() + "/websocket?apikey=" + percentEncode(config_.anonKey) + "&vsn=1.0.0";
  socket_.open(QUrl(QString::fromStdString(url)));
}

// Gives timers and coroutines a weak handle, so that waiting does not keep a removed channel
// alive; empty when the channel is not in the list.
std::weak_ptr<RealtimeChannel> RealtimeClient::handleOf(const RealtimeChannel& channel) const {
  for (const auto& ch : channels_)
    if (ch.get() == &channel) return ch;
  return {};
}

void RealtimeClient::join(RealtimeChannel& channel) {
  if (!isConnected()) {
    ensureConnected();
    return;  // joined in onConnected
  }
  const auto tokenNow = token_ ? token_() : std::nullopt;
  if (refresher_ && tokenNow && refusedToken_ == tokenNow) {
    // Joining again with the token just refused would be refused again: one refresh first, and the
    // refused mark goes so that a refresh that cannot help is not asked again for every join.
    refusedToken_.reset();
    channel.state_ = RealtimeChannel::State::joining;
    channel.joinRef_ = nextRef();  // marks this wait: a join sent meanwhile makes it stale
    (void)refreshThenJoin(handleOf(channel), channel.joinRef_, *tokenNow);
    return;
  }
  sendJoin(channel);
}

QCoro::Task<> RealtimeClient::refreshThenJoin(std::weak_ptr<RealtimeChannel> channel, std::string waitRef,
                                              std::string refused) {
  // The client can be destroyed during the wait, so self is tested before any member is read, and
  // the refresher runs from a local copy.
  QPointer<RealtimeClient> self(this);
  const TokenRefresher refresher = refresher_;
  (void)co_await refresher(std::move(refused));
  auto ch = channel.lock();
  if (!self || !ch || !ch->wanted_ || ch->client_ != self.data() || stopped_) co_return;
  // If this wait holds ref "7" and another join has since set "8", the newer one is in charge and
  // this one ends.
  if (ch->joinRef_ != waitRef || ch->state_ != RealtimeChannel::State::joining) co_return;
  if (!isConnected()) {
    ch->state_ = RealtimeChannel::State::errored;
    ensureConnected();
    co_return;
  }
  // The refresh's result is not looked at: sendJoin asks the provider again and sends whatever
  // token it now gives.
  sendJoin(*ch);
}

void RealtimeClient::sendJoin(RealtimeChannel& channel) {
  channel.joinRef_ = nextRef();
  channel.state_ = RealtimeChannel::State::joining;
  // The ids belong to the previous join; the answer to this one brings new ones.
  for (auto& b : channel.bindings_) b.serverId.reset();
  const auto tokenNow = token_ ? token_() : std::nullopt;
  // Kept with the join, so that a refusal marks the token actually sent, even if the provider has
  // a newer one by then.
  channel.joinToken_ = tokenNow;
  Json payload = {{"config", channel.joinConfig()}, {"access_token", tokenNow ? *tokenNow : config_.anonKey}};
  push(channel.topic(), "phx_join", std::move(payload), channel.joinRef_, channel.joinRef_);
  // A join without an answer in time is reported; the channel's owner decides what follows.
  const std::string ref = channel.joinRef_;
  // The ref check lets an old timer pass by: after a rejoin joinRef_ differs, and after an answer
  // the state is no longer joining.
  std::weak_ptr<RealtimeChannel> weak = handleOf(channel);
  QTimer::singleShot(options_.joinTimeout, this, [weak, ref] {
    auto ch = weak.lock();
    if (!ch || ch->joinRef_ != ref || ch->state_ != RealtimeChannel::State::joining) return;
    ch->state_ = RealtimeChannel::State::errored;
    ch->report(ChannelStatus::timedOut, std::string("join timed out"));
  });
}

void RealtimeClient::push(const std::string& topic, const std::string& event, Json payload, const std::string& ref,
                          const std::string& joinRef) {
  Json msg = {{"topic", topic}, {"event", event}, {"payload", std::move(payload)}, {"ref", ref}};
  if (!joinRef.empty()) msg["join_ref"] = joinRef;
  socket_.sendTextMessage(QString::fromStdString(msg.dump()));
}

void RealtimeClient::sendHeartbeat() {
  if (!isConnected()) return;
  // Each heartbeat has one interval to be answered. With 20 seconds, one sent at 20 and still
  // pending at 40 aborts the socket, and onDisconnected takes over.
  if (pendingHeartbeat_) {
    // The last heartbeat went unanswered: the connection is dead even if the socket looks open.
    appLog("Realtime heartbeat unanswered, reconnecting", LogLevel::warning);
    pendingHeartbeat_.reset();
    socket_.abort();
    return;
  }
  pendingHeartbeat_ = nextRef();
  push("phoenix", "heartbeat", Json::object(), *pendingHeartbeat_);
}

void RealtimeClient::onConnected() {
  connecting_ = false;
  // A connection that came up starts the reconnect delays from the first again.
  attempt_ = 0;
  pendingHeartbeat_.reset();
  heartbeat_.start();
  auto all = channels_;
  for (auto& ch : all)
    if (ch->wanted_) join(*ch);
}

void RealtimeClient::onDisconnected() {
  connecting_ = false;
  heartbeat_.stop();
  pendingHeartbeat_.reset();
  // A copy, because a status handler may remove channels; one removed meanwhile is no longer
  // wanted and is skipped.
  auto all = channels_;
  for (auto& ch : all) {
    if (!ch->wanted_) continue;
    const bool wasActive = ch->state_ == RealtimeChannel::State::joined || ch->state_ == RealtimeChannel::State::joining;
    ch->state_ = RealtimeChannel::State::errored;
    // Only a channel that was joined or joining is told, so failed reconnects do not repeat the
    // report.
    if (wasActive) ch->report(ChannelStatus::channelError, std::string("connection lost"));
  }
  if (!stopped_) scheduleReconnect();
}

void RealtimeClient::scheduleReconnect() {
  if (stopped_ || reconnect_.isActive()) return;
  bool anyWanted = false;
  for (auto& ch : channels_) anyWanted = anyWanted || ch->wanted_;
  if (!anyWanted) return;
  const auto& delays = options_.reconnectDelays;
  // The last delay repeats: with 1, 2 and 5 seconds, attempt_ 3 is limited to index 2 and waits 5.
  // An empty list waits 1 second.
  const auto delay = delays.empty() ? std::chrono::milliseconds(1000) : delays[std::min(attempt_, delays.size() - 1)];
  ++attempt_;
  reconnect_.start(static_cast<int>(delay.count()));
}

void RealtimeClient::reconnectNow() {
  reconnect_.stop();
  if (stopped_ || isConnected()) return;
  // Cleared because ensureConnected would otherwise take a stuck attempt as still running and open
  // nothing.
  connecting_ = false;
  socket_.abort();
  ensureConnected();
}

RealtimeChannel* RealtimeClient::findByTopic(const std::string& topic, const std::string& joinRef) {
  // A join ref from an earlier join of the same topic finds no channel, so its late messages are
  // dropped; an empty ref matches by topic alone.
  for (auto& ch : channels_)
    if (ch->topic() == topic && (joinRef.empty() || ch->joinRef_ == joinRef)) return ch.get();
  return nullptr;
}

void RealtimeClient::onMessage(const QString& text) {
  const auto frame = decodeRealtimeFrame(text.toStdString());
  if (!frame) return;
  const std::string& event = frame->event;
  if (frame->topic == "phoenix") {
    // Only the answer to the latest heartbeat counts; an older ref leaves it pending.
    if (event == "phx_reply" && pendingHeartbeat_ && frame->ref == *pendingHeartbeat_) pendingHeartbeat_.reset();
    return;
  }
  RealtimeChannel* ch = findByTopic(frame->topic, event == "phx_reply" ? std::string() : frame->joinRef);
  if (!ch) return;
  // Replies also come for other pushes. If the join went out as "5" and a token message as "6",
  // only the reply to "5" settles the join.
  if (event == "phx_reply" && frame->ref == ch->joinRef_ && ch->state_ == RealtimeChannel::State::joining) {
    const JoinReply reply = decodeJoinReply(frame->payload);
    if (reply.ok) {
      // Ids come in the order joinConfig listed the bindings. A shorter list or an empty entry
      // leaves a binding without an id.
      for (size_t i = 0; i < ch->bindings_.size() && i < reply.bindingIds.size(); ++i)
        if (reply.bindingIds[i]) ch->bindings_[i].serverId = reply.bindingIds[i];
      ch->state_ = RealtimeChannel::State::joined;
      ch->report(ChannelStatus::subscribed, std::nullopt);
    } else {
      ch->state_ = RealtimeChannel::State::errored;
      // joinToken_ is none for a join with the anonymous key, which no refresh could help, so
      // nothing is marked then.
      if (ch->joinToken_ && BackendError::channelRefusal(reply.reason).refusesSessionToken(BackendService::realtime))
        refusedToken_ = ch->joinToken_;
      ch->report(ChannelStatus::channelError, reply.reason);
    }
    return;
  }
  if (event == "postgres_changes") {
    ch->deliver(frame->payload);
  } else if (event == "phx_error") {
    ch->state_ = RealtimeChannel::State::errored;
    ch->report(ChannelStatus::channelError, std::string("channel error"));
  } else if (event == "phx_close") {
    // wanted_ stays set here and after phx_error, so the channel joins again at the next
    // connection unless its owner acts sooner.
    ch->state_ = RealtimeChannel::State::errored;
    ch->report(ChannelStatus::closed, std::nullopt);
  }
}

}  // namespace tenvora

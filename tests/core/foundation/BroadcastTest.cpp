/*
 * Checks that published values reach subscribers only when the event loop runs, in publishing
 * order. Each test keeps the subscription handle in a local, because dropping the handle ends
 * delivery. The notifier and the event bus are reached through instance(), while plain channels
 * are made fresh in a test.
 */
#include <gtest/gtest.h>

#include "core/foundation/DataChangeNotifier.h"
#include "core/foundation/EventBus.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {
struct LoggedIn : AppEvent { std::string userId; };
struct LoggedOut : AppEvent {};
}  // namespace

TEST(Broadcast, DeliversAfterPublishReturnsInOrder) {
  Broadcast<int> channel;
  std::vector<int> seen;
  auto sub = channel.subscribe([&](const int& v) { seen.push_back(v); });
  channel.publish(1);
  channel.publish(2);
  EXPECT_TRUE(seen.empty());
  test::drainEvents();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

TEST(Broadcast, ValuePublishedWithNoListenerIsLost) {
  auto& notifier = DataChangeNotifier::instance();
  notifier.notify(DataType::lease);
  // Drained before anyone subscribes, so the later drain could only deliver the value if the
  // notifier had stored it.
  test::drainEvents();
  std::vector<DataType> seen;
  auto sub = notifier.stream([&](const DataType& t) { seen.push_back(t); });
  test::drainEvents();
  EXPECT_TRUE(seen.empty());
}

TEST(Broadcast, CancelledSubscriptionReceivesNothing) {
  Broadcast<int> channel;
  int count = 0;
  auto sub = channel.subscribe([&](const int&) { ++count; });
  channel.publish(1);
  // Cancelling between publish and drain shows that a value already on its way is dropped too.
  sub.reset();
  test::drainEvents();
  EXPECT_EQ(count, 0);
}

TEST(EventBus, OnFiltersByEventType) {
  auto bus = EventBus::instance();
  std::vector<std::string> outs;
  int all = 0;
  auto subOut = bus->on<LoggedOut>([&](const LoggedOut& e) { outs.push_back(e.eventTypeName()); });
  auto subAll = bus->stream([&](const std::shared_ptr<const AppEvent>&) { ++all; });
  auto in = std::make_shared<LoggedIn>();
  in->userId = "u1";
  bus->publish(in);
  bus->publishNew<LoggedOut>();
  test::drainEvents();
  EXPECT_EQ(outs, (std::vector<std::string>{"LoggedOut"}));
  EXPECT_EQ(all, 2);
}

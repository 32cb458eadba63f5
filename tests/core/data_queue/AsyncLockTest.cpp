/*
 * Checks that an asynchronous lock admits one holder at a time and serves waiters in arrival
 * order. Coroutines log their id on entry and its negative on exit, so overlap would break up a
 * pair such as 2, -2.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <QCoroTimer>
#include <QTimer>

#include "core/data/repository/AsyncLock.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {
QCoro::Task<> holdAndRecord(AsyncLock& lock, std::vector<int>& order, int id, bool* release) {
  auto guard = co_await lock.acquire();
  order.push_back(id);
  while (release && !*release) {
    QTimer tick;
    tick.start(1);
    co_await tick;
  }
  order.push_back(-id);
}
}  // namespace

TEST(AsyncLock, WaitersRunOneAfterTheOtherInArrivalOrder) {
  AsyncLock lock;
  std::vector<int> order;
  bool release = false;
  auto first = holdAndRecord(lock, order, 1, &release);
  auto second = holdAndRecord(lock, order, 2, nullptr);
  auto third = holdAndRecord(lock, order, 3, nullptr);
  // QCoro tasks start at once: the first already holds the lock, and the others are suspended in
  // `acquire()`.
  EXPECT_EQ(order, std::vector<int>{1});
  EXPECT_EQ(lock.waiting(), 2u);
  release = true;
  test::runTask(std::move(first));
  test::runTask(std::move(second));
  test::runTask(std::move(third));
  EXPECT_EQ(order, (std::vector<int>{1, -1, 2, -2, 3, -3}));
  EXPECT_FALSE(lock.held());
}

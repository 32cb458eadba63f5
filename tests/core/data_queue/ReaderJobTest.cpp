/*
 * Tests readOnWorker(), which runs a read on a pool thread and hands its result back to the
 * awaiting coroutine through the caller's event loop. One test fixes when the answer lands, the
 * other what becomes of an exception.
 */
#include <gtest/gtest.h>

#include <QThreadPool>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/data/models/Payment.h"
#include "core/data/repository/ReaderJob.h"
#include "tests/core/data_queue/QueueFixtures.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;
using namespace tenvora::test;

namespace {
struct ReaderJobs : ::testing::Test, RepoFixture {
  ReaderJobs() { open(); }
};
}  // namespace

TEST_F(ReaderJobs, AnAnswerAlwaysLandsThroughTheEventLoopEvenWhenTheWorkerIsDone) {
  ASSERT_TRUE(repo->upsertLocalOnlyRow("Payment", paymentWrite("pay-1", 7.0).cells, std::nullopt));
  std::vector<std::string> log;
  std::function<int(sqlite::Database&)> job = [](sqlite::Database& reader) {
    return int(DataRepository::getFrom<Payment>(reader, RecordQuery{}).value().size());
  };
  // Named: a coroutine reaches its captures through the closure, which must outlive the read.
  auto body = [&]() -> QCoro::Task<Result<int>> {
    auto got = co_await readOnWorker<int>(*repo, std::move(job));
    log.push_back("landed");
    co_return got;
  };
  // Starts at once and suspends at the co_await with the job handed to the pool. waitForDone()
  // blocks without running the event loop, so "landed" can be logged only once awaitResult() runs
  // it.
  auto read = body();
  QThreadPool::globalInstance()->waitForDone();  // the worker has answered; the caller has not seen it yet
  log.push_back("changed meanwhile");
  const auto got = awaitResult(std::move(read));
  EXPECT_EQ(log, (std::vector<std::string>{"changed meanwhile", "landed"}));
  ASSERT_TRUE(got.ok()) << got.failure().message;
  EXPECT_EQ(got.value(), 1);
}

TEST_F(ReaderJobs, WhatTheJobRaisesIsACacheFailureWithItsText) {
  // Thrown while the job runs on the worker, so it has to be caught there and carried back as a
  // Failure holding the same text.
  std::function<int(sqlite::Database&)> job = [](sqlite::Database&) -> int { throw std::runtime_error("no such table"); };
  const auto got = awaitResult(readOnWorker<int>(*repo, std::move(job)));
  ASSERT_FALSE(got.ok());
  EXPECT_EQ(got.failure().kind, FailureKind::cache);
  EXPECT_EQ(got.failure().message, "no such table");
}

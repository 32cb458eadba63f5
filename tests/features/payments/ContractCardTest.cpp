/*
 * Covers the contract card's period text and status chip, and the queue that runs ledger tasks one
 * at a time. The card tests are plain tables of input and expected result. The queue tests share a
 * fake clock with the queue: time moves by advancing it, then polling the answer timer, then
 * draining events, in that order. The ledger never answers here, so a queue moves on only by
 * timeout.
 */
#include <QTest>
#include <gtest/gtest.h>

#include "core/foundation/AppLog.h"
#include "core/ui/motion/PausableTimer.h"
#include "features/payments/presentation/ledger/ContractCard.h"
#include "features/payments/presentation/ledger/ContractStatus.h"
#include "features/payments/presentation/ledger/LedgerTaskQueue.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"

using namespace tenvora;

namespace {

TEST(ContractCard, PeriodTextCollapsesMonthsOfTheSameName) {
  struct Case {
    DateTime start, end;
    const char* text;
  };
  // When both ends fall in a month of the same name, the days are left out and the month is
  // written once, even inside a single year, which gives 2023 twice. Different months keep their
  // full dates, also when they are only a day apart.
  const Case cases[] = {
      {DateTime::local(2023, 1, 5), DateTime::local(2024, 1, 5), "Jan, 2023 - 2024"},
      {DateTime::local(2023, 1, 5), DateTime::local(2023, 3, 5), "Jan 5, 2023 - Mar 5, 2023"},
      {DateTime::local(2023, 1, 5), DateTime::local(2023, 1, 20), "Jan, 2023 - 2023"},
      {DateTime::local(2023, 12, 31), DateTime::local(2024, 1, 1), "Dec 31, 2023 - Jan 1, 2024"},
  };
  for (const Case& c : cases) EXPECT_EQ(contractPeriodText(c.start, c.end), c.text);
}

TEST(ContractCard, StatusChipFollowsPaidCyclesDurationAndEnd) {
  const std::optional<DateTime> ended = DateTime::local(2024, 1, 1);
  struct Case {
    bool open;
    long long paid;
    int duration;
    std::optional<DateTime> endedOn;
    ContractStatus status;
  };
  // An open contract asks for action once the paid cycles reach the duration. A closed one counts
  // as finished at exactly 12 of 12 or one over; 14 is too many and 11 too few. It also needs an
  // ending date: 12 of 12 without one is terminated.
  const Case cases[] = {
      {true, 12, 12, std::nullopt, ContractStatus::actionRequired},
      {true, 11, 12, std::nullopt, ContractStatus::none},
      {true, 5, 0, std::nullopt, ContractStatus::none},  // no end date, never a chip
      {false, 12, 12, ended, ContractStatus::finished},
      {false, 13, 12, ended, ContractStatus::finished},
      {false, 14, 12, ended, ContractStatus::terminated},
      {false, 11, 12, ended, ContractStatus::terminated},
      {false, 0, 0, ended, ContractStatus::terminated},
      {false, 12, 12, std::nullopt, ContractStatus::terminated},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(contractStatusOf(c.open, c.paid, c.duration, c.endedOn), c.status) << c.open << " " << c.paid;
    // The same row goes through the widget, which must agree with the free function. Its dates
    // never change, so the differing results come from the other fields.
    ContractCard card({.number = 3, .startDate = DateTime::local(2023, 1, 5), .endDate = DateTime::local(2024, 1, 5),
                       .open = c.open, .contractEndedOn = c.endedOn, .paidCycles = c.paid, .durationMonths = c.duration});
    EXPECT_EQ(card.status(), c.status);
  }
}

// A ledger that answers only when told: its repository is never asked.
class QueueTest : public ::testing::Test {
 protected:
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  std::shared_ptr<LedgerBloc> ledger = std::make_shared<LedgerBloc>(nullptr);
};

TEST_F(QueueTest, EachTaskWaitsTenSecondsAtMostForTheLedgersAnswer) {
  LedgerTaskQueue queue(ledger, clock);
  std::vector<int> ran;
  queue.append([&] { ran.push_back(1); });
  queue.append([&] { ran.push_back(2); });
  queue.run();
  queue.run();  // a second run while one goes adds nothing
  // The first task runs inside run() itself, before any events are drained. The second is held
  // back until the wait for an answer is over.
  EXPECT_EQ(ran, std::vector<int>{1});
  ASSERT_NE(queue.answerTimer(), nullptr);
  // 9,999 ms must not release the second task, and 1 ms more makes the full ten seconds.
  clock->advance(std::chrono::milliseconds(9999));
  queue.answerTimer()->poll();
  test::drainEvents();
  EXPECT_EQ(ran, std::vector<int>{1});
  clock->advance(std::chrono::milliseconds(1));
  queue.answerTimer()->poll();
  test::drainEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  queue.append([&] { ran.push_back(3); });  // joins the running pass
  clock->advance(LedgerTaskQueue::kAnswerWait);
  queue.answerTimer()->poll();
  test::drainEvents();
  EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
  // The last task is waited for as well, so the queue stops running only after this fourth wait,
  // although nothing is left to start.
  clock->advance(LedgerTaskQueue::kAnswerWait);
  queue.answerTimer()->poll();
  test::drainEvents();
  EXPECT_FALSE(queue.running());
}

TEST_F(QueueTest, AThrowingTaskEndsTheRunAndLeavesTheRestQueued) {
  LedgerTaskQueue queue(ledger, clock);
  int later = 0;
  queue.append([] { throw std::runtime_error("ledger gone"); });
  queue.append([&] { ++later; });
  // Both streams are captured and joined, so the check holds whichever one the log writes to.
  // Capturing has to begin before run(), because the task throws during that call.
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  queue.run();
  const std::string printed = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("Ledger Task Queue Error: ledger gone"), std::string::npos) << printed;
  EXPECT_FALSE(queue.running());
  EXPECT_EQ(later, 0);
  // The failed task has already left the queue, so only the second one is pending. The next run
  // therefore starts with it and does not repeat the failure.
  EXPECT_EQ(queue.pending(), 1u);
  queue.run();
  EXPECT_EQ(later, 1);
}

}  // namespace

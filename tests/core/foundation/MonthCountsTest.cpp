#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/foundation/DateTime.h"
#include "core/foundation/MonthCounts.h"

namespace tenvora {
namespace {

struct Paid {
  std::optional<std::int64_t> paidForCycle;
  std::optional<DateTime> actualPayedDate = DateTime::utc(2026, 1, 5);
};

TEST(MonthCounts, OneBoundAndOneSumWhateverAPaymentHolds) {
  const std::int64_t big = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::optional<std::int64_t> months;
    std::int64_t cycle;      // as a rent cycle: at least 1, 1 when unset
    std::int64_t coveredBy0;  // as a payment's months where unset counts 0
    std::int64_t coveredBy1;  // and where it counts 1
  } cases[] = {
      {std::nullopt, 1, 0, 1}, {0, 1, 0, 0},       {-5, 1, 0, 0},           {3, 3, 3, 3},
      {1200, 1200, 1200, 1200}, {1201, 1200, 1200, 1200}, {big, 1200, 1200, 1200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.months ? std::to_string(*c.months) : "unset");
    EXPECT_EQ(boundedMonths(c.months, 1, 1), c.cycle);
    EXPECT_EQ(paidMonthsOf(std::vector<Paid>{{c.months}}, 0), c.coveredBy0);
    EXPECT_EQ(paidMonthsOf(std::vector<Paid>{{c.months}}, 1), c.coveredBy1);
  }
  // Only paid payments count, and no sum passes the longest lease and one more cycle.
  EXPECT_EQ(paidMonthsOf(std::vector<Paid>{{2}, {3, std::nullopt}, {std::nullopt}}, 1), 3);
  EXPECT_EQ(paidMonthsOf(std::vector<Paid>(kMaxPaidMonths, Paid{1200}), 1), kMaxPaidMonths);
  EXPECT_EQ(plusPaidMonths(-7, Paid{2}), 2);
}

}  // namespace
}  // namespace tenvora

/*
 * Checks how the batch size adapts to results: a success grows it, a passing failure shrinks it,
 * and a run of failures ends the loop. Two helpers walk a sizer from one end of its range to the
 * other and record each size, which the tests compare with full sequences for the different
 * limits.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/data/sync/BatchSizer.h"

namespace tenvora {
namespace {

// Meant for limits that grow on success; a size that stays put would keep this loop running
// forever.
std::vector<int> growFromSmallest(BatchLimits limits) {
  limits.first = limits.smallest;
  BatchSizer sizer(limits);
  std::vector<int> sizes{sizer.size()};
  while (sizer.size() < limits.largest) {
    sizer.succeeded();
    sizes.push_back(sizer.size());
  }
  sizer.succeeded();
  EXPECT_EQ(sizer.size(), limits.largest) << "never above the largest size";
  return sizes;
}

std::vector<int> shrinkFromFirst(BatchLimits limits) {
  // Raised well above the number of steps, so that giving up plays no part while the size shrinks.
  limits.failuresToGiveUp = 100;
  BatchSizer sizer(limits);
  std::vector<int> sizes{sizer.size()};
  while (sizer.size() > limits.smallest) {
    sizer.failedPassing();
    sizes.push_back(sizer.size());
  }
  sizer.failedPassing();
  EXPECT_EQ(sizer.size(), limits.smallest) << "never below the smallest size";
  return sizes;
}

TEST(BatchSizer, SequencesOfUpsertAndDelete) {
  // A step is a fifth more, rounded down: 16 gives 19.2, so 19. From 44 it would be 52, which the
  // limit cuts to 50.
  EXPECT_EQ(growFromSmallest(kUpsertBatchLimits),
            (std::vector<int>{5, 6, 7, 8, 9, 10, 12, 14, 16, 19, 22, 26, 31, 37, 44, 50}));
  // Failures halve and round up: 25 gives 13, then 7, and the next 4 is lifted to the smallest
  // size, 5.
  EXPECT_EQ(shrinkFromFirst(kUpsertBatchLimits), (std::vector<int>{50, 25, 13, 7, 5}));
  EXPECT_EQ(growFromSmallest(kDeleteBatchLimits),
            (std::vector<int>{5, 6, 7, 8, 9, 10, 12, 14, 16, 19, 22, 26, 30}));
  EXPECT_EQ(shrinkFromFirst(kDeleteBatchLimits), (std::vector<int>{30, 15, 8, 5}));
  EXPECT_EQ(shrinkFromFirst(kPropertyDeleteBatchLimits), (std::vector<int>{10, 5, 3}));
}

TEST(BatchSizer, ThreePassingFailuresInARowEndTheLoopAndSuccessResetsTheCount) {
  BatchSizer sizer(kUpsertBatchLimits);
  EXPECT_FALSE(sizer.failedPassing());
  EXPECT_FALSE(sizer.failedPassing());
  sizer.succeeded();
  EXPECT_EQ(sizer.consecutiveFailures(), 0);
  EXPECT_EQ(sizer.size(), 15);  // 50 -> 25 -> 13 -> 15
  EXPECT_FALSE(sizer.failedPassing());
  EXPECT_FALSE(sizer.failedPassing());
  EXPECT_TRUE(sizer.failedPassing());
  EXPECT_TRUE(sizer.exhausted());
}

TEST(BatchSizer, PropertyDeletesKeepTheirSizeAfterSuccess) {
  BatchSizer sizer(kPropertyDeleteBatchLimits);
  sizer.failedPassing();
  sizer.succeeded();
  // Halved from 10 to 5 and then left there, where the other limits would have grown to 6.
  EXPECT_EQ(sizer.size(), 5);
}

}  // namespace
}  // namespace tenvora

#pragma once

namespace tenvora {

struct BatchLimits {
  int first = 50;
  int largest = 50;
  int smallest = 5;
  bool growOnSuccess = true;  // x1.2, fraction dropped
  int failuresToGiveUp = 3;   // consecutive passing failures that end a table's loop
};

inline constexpr BatchLimits kUpsertBatchLimits{50, 50, 5, true, 3};
inline constexpr BatchLimits kDeleteBatchLimits{30, 30, 5, true, 3};
inline constexpr BatchLimits kPropertyDeleteBatchLimits{10, 10, 3, false, 3};

// The adaptive batch size of one table within one run: a success grows the next batch, a passing failure
// halves it (rounded up), a permanent failure leaves both size and count alone.
class BatchSizer {
 public:
  explicit BatchSizer(BatchLimits limits = kUpsertBatchLimits) : limits_(limits), size_(limits.first) {}

  int size() const { return size_; }
  int consecutiveFailures() const { return failures_; }
  bool exhausted() const { return failures_ >= limits_.failuresToGiveUp; }

  void succeeded() {
    failures_ = 0;
    if (!limits_.growOnSuccess) return;
    const int grown = size_ * 6 / 5;  // x1.2 with the fraction dropped, in integers
    size_ = grown > limits_.largest ? limits_.largest : grown;
    // 5 x 1.2 = 6, but 4 x 1.2 would stay 4: never stall below the smallest size.
    if (size_ < limits_.smallest) size_ = limits_.smallest;
  }
  // Returns true when this failure ends the loop.
  bool failedPassing() {
    ++failures_;
    const int halved = (size_ + 1) / 2;
    size_ = halved < limits_.smallest ? limits_.smallest : halved;
    return exhausted();
  }

 private:
  BatchLimits limits_;
  int size_;
  int failures_ = 0;
};

}  // namespace tenvora

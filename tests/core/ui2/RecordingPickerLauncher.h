#pragma once
#include <optional>
#include <vector>

#include "core/ui/pickers/DatePickerLauncher.h"

namespace tenvora::test {

// Records what the pickers would open with and answers with a prepared pick (none: cancelled).
class RecordingPickerLauncher final : public DatePickerLauncher {
 public:
  std::vector<SingleDatePickerRequest> dates;
  std::vector<DateRangePickerRequest> ranges;
  std::optional<DateTime> dateAnswer;
  std::optional<DateRange> rangeAnswer;

  QCoro::Task<std::optional<DateTime>> pickDate(QWidget*, SingleDatePickerRequest request) override {
    dates.push_back(request);
    co_return dateAnswer;
  }
  QCoro::Task<std::optional<DateRange>> pickRange(QWidget*, DateRangePickerRequest request) override {
    ranges.push_back(request);
    co_return rangeAnswer;
  }
};

}  // namespace tenvora::test

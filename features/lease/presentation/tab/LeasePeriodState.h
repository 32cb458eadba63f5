#pragma once
#include <optional>

#include "core/foundation/DateTime.h"

namespace tenvora {

// What the period input reports to the lease form: months (duration mode) or an end date, and the mode.
struct LeasePeriodReport {
  std::optional<int> months;
  std::optional<DateTime> endDate;
  bool durationMode = true;
  bool operator==(const LeasePeriodReport&) const = default;
};

// The working values of the lease period input: years and months in the duration mode, a held end date in
// the end-date mode. A lease is at most 60 months; a longer stored length is cut to 60.
struct LeasePeriodState {
  static constexpr int kMaxYears = 5;
  static constexpr int kMaxMonths = 60;

  bool durationMode = true;
  int years = 0;
  int months = 0;
  std::optional<DateTime> endDate;
  bool endDateChosen = false;

  static LeasePeriodState fromInputs(const DateTime& startDate, const std::optional<DateTime>& endDate,
                                     bool isDurationPreferred);
  LeasePeriodReport report() const;
  int totalMonths() const { return years * 12 + months; }
  bool monthsEnabled() const { return years < kMaxYears; }

  // The user's changes; each is followed by a report.
  void chooseByDate();
  void chooseByDuration(const DateTime& startDate);
  void selectYears(std::optional<int> value, const DateTime& startDate);
  void selectMonths(std::optional<int> value, const DateTime& startDate);
  void pickEndDate(std::optional<DateTime> date);
  // The form's start date moved: a duration keeps its length and ends that many months after the new start;
  // a held end date before the new start is dropped, as the form drops its own.
  void moveStart(const DateTime& startDate);

  bool operator==(const LeasePeriodState&) const = default;

 private:
  void applyMonths(const DateTime& startDate);
};

}  // namespace tenvora

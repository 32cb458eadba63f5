/*
 * Holds one lease length in two forms, months counted from a start date and an end date, and
 * converts between them as the mode changes. The duration setters work out the end date through
 * applyMonths(), while the end-date mode zeroes years and months and uses endDateChosen to say
 * whether the held date counts. report() turns these values into what the owner receives. The
 * start date is not kept here, so callers pass the current one with each change that depends on
 * it.
 */
#include "features/lease/presentation/tab/LeasePeriodState.h"

#include <algorithm>

#include "core/calendar/DateArithmetic.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {

namespace {
int cappedMonthsBetween(const DateTime& start, const DateTime& end) {
  return std::min(monthsBetween(start, end), LeasePeriodState::kMaxMonths);
}
}  // namespace

LeasePeriodState LeasePeriodState::fromInputs(const DateTime& startDate, const std::optional<DateTime>& endDate,
                                              bool isDurationPreferred) {
  LeasePeriodState s;
  s.durationMode = isDurationPreferred;
  if (!isDurationPreferred) {
    s.endDate = endDate;
    s.endDateChosen = endDate.has_value();
    return s;
  }
  if (!endDate || !wallAfter(*endDate, startDate)) return s;
  const int total = cappedMonthsBetween(startDate, *endDate);
  // 30 months split into 2 years and 6 months.
  s.years = total / 12;
  s.months = total % 12;
  s.endDate = endDate;
  return s;
}

LeasePeriodReport LeasePeriodState::report() const {
  if (!durationMode) return {std::nullopt, endDateChosen ? endDate : std::nullopt, false};
  const int total = totalMonths();
  // In duration mode a zero length reports neither months nor a date.
  if (total < 1) return {std::nullopt, std::nullopt, true};
  return {total, endDate, true};
}

void LeasePeriodState::chooseByDate() {
  durationMode = false;
  // A date worked out from a duration carries over as the chosen end date.
  endDateChosen = endDate.has_value();
  years = months = 0;
}

void LeasePeriodState::chooseByDuration(const DateTime& startDate) {
  durationMode = true;
  if (endDate && wallAfter(*endDate, startDate)) {
    const int total = cappedMonthsBetween(startDate, *endDate);
    years = total / 12;
    months = total % 12;
  }
  endDateChosen = false;
}

void LeasePeriodState::selectYears(std::optional<int> value, const DateTime& startDate) {
  years = std::clamp(value.value_or(0), 0, kMaxYears);
  // Five years already make 5 * 12 = 60 months, so the months go back to zero.
  if (years == kMaxYears) months = 0;
  applyMonths(startDate);
}

void LeasePeriodState::selectMonths(std::optional<int> value, const DateTime& startDate) {
  months = std::clamp(value.value_or(0), 0, 12);
  applyMonths(startDate);
}

void LeasePeriodState::pickEndDate(std::optional<DateTime> date) {
  endDate = date;
  endDateChosen = date.has_value();
  // Clearing the date leaves the mode as it is.
  if (date) {
    durationMode = false;
    years = months = 0;
  }
}

void LeasePeriodState::moveStart(const DateTime& startDate) {
  if (durationMode) {
    if (totalMonths() >= 1) endDate = addMonths(startDate, totalMonths());
    return;
  }
  if (endDate && wallBefore(*endDate, startDate)) {
    endDate.reset();
    endDateChosen = false;
  }
}

void LeasePeriodState::applyMonths(const DateTime& startDate) {
  const int total = totalMonths();
  if (total < 1) {
    endDate.reset();
    return;
  }
  durationMode = true;
  endDate = addMonths(startDate, total);
  endDateChosen = false;
}

}  // namespace tenvora

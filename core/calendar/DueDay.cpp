/*
 * Sorts due dates into standings by the number of calendar days between two wall-clock dates.
 */
#include "core/calendar/DueDay.h"

#include <limits>

namespace tenvora {
namespace {
constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;
}  // namespace

std::int64_t wallDayNumber(const DateTime& date) {
  const std::int64_t wall = date.wallMicroseconds();
  // Rounds down before 1970 too: -1 microsecond gives day -1, where plain division would give 0.
  return wall >= 0 ? wall / kMicrosPerDay : -((-wall + kMicrosPerDay - 1) / kMicrosPerDay);
}

std::int64_t daysUntilDue(const DateTime& dueDate, const DateTime& now) {
  return wallDayNumber(dueDate) - wallDayNumber(now);
}

DueDaySpan dueDaySpan(DueStanding standing) {
  constexpr std::int64_t kLowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kHighest = std::numeric_limits<std::int64_t>::max();
  switch (standing) {
    case DueStanding::overdue: return {kLowest, -1};
    case DueStanding::dueToday: return {0, 0};
    case DueStanding::dueSoon: return {1, kDueSoonDays};
    case DueStanding::later: return {kDueSoonDays + 1, kHighest};
  }
  // Reached just for a value outside the enum; from lies above to, so no day fits.
  return {kHighest, kLowest};
}

DueStanding dueStandingOfDays(std::int64_t days) {
  // Runs in ascending order, so upper ends suffice: 2 exceeds -1 and 0 but not 3, hence dueSoon.
  for (const DueStanding s : {DueStanding::overdue, DueStanding::dueToday, DueStanding::dueSoon})
    if (days <= dueDaySpan(s).to) return s;
  return DueStanding::later;
}

}  // namespace tenvora

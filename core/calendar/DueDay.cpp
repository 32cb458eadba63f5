#include "core/calendar/DueDay.h"

namespace tenvora {
namespace {
constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;
}  // namespace

std::int64_t wallDayNumber(const DateTime& date) {
  const std::int64_t wall = date.wallMicroseconds();
  return wall >= 0 ? wall / kMicrosPerDay : -((-wall + kMicrosPerDay - 1) / kMicrosPerDay);
}

std::int64_t daysUntilDue(const DateTime& dueDate, const DateTime& now) {
  return wallDayNumber(dueDate) - wallDayNumber(now);
}

DueStanding dueStandingOfDays(std::int64_t days) {
  if (days < 0) return DueStanding::overdue;
  if (days == 0) return DueStanding::dueToday;
  return days <= kDueSoonDays ? DueStanding::dueSoon : DueStanding::later;
}

}  // namespace tenvora

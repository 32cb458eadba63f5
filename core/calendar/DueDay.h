#pragma once
#include <cstdint>

#include "core/foundation/DateTime.h"

namespace tenvora {

// The calendar day of a value's own wall-clock fields, as days from 1970-01-01 (no conversion to fields).
std::int64_t wallDayNumber(const DateTime& date);

// Where a due date stands against now, the one answer of every screen, document and notification: by calendar
// days, so the time of day plays no part and there is no grace period. A cycle is due today all day and overdue
// from the day after its due date; due soon is 1 to 3 days ahead. The days are the same in both calendars.
enum class DueStanding { overdue, dueToday, dueSoon, later };

inline constexpr int kDueSoonDays = 3;

// The days until due (both ends included) of each standing: overdue reaches down, later up, without end.
struct DueDaySpan {
  std::int64_t from;
  std::int64_t to;
};
DueDaySpan dueDaySpan(DueStanding standing);

// Calendar days from now's date to the due date's; negative once the due day has passed.
std::int64_t daysUntilDue(const DateTime& dueDate, const DateTime& now);
DueStanding dueStandingOfDays(std::int64_t daysUntilDue);
inline DueStanding dueStanding(const DateTime& dueDate, const DateTime& now) {
  return dueStandingOfDays(daysUntilDue(dueDate, now));
}

}  // namespace tenvora

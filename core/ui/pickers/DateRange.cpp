/*
 * Limits single dates and whole ranges to optional bounds, sending both range ends through the
 * same clamp.
 */
#include "core/ui/pickers/DateRange.h"

namespace tenvora {

DateTime clampDate(const DateTime& value, const std::optional<DateTime>& first, const std::optional<DateTime>& last) {
  if (first && value.isBefore(*first)) return *first;
  if (last && value.isAfter(*last)) return *last;
  return value;
}

DateRange DateRange::normalized() const {
  if (start.isAfter(end)) return {end, start};
  return *this;
}

DateRange DateRange::clampedTo(const std::optional<DateTime>& first, const std::optional<DateTime>& last) const {
  // A range lying wholly before the first bound collapses to that bound at both ends.
  return DateRange{clampDate(start, first, last), clampDate(end, first, last)}.normalized();
}

}  // namespace tenvora

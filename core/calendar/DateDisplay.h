#pragma once
#include <optional>

#include <QString>

#include "core/foundation/DateTime.h"

namespace tenvora {

// The date text of every screen and document, in the active calendar; the time of day is never shown.
// Gregorian: "Jan 5, 2024" whatever the language (the length has no effect). Ethiopian: month, day and
// year of the Ethiopian date, the month in full ("መስከረም 1, 2016") or, given a length, monthNameOf.
QString formatAppDate(const DateTime& value, std::optional<int> monthNameLength = std::nullopt);
// "<start> - <end>", both without a length.
QString formatDateRange(const DateTime& start, const DateTime& end);
// Short month name: Ethiopian, the first `length` user-perceived characters (at least one) of the
// short-form name; Gregorian, always the three-letter English abbreviation.
QString monthNameOf(const DateTime& value, int length);

}  // namespace tenvora

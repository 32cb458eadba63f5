#pragma once
#include <string>

namespace tenvora::local {

// The one form of a date-time a row may store, the same on the hosted backend (backend/postgres): an ISO-8601
// date, or a date and time ("T" or a blank), seconds and fractions optional, then "Z", an offset or nothing.
// No special words ("infinity", "epoch", "now", "today"), no other spellings a database would also read.
inline constexpr const char* kStoredDateTimePattern =
    "^[0-9]{4}-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])"
    "([T ]([01][0-9]|2[0-3]):[0-5][0-9](:[0-5][0-9](\\.[0-9]{1,9})?)?(Z|[+-](0[0-9]|1[0-4])(:?[0-5][0-9])?)?)?$";

// A text of that form naming a real day of year 1 or later.
bool storableDateTime(const std::string& text);
// A number a row may store: finite; as text, only digits, a sign, a point and an exponent (no "NaN", "Infinity"
// or hexadecimal).
bool storableNumber(double value);
bool storableNumberText(const std::string& text);

}  // namespace tenvora::local

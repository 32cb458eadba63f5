#pragma once
#include <QString>

namespace tenvora {

// English Gregorian month names (1..12); empty outside that range.
QString gregorianMonthName(int month);
QString gregorianMonthAbbreviation(int month);  // "Jan" .. "Dec"

// Amharic Ethiopian month names (1..13); empty outside that range. The full names are those of full
// dates; the short-form source spells months 3, 4, 11 and 13 differently and is only cut for
// abbreviations.
QString ethiopianMonthName(int month);
QString ethiopianShortMonthSource(int month);

}  // namespace tenvora

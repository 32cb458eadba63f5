#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/foundation/DateTime.h"
#include "features/lease/domain/LeaseModels.h"

namespace tenvora {

// The rent arithmetic's basis for dates: a value's own wall-clock fields (local fields for a local value, UTC
// fields for a UTC one), as the calendar helpers read them. An end date that came back from the backend as UTC
// text and a local step result of the same day are the same day, in any time zone.
std::int64_t wallClockMicros(const DateTime& value);
inline bool wallBefore(const DateTime& a, const DateTime& b) { return wallClockMicros(a) < wallClockMicros(b); }
inline bool wallAfter(const DateTime& a, const DateTime& b) { return wallClockMicros(a) > wallClockMicros(b); }
// The calendar day of a value: its year, month and day at local midnight.
DateTime calendarDayOf(const DateTime& value);

// Months per regular payment: the agreement's cycle, 1 when it is absent or below 1, at most kMaxCycleMonths.
std::int64_t cycleOf(const AgreementModel& agreement);

// The most steps a schedule of one lease takes, and the furthest month from its start any schedule reads: beyond
// every lease's end, so a loop bounded by it ends whatever its values are.
inline constexpr std::int64_t kMaxScheduleMonths = kMaxPaidMonths + 2 * kMaxCycleMonths;
// A month count for the calendar helpers, held within +/- kMaxScheduleMonths.
int monthIndex(std::int64_t months);
// The rent of one cycle; 0 when absent.
inline double rentOf(const AgreementModel& agreement) { return agreement.rentPrice.value_or(0.0); }

// Calendar days from a's date to b's date in the Gregorian calendar, whatever the active one; negative when b's
// date is earlier. Time of day and clock changes play no part.
int wholeDaysBetween(const DateTime& a, const DateTime& b);
// Whole months from `from` that fit up to `end`: the smallest k >= 0 with addMonths(from, k + 1) after end;
// 0 when end is before from.
int wholeMonthsUntil(const DateTime& from, const DateTime& end);
// The contract's length in months: 0 without an end date, else monthsBetween(start, end).
int contractDurationMonths(const ContractModel& contract);

struct ProRating {
  double amount = 0.0;
  int cycle = 0;          // whole months, plus 1 for a part month
  std::string breakdown;  // "2 Months & 16 Days", fixed English
  bool operator==(const ProRating&) const = default;
};
// The rent from `from` to `end` at `monthlyPrice`: whole months, then the remaining days priced by the length of
// the month in which they fall. With the contract start as anchor, the month boundaries are addMonths(anchor, n)
// for whole n (a schedule from the 31st stays on month ends); without one they count from `from`.
ProRating proRateUntil(const DateTime& end, const DateTime& from, double monthlyPrice,
                       const std::optional<DateTime>& anchor = std::nullopt);

// An amount typed by the user: every character but digits and "." removed, read as a number; the fallback when
// what is left does not read.
double readBackAmount(const std::string& text, double fallback);
// A whole number typed by the user (surrounding blanks allowed); the fallback when it does not read.
std::int64_t readBackInteger(const std::string& text, std::int64_t fallback);

}  // namespace tenvora

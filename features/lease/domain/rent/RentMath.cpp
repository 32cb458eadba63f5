/*
 * Holds month, day and pro rata arithmetic for rents and reads numbers back from text. Month
 * boundaries are counted from one fixed date instead of step by step, so a start on the 31st is
 * not pulled to the 28th for good by a short month. Month searches stop at kMaxScheduleMonths.
 */
#include "features/lease/domain/rent/RentMath.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DueDay.h"
#include "core/foundation/MonthCounts.h"

namespace tenvora {
namespace {

// The month number n with addMonths(anchor, n) on from's calendar day, when there is one.
std::optional<int> monthIndexOf(const DateTime& anchor, const DateTime& from) {
  // wholeMonthsUntil compares times of day too. With an anchor at 10:00 and from at midnight of a
  // boundary day it comes out one short, so the next number is tried as well.
  const int guess = wholeMonthsUntil(anchor, from);
  for (int n : {guess, guess + 1}) {
    if (n >= 0 && wallDayNumber(addMonths(anchor, n)) == wallDayNumber(from)) return n;
  }
  return std::nullopt;
}
}  // namespace

std::int64_t wallClockMicros(const DateTime& v) { return v.wallMicroseconds(); }

DateTime calendarDayOf(const DateTime& v) { return DateTime::local(v.year(), v.month(), v.day()); }

std::int64_t cycleOf(const AgreementModel& agreement) { return boundedMonths(agreement.paymentCycle, 1, 1); }

int monthIndex(std::int64_t months) {
  // Clamped before the cast, so a huge total cannot wrap into a wrong int.
  return static_cast<int>(std::clamp<std::int64_t>(months, -kMaxScheduleMonths, kMaxScheduleMonths));
}

// Clock times do not count: 23:00 to 01:00 the next day is 1.
int wholeDaysBetween(const DateTime& a, const DateTime& b) { return static_cast<int>(wallDayNumber(b) - wallDayNumber(a)); }

int wholeMonthsUntil(const DateTime& from, const DateTime& end) {
  if (wallBefore(end, from)) return 0;
  // Each candidate from `from` itself; a first guess from the month difference keeps this short.
  int k = std::clamp((end.year() - from.year()) * 12 + (end.month() - from.month()) - 2, 0, int(kMaxScheduleMonths));
  while (k > 0 && wallAfter(addMonths(from, k), end)) --k;
  while (k < kMaxScheduleMonths && !wallAfter(addMonths(from, k + 1), end)) ++k;
  return k;
}

int contractDurationMonths(const ContractModel& contract) {
  if (!contract.contractEndDate) return 0;
  return monthsBetween(contract.contractStartDate, *contract.contractEndDate);
}

ProRating proRateUntil(const DateTime& end, const DateTime& from, double monthlyPrice,
                       const std::optional<DateTime>& anchor) {
  if (!wallBefore(from, end)) return {0.0, 0, "0 Days"};
  const std::optional<int> base = anchor ? monthIndexOf(*anchor, from) : std::nullopt;
  // From 28 February on a schedule anchored on 31 January, the next boundary is 31 March; without
  // the anchor it is 28 March.
  auto boundary = [&](int k) { return base ? addMonths(*anchor, *base + k) : addMonths(from, k); };
  int k = 0;
  while (k < kMaxScheduleMonths && !wallAfter(boundary(k + 1), end)) ++k;
  const DateTime m = boundary(k);
  const int d = wholeDaysBetween(m, end);
  double amount = k * monthlyPrice;
  if (d > 0) {
    // The rest is priced by the length of the month it cuts. At 300 a month, 2 months and 10 days
    // of a 30-day month give 700, a count of 3 and "2 Months & 10 Days".
    const int n = wholeDaysBetween(m, boundary(k + 1));
    amount += monthlyPrice / n * d;
  }
  ProRating out{amount, k + (d > 0 ? 1 : 0), {}};
  if (k >= 1) out.breakdown = std::to_string(k) + (k == 1 ? " Month" : " Months");
  if (d > 0) out.breakdown += (out.breakdown.empty() ? "" : " & ") + std::to_string(d) + (d == 1 ? " Day" : " Days");
  if (out.breakdown.empty()) out.breakdown = "0 Days";
  return out;
}

double readBackAmount(const std::string& text, double fallback) {
  std::string kept;
  for (char c : text)
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') kept += c;
  if (kept.empty()) return fallback;
  // strtod sets errno on a range error but does not clear it on success, so an old value has to go
  // first.
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(kept.c_str(), &end);
  // "1,250.50" reads as 1250.5, but "1.2.3" stops at the second dot and gives the fallback.
  if (errno != 0 || !end || *end != '\0') return fallback;
  return value;
}

std::int64_t readBackInteger(const std::string& text, std::int64_t fallback) {
  std::size_t first = text.find_first_not_of(" \t");
  std::size_t last = text.find_last_not_of(" \t");
  if (first == std::string::npos) return fallback;
  const std::string t = text.substr(first, last - first + 1);
  errno = 0;
  char* end = nullptr;
  const long long value = std::strtoll(t.c_str(), &end, 10);
  // Only outer blanks are forgiven: "12 months" gives the fallback.
  if (errno != 0 || !end || *end != '\0') return fallback;
  return value;
}

}  // namespace tenvora

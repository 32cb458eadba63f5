/*
 * Converts between calendar fields, microsecond counts and ISO-8601 text. A value is one count of
 * microseconds from 1970-01-01 00:00 plus a UTC flag; for a local value the count is the
 * wall-clock reading, so the field getters only divide it and need no time zone. Going between
 * wall clock and instant passes through the two offset helpers, which ask the C library for the
 * process zone. Counts before 1970 are negative, so division here has to round down.
 */
#include "core/foundation/DateTime.h"

#include <cctype>
#include <cstdio>
#include <ctime>

namespace tenvora {
namespace {
constexpr std::int64_t kUsPerSecond = 1'000'000;
constexpr std::int64_t kUsPerDay = 86'400 * kUsPerSecond;

// C++ division truncates toward zero; this rounds down. Second -1 divided by 86400 gives day -1,
// and floorMod gives 86399, the last second of 1969-12-31, instead of a negative time.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Offset of the process time zone at a UTC instant, in seconds.
std::int64_t localOffsetAtUtc(std::int64_t utcSeconds) {
  std::time_t t = static_cast<std::time_t>(utcSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_gmtoff;
}

// Instant of local wall-clock seconds: the offset that maps back onto the same wall clock.
std::int64_t localWallToUtcSeconds(std::int64_t wallSeconds) {
  // The first lookup treats the wall clock as if it were UTC, so near a clock change it can pick
  // the wrong offset; the second lookup repeats it at the guessed instant. With an offset of +3 h,
  // wall 10:00 gives 07:00 both times.
  std::int64_t guess = wallSeconds - localOffsetAtUtc(wallSeconds);
  std::int64_t second = wallSeconds - localOffsetAtUtc(guess);
  return second;
}

// A read position over the text. A failed digits() leaves the position and the output untouched,
// so the parser can go on to try another form.
struct Cursor {
  std::string_view s;
  size_t i = 0;
  bool done() const { return i >= s.size(); }
  char peek() const { return done() ? '\0' : s[i]; }
  bool digits(int n, int& out) {
    if (i + n > s.size()) return false;
    int v = 0;
    for (int k = 0; k < n; ++k) {
      char c = s[i + k];
      if (!std::isdigit(static_cast<unsigned char>(c))) return false;
      v = v * 10 + (c - '0');
    }
    i += n;
    out = v;
    return true;
  }
  bool accept(char c) {
    if (peek() == c) { ++i; return true; }
    return false;
  }
};
}  // namespace

// Years are counted from March, which puts the leap day last, in eras of 400 years or 146097 days;
// 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01 the year becomes 1969, era
// 4, yoe 369, doy 306 and doe 135080, and 584388 + 135080 - 719468 = 0. The month must be 1..12.
std::int64_t DateTime::daysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const std::int64_t era = floorDiv(y, 400);
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void DateTime::civilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = floorDiv(z, 146097);
  const std::int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365, so the last day of an era stays in year 399:
  // (146096 - 100 + 4 - 1) / 365 = 399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t y = yoe + era * 400;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months from March, 0..11. Values 10 and 11 are January and February, which belong to the next
  // calendar year, hence the year correction below.
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(y + (month <= 2));
}

std::int64_t DateTime::fieldsToUs(int y, int mo, int d, int h, int mi, int s, int ms, int us) {
  // Months outside 1..12 roll into neighbouring years, days and times overflow naturally.
  std::int64_t m0 = static_cast<std::int64_t>(mo) - 1;
  // Month 14 of 2023 gives m0 = 13, so February 2024; month 0 gives m0 = -1, so December of the
  // year before.
  y += static_cast<int>(floorDiv(m0, 12));
  mo = static_cast<int>(floorMod(m0, 12)) + 1;
  std::int64_t days = daysFromCivil(y, mo, 1) + (d - 1);
  return days * kUsPerDay + ((static_cast<std::int64_t>(h) * 60 + mi) * 60 + s) * kUsPerSecond +
         static_cast<std::int64_t>(ms) * 1000 + us;
}

DateTime DateTime::utc(int y, int mo, int d, int h, int mi, int s, int ms, int us) {
  return DateTime(fieldsToUs(y, mo, d, h, mi, s, ms, us), true);
}

DateTime DateTime::local(int y, int mo, int d, int h, int mi, int s, int ms, int us) {
  return DateTime(fieldsToUs(y, mo, d, h, mi, s, ms, us), false);
}

DateTime DateTime::fromMicrosecondsSinceEpoch(std::int64_t us, bool isUtc) {
  // The count is an instant, so it is wrapped as UTC first; flagging it local directly would make
  // it a wall-clock reading.
  DateTime t(us, true);
  return isUtc ? t : t.toLocal();
}

DateTime DateTime::fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc) {
  return fromMicrosecondsSinceEpoch(ms * 1000, isUtc);
}

std::int64_t DateTime::microsecondsSinceEpoch() const {
  if (utc_) return fieldsUs_;
  // Offsets are whole seconds, so the fraction is split off and added back unchanged.
  const std::int64_t wallSeconds = floorDiv(fieldsUs_, kUsPerSecond);
  const std::int64_t rest = floorMod(fieldsUs_, kUsPerSecond);
  return localWallToUtcSeconds(wallSeconds) * kUsPerSecond + rest;
}

std::int64_t DateTime::millisecondsSinceEpoch() const { return floorDiv(microsecondsSinceEpoch(), 1000); }

DateTime DateTime::toUtc() const { return utc_ ? *this : DateTime(microsecondsSinceEpoch(), true); }

DateTime DateTime::toLocal() const {
  if (!utc_) return *this;
  const std::int64_t seconds = floorDiv(fieldsUs_, kUsPerSecond);
  return DateTime(fieldsUs_ + localOffsetAtUtc(seconds) * kUsPerSecond, false);
}

int DateTime::year() const { int y, m, d; civilFromDays(floorDiv(fieldsUs_, kUsPerDay), y, m, d); return y; }
int DateTime::month() const { int y, m, d; civilFromDays(floorDiv(fieldsUs_, kUsPerDay), y, m, d); return m; }
int DateTime::day() const { int y, m, d; civilFromDays(floorDiv(fieldsUs_, kUsPerDay), y, m, d); return d; }
void DateTime::date(int& year, int& month, int& day) const { civilFromDays(floorDiv(fieldsUs_, kUsPerDay), year, month, day); }
int DateTime::hour() const { return static_cast<int>(floorMod(fieldsUs_, kUsPerDay) / (3600 * kUsPerSecond)); }
int DateTime::minute() const { return static_cast<int>(floorMod(fieldsUs_, 3600 * kUsPerSecond) / (60 * kUsPerSecond)); }
int DateTime::second() const { return static_cast<int>(floorMod(fieldsUs_, 60 * kUsPerSecond) / kUsPerSecond); }
int DateTime::millisecond() const { return static_cast<int>(floorMod(fieldsUs_, kUsPerSecond) / 1000); }
int DateTime::microsecond() const { return static_cast<int>(floorMod(fieldsUs_, 1000)); }
int DateTime::weekday() const {
  // 1970-01-01 was a Thursday (4).
  return static_cast<int>(floorMod(floorDiv(fieldsUs_, kUsPerDay) + 3, 7)) + 1;
}

DateTime DateTime::addMicroseconds(std::int64_t us) const {
  if (utc_) return DateTime(fieldsUs_ + us, true);
  // A local value goes through its instant, so the elapsed time is exact and the wall clock may
  // jump at a clock change; addDays shifts the fields instead.
  return DateTime(microsecondsSinceEpoch() + us, true).toLocal();
}

DateTime DateTime::addDays(int days) const { return DateTime(fieldsUs_ + days * kUsPerDay, utc_); }

std::string DateTime::toIso8601() const {
  const int y = year();
  char yearText[16];
  if (y >= -9999 && y <= 9999) {
    std::snprintf(yearText, sizeof yearText, y < 0 ? "-%04d" : "%04d", y < 0 ? -y : y);
  } else {
    // Longer years get a sign and at least six digits: 12345 becomes +012345, which parse reads
    // back.
    std::snprintf(yearText, sizeof yearText, "%c%06d", y < 0 ? '-' : '+', y < 0 ? -y : y);
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s-%02d-%02dT%02d:%02d:%02d.%03d", yearText, month(), day(), hour(), minute(),
                second(), millisecond());
  std::string out(buf);
  if (const int us = microsecond(); us != 0) {
    std::snprintf(buf, sizeof buf, "%03d", us);
    out += buf;
  }
  if (utc_) out += 'Z';
  return out;
}

std::optional<DateTime> DateTime::parse(std::string_view text) {
  Cursor c{text};
  int sign = 1;
  if (c.accept('+')) sign = 1;
  else if (c.accept('-')) sign = -1;
  // Dashed form (yyyy-MM-dd) or compact (yyyyMMdd); the year has four to six digits.
  const size_t start = c.i;
  size_t run = 0;
  while (start + run < text.size() && std::isdigit(static_cast<unsigned char>(text[start + run]))) ++run;
  const bool dashed = start + run < text.size() && text[start + run] == '-';
  // The compact form ends in MMdd, so 20240305 has run 8 and a year of 4 digits. With fewer than
  // four digits the subtraction wraps, but the check below returns before the value is used.
  const size_t yearDigits = dashed ? run : run - 4;
  if (dashed ? (run < 4 || run > 6) : (run < 8 || run > 10)) return std::nullopt;
  c.i = start;
  int year = 0;
  if (!c.digits(static_cast<int>(yearDigits), year)) return std::nullopt;
  year *= sign;
  int month = 0, day = 0;
  if (dashed && !c.accept('-')) return std::nullopt;
  if (!c.digits(2, month)) return std::nullopt;
  if (dashed && !c.accept('-')) return std::nullopt;
  if (!c.digits(2, day)) return std::nullopt;
  // A day past the end of its month passes and rolls over: 2023-02-30 becomes 2 March.
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;

  int hour = 0, minute = 0, second = 0;
  std::int64_t fractionUs = 0;
  bool isUtc = false;
  int offsetMinutes = 0;
  if (!c.done()) {
    if (!(c.accept('T') || c.accept(' ') || c.accept('t'))) return std::nullopt;
    if (!c.digits(2, hour)) return std::nullopt;
    bool more = true;
    // Minutes and seconds are optional, with or without colons. A failed read also gives back the
    // colon, so "10:" is refused by the final done() check.
    auto readPart = [&](int& out) {
      size_t save = c.i;
      c.accept(':');
      if (!c.digits(2, out)) { c.i = save; return false; }
      return true;
    };
    more = readPart(minute);
    if (more) more = readPart(second);
    if (more && (c.peek() == '.' || c.peek() == ',')) {
      ++c.i;
      int digits = 0;
      std::int64_t value = 0;
      while (!c.done() && std::isdigit(static_cast<unsigned char>(c.peek()))) {
        // Digits after the sixth are consumed but dropped, and short fractions are padded: .5
        // gives 500000, .1234567 gives 123456.
        if (digits < 6) { value = value * 10 + (c.peek() - '0'); ++digits; }
        ++c.i;
      }
      if (digits == 0) return std::nullopt;
      while (digits < 6) { value *= 10; ++digits; }
      fractionUs = value;
    }
    // Hour 24 passes and rolls over: 24:00 on the 5th is 00:00 on the 6th.
    if (hour > 24 || minute > 59 || second > 59) return std::nullopt;
    c.accept(' ');
    if (c.accept('Z') || c.accept('z')) {
      isUtc = true;
    } else if (c.peek() == '+' || c.peek() == '-') {
      const int offSign = c.peek() == '-' ? -1 : 1;
      ++c.i;
      int oh = 0, om = 0;
      if (!c.digits(2, oh)) return std::nullopt;
      size_t save = c.i;
      c.accept(':');
      if (!c.digits(2, om)) c.i = save;
      isUtc = true;
      offsetMinutes = offSign * (oh * 60 + om);
    }
    if (!c.done()) return std::nullopt;
  }
  // Six-digit years reach beyond what microseconds since 1970 can count: accept the range stored dates can take.
  constexpr std::int64_t kMaxDays = 100'000'000;
  // Must come before fieldsToUs: 100'000'000 days are 8.64e18 microseconds, just under the 9.22e18
  // that 64 bits hold.
  if (const std::int64_t days = daysFromCivil(year, month, 1) + (day - 1); days > kMaxDays || days < -kMaxDays)
    return std::nullopt;
  std::int64_t us = fieldsToUs(year, month, day, hour, minute, second, 0, 0) + fractionUs;
  // 12:00+03:00 becomes 09:00 UTC; the offset itself is not kept. Text without Z or an offset
  // stays local.
  if (isUtc) us -= static_cast<std::int64_t>(offsetMinutes) * 60 * kUsPerSecond;
  return DateTime(us, isUtc);
}

}  // namespace tenvora

#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tenvora {

// A point in time with microsecond precision that remembers whether it is UTC or local.
// Local times are kept as wall-clock fields and converted through the process time zone only
// when an instant is needed, so a local text round-trips unchanged.
class DateTime {
 public:
  DateTime() = default;  // 1970-01-01T00:00:00.000Z

  static DateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0, int microsecond = 0);
  static DateTime local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
  static DateTime fromMicrosecondsSinceEpoch(std::int64_t us, bool isUtc = false);
  static DateTime fromMillisecondsSinceEpoch(std::int64_t ms, bool isUtc = false);

  // ISO-8601 date or date-time ("T" or " "), fractions, "Z" or a numeric offset; none when it does not parse.
  static std::optional<DateTime> parse(std::string_view text);
  // yyyy-MM-ddTHH:mm:ss.mmm[uuu][Z]
  std::string toIso8601() const;

  bool isUtc() const { return utc_; }
  std::int64_t microsecondsSinceEpoch() const;
  std::int64_t millisecondsSinceEpoch() const;
  DateTime toUtc() const;
  DateTime toLocal() const;

  int year() const;
  int month() const;
  int day() const;
  // The three at once, for code that reads them of many values.
  void date(int& year, int& month, int& day) const;
  // The wall-clock fields as microseconds from 1970-01-01 00:00 (for UTC: the instant): a local value's
  // whole reading without the time zone, equal exactly when all its fields are.
  std::int64_t wallMicroseconds() const { return fieldsUs_; }
  int hour() const;
  int minute() const;
  int second() const;
  int millisecond() const;
  int microsecond() const;
  int weekday() const;  // 1 Monday .. 7 Sunday

  DateTime addMicroseconds(std::int64_t us) const;
  DateTime add(std::chrono::microseconds d) const { return addMicroseconds(d.count()); }
  DateTime addDays(int days) const;  // same wall-clock time, calendar days
  std::chrono::microseconds difference(const DateTime& other) const {
    return std::chrono::microseconds(microsecondsSinceEpoch() - other.microsecondsSinceEpoch());
  }

  bool isBefore(const DateTime& o) const { return microsecondsSinceEpoch() < o.microsecondsSinceEpoch(); }
  bool isAfter(const DateTime& o) const { return microsecondsSinceEpoch() > o.microsecondsSinceEpoch(); }
  bool isAtSameMomentAs(const DateTime& o) const { return microsecondsSinceEpoch() == o.microsecondsSinceEpoch(); }
  // Equal when the same moment and the same kind (UTC or local).
  bool operator==(const DateTime& o) const { return utc_ == o.utc_ && isAtSameMomentAs(o); }
  auto operator<=>(const DateTime& o) const { return microsecondsSinceEpoch() <=> o.microsecondsSinceEpoch(); }

  // Days since 1970-01-01 of a proleptic Gregorian date; exposed for calendar arithmetic.
  static std::int64_t daysFromCivil(int year, int month, int day);
  static void civilFromDays(std::int64_t days, int& year, int& month, int& day);

 private:
  DateTime(std::int64_t fieldsUs, bool isUtc) : fieldsUs_(fieldsUs), utc_(isUtc) {}
  static std::int64_t fieldsToUs(int y, int mo, int d, int h, int mi, int s, int ms, int us);
  // Microseconds since epoch of the wall-clock fields (for UTC: the instant itself).
  std::int64_t fieldsUs_ = 0;
  bool utc_ = true;
};

}  // namespace tenvora

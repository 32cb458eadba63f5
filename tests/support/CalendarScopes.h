#pragma once
#include <cstdlib>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>

#include <QString>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/EthiopianDate.h"
#include "core/foundation/DateTime.h"

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace tenvora {
inline void PrintTo(const EthiopianDate& e, std::ostream* os) { *os << e.year << "/" << e.month << "/" << e.day; }
inline void PrintTo(const DateTime& t, std::ostream* os) { *os << t.toIso8601(); }
}  // namespace tenvora

namespace tenvora::test {

// The zones every calendar table runs in: UTC, east of it, west of it, and a zone with daylight saving.
inline constexpr const char* kTestZones[] = {"UTC0", "<+03>-3", "<-05>5", "EST5EDT,M3.2.0,M11.1.0"};

// Sets the process time zone for one test and puts the previous one back.
class TimeZoneScope {
 public:
  explicit TimeZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = std::string(old);
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~TimeZoneScope() {
    if (previous_) ::setenv("TZ", previous_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
  TimeZoneScope(const TimeZoneScope&) = delete;
  TimeZoneScope& operator=(const TimeZoneScope&) = delete;

 private:
  std::optional<std::string> previous_;
};

// Switches the calendar of this thread for one test and switches it back.
class CalendarModeScope {
 public:
  explicit CalendarModeScope(bool ethiopian) : previous_(ethiopianCalendarEnabled()) {
    setEthiopianCalendarEnabled(ethiopian);
  }
  ~CalendarModeScope() { setEthiopianCalendarEnabled(previous_); }
  CalendarModeScope(const CalendarModeScope&) = delete;
  CalendarModeScope& operator=(const CalendarModeScope&) = delete;

 private:
  bool previous_;
};

}  // namespace tenvora::test

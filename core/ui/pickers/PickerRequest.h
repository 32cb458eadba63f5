#pragma once
#include <optional>

#include <QString>

#include "core/foundation/DateTime.h"
#include "core/ui/pickers/DateRange.h"

namespace tenvora {

enum class PickerCalendar { gregorian, ethiopian };

// What a picker dialog is opened with: its calendar, where it opens, and the days it offers.
struct SingleDatePickerRequest {
  PickerCalendar calendar = PickerCalendar::gregorian;
  DateTime initial;
  DateTime first;
  DateTime last;
  QString language;  // of the Ethiopian picker's texts: "am", "en", ... ; empty for none
  bool operator==(const SingleDatePickerRequest&) const = default;
};

struct DateRangePickerRequest {
  PickerCalendar calendar = PickerCalendar::gregorian;
  DateRange initial;
  DateTime first;
  DateTime last;
  QString language;
  bool operator==(const DateRangePickerRequest&) const = default;
};

// The fixed window of the Ethiopian pickers when the field sets none (Gregorian dates).
DateTime ethiopianPickerFirstDate();  // 1 January 2000
DateTime ethiopianPickerLastDate();   // 31 December 2050

// Local midnight of the value's own day.
DateTime dateOnly(const DateTime& value);

// The single-date dialog for a field: the controller's value, else the field's initial date, else
// today, moved inside the field's bounds; bounds default per calendar. The opening date is also kept
// inside the default bounds, so the Ethiopian window never opens outside itself.
SingleDatePickerRequest singleDatePickerRequest(bool ethiopian, const std::optional<DateTime>& current,
                                                const std::optional<DateTime>& fieldInitial,
                                                const std::optional<DateTime>& first,
                                                const std::optional<DateTime>& last, const DateTime& today);

// The range dialog for a field; `interfaceLanguage` is the screen's language code.
DateRangePickerRequest dateRangePickerRequest(bool ethiopian, const std::optional<DateRange>& current,
                                              const std::optional<DateRange>& fieldInitial,
                                              const std::optional<DateTime>& first,
                                              const std::optional<DateTime>& last, const DateTime& today,
                                              const QString& interfaceLanguage);

// The picker of the dashboard's month chooser and other callers without a field.
SingleDatePickerRequest plainDatePickerRequest(bool ethiopian, const DateTime& date);

// The range picker keeps a few language codes and treats any other as none.
QString rangePickerLanguage(const QString& code);

}  // namespace tenvora

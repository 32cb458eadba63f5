/*
 * Works out what a date picker opens with: its calendar, its opening value and the window of days
 * it offers. The field functions choose the opening value by precedence and clamp it to the
 * caller's bounds, fill in missing bounds, then clamp again to the finished window. Today is
 * passed in, so nothing here reads the clock.
 */
#include "core/ui/pickers/PickerRequest.h"

#include <QStringList>

namespace tenvora {
namespace {

constexpr int kGregorianWindowYears = 100;

DateTime januaryFirst(int year) { return DateTime::local(year, 1, 1); }

}  // namespace

DateTime ethiopianPickerFirstDate() { return DateTime::local(2000, 1, 1); }
DateTime ethiopianPickerLastDate() { return DateTime::local(2050, 12, 31); }

DateTime dateOnly(const DateTime& value) {
  // The conversion must precede reading the day: 22:00 UTC is already the next day at UTC+3.
  const DateTime local = value.isUtc() ? value.toLocal() : value;
  return DateTime::local(local.year(), local.month(), local.day());
}

QString rangePickerLanguage(const QString& code) {
  static const QStringList kept{"om", "so", "ti", "am", "en"};
  return kept.contains(code) ? code : QString();
}

SingleDatePickerRequest singleDatePickerRequest(bool ethiopian, const std::optional<DateTime>& current,
                                                const std::optional<DateTime>& fieldInitial,
                                                const std::optional<DateTime>& first,
                                                const std::optional<DateTime>& last, const DateTime& today) {
  DateTime initial = current ? *current : fieldInitial ? *fieldInitial : today;
  // This clamp comes before the defaults because the Gregorian ones are counted from the resulting
  // year.
  initial = clampDate(initial, first, last);
  SingleDatePickerRequest request;
  request.initial = initial;
  if (ethiopian) {
    request.calendar = PickerCalendar::ethiopian;
    request.first = first.value_or(ethiopianPickerFirstDate());
    request.last = last.value_or(ethiopianPickerLastDate());
    request.language = "am";
  } else {
    // An opening date in 2024 gives 1 January 1924 to 1 January 2124, so the last year offers only
    // its first day.
    request.first = first.value_or(januaryFirst(initial.year() - kGregorianWindowYears));
    request.last = last.value_or(januaryFirst(initial.year() + kGregorianWindowYears));
  }
  // This matters when a bound was unset: an Ethiopian picker without bounds moves a date in 2060
  // to 31 December 2050.
  request.initial = clampDate(request.initial, request.first, request.last);
  return request;
}

DateRangePickerRequest dateRangePickerRequest(bool ethiopian, const std::optional<DateRange>& current,
                                              const std::optional<DateRange>& fieldInitial,
                                              const std::optional<DateTime>& first,
                                              const std::optional<DateTime>& last, const DateTime& today,
                                              const QString& interfaceLanguage) {
  DateRange initial = current ? *current : fieldInitial ? *fieldInitial : DateRange{today, today};
  initial = initial.clampedTo(first, last);
  DateRangePickerRequest request;
  if (ethiopian) {
    request.calendar = PickerCalendar::ethiopian;
    request.first = first.value_or(ethiopianPickerFirstDate());
    request.last = last.value_or(ethiopianPickerLastDate());
    request.language = rangePickerLanguage(interfaceLanguage);
    request.initial = initial.clampedTo(request.first, request.last);
  } else {
    // Each side counts from its own end of the range: 2020 to 2030 gives a window from 1920 to
    // 2130.
    request.first = dateOnly(first.value_or(januaryFirst(initial.start.year() - kGregorianWindowYears)));
    request.last = dateOnly(last.value_or(januaryFirst(initial.end.year() + kGregorianWindowYears)));
    // Times are dropped from the ends as well as the bounds, so the clamp compares whole days.
    request.initial = DateRange{dateOnly(initial.start), dateOnly(initial.end)}.clampedTo(request.first, request.last);
  }
  return request;
}

SingleDatePickerRequest plainDatePickerRequest(bool ethiopian, const DateTime& date) {
  SingleDatePickerRequest request;
  if (ethiopian) {
    request.calendar = PickerCalendar::ethiopian;
    request.first = ethiopianPickerFirstDate();
    request.last = ethiopianPickerLastDate();
    request.language = "am";
  } else {
    // The window is built around the date itself, so the clamp below can only move a date in the
    // Ethiopian case.
    request.first = januaryFirst(date.year() - kGregorianWindowYears);
    request.last = januaryFirst(date.year() + kGregorianWindowYears);
  }
  request.initial = clampDate(date, request.first, request.last);
  return request;
}

}  // namespace tenvora

/*
 * Supplies the picker's labels and month names, choosing the script with one shared language test.
 */
#include "core/ui/pickers/PickerTexts.h"

#include <QStringList>

#include "core/calendar/MonthNames.h"

namespace tenvora {
namespace {

bool ethiopicScript(const QString& language) { return language == "am" || language == "ti"; }

}  // namespace

PickerTexts pickerTexts(const QString& language) {
  if (ethiopicScript(language)) {
    return {QStringLiteral("ቀን ይምረጡ"), QStringLiteral("የቀን ክልል ይምረጡ"), QStringLiteral("እሺ"),
            QStringLiteral("ይቅር"),
            {"እ", "ሰ", "ማ", "ረ", "ሐ", "ዓ", "ቅ"}};
  }
  return {"Select date", "Select range", "OK", "Cancel", {"S", "M", "T", "W", "T", "F", "S"}};
}

QString pickerMonthName(PickerCalendar calendar, int month, const QString& language) {
  if (calendar == PickerCalendar::gregorian) return gregorianMonthName(month);
  // An empty language takes the ethiopianMonthName path here, while pickerTexts gives it the
  // English labels.
  if (ethiopicScript(language) || language.isEmpty()) return ethiopianMonthName(month);
  static const QStringList latin{"Meskerem", "Tikimt", "Hidar",  "Tahsas", "Tir",   "Yekatit", "Megabit",
                                 "Miyazya",  "Ginbot", "Sene",   "Hamle",  "Nehase", "Pagume"};
  // Months count from 1, so 13 gives Pagume, while 0 or 14 gives an empty string instead of
  // reading outside the list.
  return month >= 1 && month <= latin.size() ? latin[month - 1] : QString();
}

}  // namespace tenvora

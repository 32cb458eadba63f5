#pragma once
#include <QString>

#include "core/ui/pickers/PickerRequest.h"

namespace tenvora {

// The dialog's own standard texts in the picker's language ("am" or any other: English).
struct PickerTexts {
  QString selectDate;
  QString selectRange;
  QString confirm;
  QString cancel;
  QString weekdayInitials[7];  // Sunday first
};

PickerTexts pickerTexts(const QString& language);
// Month name for the header: Ethiopian months in Amharic, or transliterated for a Latin-script language.
QString pickerMonthName(PickerCalendar calendar, int month, const QString& language);

}  // namespace tenvora

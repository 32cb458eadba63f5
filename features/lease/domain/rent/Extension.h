#pragma once
#include <QString>

#include <optional>

#include "core/foundation/DateTime.h"

namespace tenvora {

// The earliest end date an extension accepts: the day after the current end, else the day after the start
// moved by the current months, else tomorrow. Calendar days: the time of day of the current end plays no part.
DateTime firstAllowedEndDate(const std::optional<DateTime>& endDate, const std::optional<DateTime>& startDate,
                             int currentMonths, const DateTime& today);

// The end-date mode's check: the translated "pleaseSelectDate" or "dateMustBeAfterCurrent", or none.
std::optional<QString> validateExtensionEndDate(const std::optional<DateTime>& picked, const DateTime& firstAllowed);

// What submitting an extension sends on, or why it is refused (translated).
struct ExtensionSubmission {
  std::optional<DateTime> endDate;  // end-date mode
  std::optional<int> months;        // duration mode: the new total length from the start
  std::optional<QString> error;
};
ExtensionSubmission submitEndDateExtension(const std::optional<DateTime>& picked, const DateTime& firstAllowed);
ExtensionSubmission submitDurationExtension(int currentMonths, int selectedMonths);

// The length selector: whole years (0 to 5) and the remaining months (0 to 12).
inline constexpr int kMaxExtensionYears = 5;
inline int wheelYears(int months) { return months / 12; }
inline int wheelMonths(int months) { return months % 12; }
// Choosing a number of years keeps the months below 5 years and drops them at 5.
int wheelAfterYears(int currentMonths, int years);
int wheelAfterMonths(int currentMonths, int months);
inline bool wheelMonthsEnabled(int currentMonths) { return wheelYears(currentMonths) < kMaxExtensionYears; }
// The selector text of a count: "notSet" for 0, else the count and "year"/"years" (or "month"/"months").
QString wheelItemText(int count, bool years);

}  // namespace tenvora

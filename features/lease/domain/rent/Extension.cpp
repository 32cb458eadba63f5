/*
 * Checks and prepares a longer lease, given either as a new end date or as a new total of months.
 * firstAllowedEndDate supplies the bound that an end-date submission is checked against, and the
 * wheel functions recombine the month total when one half of the selector changes.
 */
#include "features/lease/domain/rent/Extension.h"

#include "core/calendar/DateArithmetic.h"
#include "core/l10n/Translate.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {

DateTime firstAllowedEndDate(const std::optional<DateTime>& endDate, const std::optional<DateTime>& startDate,
                             int currentMonths, const DateTime& today) {
  if (endDate) return calendarDayOf(*endDate).addDays(1);
  if (startDate && currentMonths > 0) return calendarDayOf(addMonths(*startDate, currentMonths)).addDays(1);
  return calendarDayOf(today).addDays(1);
}

std::optional<QString> validateExtensionEndDate(const std::optional<DateTime>& picked, const DateTime& firstAllowed) {
  if (!picked) return translate("pleaseSelectDate");
  if (wholeDaysBetween(firstAllowed, *picked) < 0) return translate("dateMustBeAfterCurrent");
  return std::nullopt;
}

ExtensionSubmission submitEndDateExtension(const std::optional<DateTime>& picked, const DateTime& firstAllowed) {
  // Submitting without a pick means the first allowed day, which passes the check because that day
  // itself is accepted.
  const DateTime chosen = picked.value_or(firstAllowed);
  if (auto error = validateExtensionEndDate(chosen, firstAllowed)) return {std::nullopt, std::nullopt, error};
  return {chosen, std::nullopt, std::nullopt};
}

ExtensionSubmission submitDurationExtension(int currentMonths, int selectedMonths) {
  if (currentMonths < selectedMonths) return {std::nullopt, selectedMonths, std::nullopt};
  return {std::nullopt, std::nullopt, translate("durationMustBeGreater")};
}

int wheelAfterYears(int currentMonths, int years) {
  // From 26 months, picking 3 years gives 38, while picking 5 gives 60 flat.
  return years < kMaxExtensionYears ? years * 12 + wheelMonths(currentMonths) : years * 12;
}

// Choosing 12 months carries over: 26 becomes 36, which then reads as 3 years and 0 months.
int wheelAfterMonths(int currentMonths, int months) { return wheelYears(currentMonths) * 12 + months; }

QString wheelItemText(int count, bool years) {
  if (count == 0) return translate("notSet");
  const char* unit = years ? (count == 1 ? "year" : "years") : (count == 1 ? "month" : "months");
  return QString::number(count) + " " + translate(unit);
}

}  // namespace tenvora

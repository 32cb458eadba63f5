/*
 * Derives a contract's status from its paid cycles and duration, and its period text from the two
 * formatted dates.
 */
#include "features/payments/presentation/ledger/ContractStatus.h"

#include "core/calendar/DateDisplay.h"
#include "features/lease/domain/rent/ContractRows.h"

namespace tenvora {

ContractStatus contractStatusOf(bool open, long long paidCycles, int durationMonths,
                                const std::optional<DateTime>& contractEndedOn) {
  // A duration of 0 is excluded first; otherwise 0 paid of 0 would ask for action.
  if (open) return durationMonths > 0 && paidCycles >= durationMonths ? ContractStatus::actionRequired : ContractStatus::none;
  // With 12 months, 12 or 13 paid cycles count as finished, while 11 or 14 give terminated, as
  // does a missing end date.
  const bool finished = contractEndedOn && durationMonths >= 1 && paidCycles >= durationMonths &&
                        paidCycles <= durationMonths + 1;
  return finished ? ContractStatus::finished : ContractStatus::terminated;
}

QString contractPeriodText(const DateTime& startDate, const DateTime& endDate) {
  const QString s = formatAppDate(startDate, 3);
  const QString e = formatAppDate(endDate, 3);
  const qsizetype sBlank = s.indexOf(QLatin1Char(' '));
  const qsizetype eBlank = e.indexOf(QLatin1Char(' '));
  // Both dates are written in full unless the text before the first blank is the same in each.
  if (sBlank < 0 || eBlank < 0 || s.left(sBlank) != e.left(eBlank)) return s + QStringLiteral(" - ") + e;
  QString month = s.left(sBlank);
  // Drops a comma attached to the month name, since one is added below.
  month.remove(QLatin1Char(','));
  return month.trimmed() + QStringLiteral(", ") + QString::number(calendarYearOf(startDate)) + QStringLiteral(" - ") +
         QString::number(calendarYearOf(endDate));
}

}  // namespace tenvora

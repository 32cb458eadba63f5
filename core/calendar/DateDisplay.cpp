/*
 * Writes dates and month names in the calendar that the calling thread's switch selects. In
 * Ethiopian mode the date is converted first, and shortened month names are cut by one helper, so
 * formatAppDate and monthNameOf agree for the same length.
 */
#include "core/calendar/DateDisplay.h"

#include <algorithm>

#include <QTextBoundaryFinder>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/EthiopianDate.h"
#include "core/calendar/MonthNames.h"

namespace tenvora {
namespace {
// The first `count` grapheme clusters, so a syllable with its vowel mark counts once.
QString firstCharacters(const QString& text, int count) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  for (int i = 0; i < count; ++i) {
    const qsizetype next = finder.toNextBoundary();
    // The finder answers -1 past the end, so a name with fewer characters than asked for is
    // returned whole.
    if (next < 0) return text;
    end = next;
  }
  return text.left(end);
}

QString ethiopianShortName(int month, int length) {
  // A length of 0 or less still leaves one character, so the month does not vanish from the text.
  return firstCharacters(ethiopianShortMonthSource(month), std::max(length, 1));
}
}  // namespace

QString formatAppDate(const DateTime& value, std::optional<int> monthNameLength) {
  if (!ethiopianCalendarEnabled()) {
    return QStringLiteral("%1 %2, %3")
        .arg(gregorianMonthAbbreviation(value.month()))
        .arg(value.day())
        .arg(value.year(), 4, 10, QLatin1Char('0'));
  }
  const EthiopianDate e = toEthiopianDate(value);
  const QString month = monthNameLength ? ethiopianShortName(e.month, *monthNameLength) : ethiopianMonthName(e.month);
  return QStringLiteral("%1 %2, %3").arg(month).arg(e.day).arg(e.year);
}

QString formatDateRange(const DateTime& start, const DateTime& end) {
  return formatAppDate(start) + QStringLiteral(" - ") + formatAppDate(end);
}

QString monthNameOf(const DateTime& value, int length) {
  if (!ethiopianCalendarEnabled()) return gregorianMonthAbbreviation(value.month());
  return ethiopianShortName(toEthiopianDate(value).month, length);
}

}  // namespace tenvora

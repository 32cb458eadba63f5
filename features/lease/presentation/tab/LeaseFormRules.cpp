/*
 * Reads, checks and words the values of the lease form. The validators return a message for the
 * first rule broken and nothing when the value passes, while the text functions build what the
 * fields show. Both groups use the same two parsers, leaseIntOf() and leaseRentOf(), so a typed
 * number is read one way in checks and display.
 */
#include "features/lease/presentation/tab/LeaseFormRules.h"

#include <QRegularExpression>

#include <cmath>

#include "core/calendar/DateDisplay.h"
#include "core/calendar/format/Money.h"
#include "core/l10n/Translate.h"

namespace tenvora {

std::optional<int> leaseIntOf(const QString& text) {
  bool ok = false;
  // Outer spaces are allowed, but the rest must be a whole number: " 12 " gives 12, while "3.5"
  // and an empty text give none.
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

// "1,500.5" becomes "1500.5" and is read as that number; "1.2.3" keeps both dots and does not
// read.
std::optional<double> leaseRentOf(const QString& text) {
  static const QRegularExpression other(QStringLiteral("[^\\d.]"));
  QString digits = text;
  digits.remove(other);
  bool ok = false;
  const double value = digits.toDouble(&ok);
  return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> validateLeaseStart(const std::optional<DateTime>& start) {
  if (!start) return translate("startDateIsRequired");
  return std::nullopt;
}

std::optional<QString> validateLeaseDuration(bool durationMode, const QString& durationText,
                                             const std::optional<DateTime>& endDate) {
  // Only the chosen mode's field is checked; the other may be empty.
  if (durationMode) {
    const auto months = leaseIntOf(durationText);
    if (!months || *months <= 0) return translate("durationIsRequired");
    return std::nullopt;
  }
  if (!endDate) return translate("endDateIsRequired");
  return std::nullopt;
}

std::optional<QString> validateLeaseCycle(const QString& cycleText) {
  if (cycleText.trimmed().isEmpty()) return translate("paymentCycleIsRequired");
  if (!leaseIntOf(cycleText)) return translate("pleaseEnterAValidNumber");
  return std::nullopt;
}

std::optional<QString> validateLeaseRent(const QString& rentText) {
  if (rentText.trimmed().isEmpty()) return translate("rentPriceIsRequired");
  const auto rent = leaseRentOf(rentText);
  if (!rent) return translate("pleaseEnterAValidNumber");
  if (*rent <= 0) return translate("rentPriceMustBeGreaterThanZero");
  return std::nullopt;
}

QString leaseEndText(bool durationMode, const QString& durationText, const std::optional<DateTime>& endDate) {
  // Without an end date the field reads as not set, even in duration mode.
  if (!endDate) return translate("notSet");
  if (durationMode && !durationText.isEmpty()) {
    // Text that does not read counts as 0 and is shown as typed, followed by the word for months.
    // A text of 30 gives 2 years and 6 months, and 24 gives just 2 years.
    const int n = leaseIntOf(durationText).value_or(0);
    if (n < 12) return durationText + " " + translate("months");
    const int y = n / 12, m = n % 12;
    QString text = QString::number(y) + " " + translate(y == 1 ? "year" : "years");
    if (m >= 1) text += " " + QString::number(m) + " " + translate("months");
    return text;
  }
  return translate(QStringLiteral("Ends on ")) + formatAppDate(*endDate);
}

QString leaseRentTitle(const QString& cycleText) {
  QString title = translate("rentPrice") + " " + translate("per");
  if (!cycleText.isEmpty()) return title + " " + cycleText + " " + translate("month");
  return title + " " + translate("cycle");
}

QString leaseRentValue(const QString& rentText) {
  if (rentText.isEmpty()) return translate("notSet");
  const auto rent = leaseRentOf(rentText);
  if (!rent) return translate("notSet");
  return formatMoney(*rent, std::nullopt, false);
}

}  // namespace tenvora

/*
 * Formats money for reports, with the currency's symbol and a fixed number format.
 */
#include "core/pdf/PdfAmount.h"

#include <QHash>
#include <QLocale>

#include <cmath>

namespace tenvora {

// Symbols are not unique: USD, CAD, AUD and MXN all give "$", so the code cannot be found again
// from the result.
QString currencySymbolFor(const QString& currencyCode) {
  static const QHash<QString, QString> symbols = {
      {"USD", "$"},    {"EUR", "€"},    {"GBP", "£"},   {"JPY", "¥"},     {"INR", "₹"},   {"CAD", "$"},
      {"AUD", "$"},    {"CHF", "CHF"},  {"CNY", "¥"},   {"RUB", "₽"},     {"ILS", "₪"},   {"TRY", "₺"},
      {"RON", "lei"},  {"KRW", "₩"},    {"NGN", "₦"},   {"GHS", "₵"},     {"ZAR", "R"},   {"ETB", "Br"},
      {"KES", "KSh"},  {"TZS", "TSh"},  {"UGX", "USh"}, {"EGP", "E£"},    {"THB", "฿"},   {"VND", "₫"},
      {"CZK", "Kč"},   {"NZD", "NZ$"},  {"PHP", "₱"},   {"MYR", "RM"},    {"SGD", "S$"},  {"IDR", "Rp"},
      {"BDT", "৳"},    {"PKR", "₨"},    {"LKR", "Rs"},  {"NPR", "Rs"},    {"AED", "د.إ"}, {"SAR", "ر.س"},
      {"QAR", "ر.ق"},  {"KWD", "د.ك"},  {"HKD", "HK$"}, {"BHD", ".د.ب"},  {"BRL", "R$"},  {"MXN", "$"},
      {"ARS", "$"},    {"CLP", "$"},    {"COP", "$"},   {"PEN", "S/"},    {"PLN", "zł"},  {"SEK", "kr"},
      {"NOK", "kr"},   {"DKK", "kr"},   {"HUF", "Ft"},  {"TWD", "NT$"}};
  return symbols.value(currencyCode, currencyCode);
}

QString formatPdfAmount(const QString& currencyCode, double amount) {
  // Fixed to US English so that digits and grouping stay the same whatever language the app shows.
  static const QLocale enUs(QLocale::English, QLocale::UnitedStates);
  if (currencyCode == QLatin1String("ETB")) {
    const double whole = std::round(amount);  // halves away from zero
    // Rounding -0.4 gives negative zero, which could print with a minus sign. It compares equal to
    // 0 and is replaced by plain 0.0, so the result is "0 Br"; -2.5 gives "-3 Br".
    return enUs.toString(whole == 0 ? 0.0 : whole, 'f', 0) + QStringLiteral(" Br");
  }
  return currencySymbolFor(currencyCode) + ' ' + enUs.toString(amount, 'f', 2);
}

}  // namespace tenvora

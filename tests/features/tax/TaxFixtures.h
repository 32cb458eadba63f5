/*
 * Shared building blocks for the tax tests: adjustable settings, payments and logs reduced to the
 * fields the totals read, and a worksheet made from them. The worksheet asks the settings through
 * callbacks, so a test can change a setting after the worksheet exists.
 */
#pragma once
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/data/models/Payment.h"
#include "core/data/models/PropertyLog.h"
#include "features/finance/domain/tax/TaxWorksheet.h"

// Placed in the namespace of QString so that googletest finds the printer by argument lookup and
// shows readable text on a failure.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE

namespace tenvora::test {

// The settings the tax screens read; tests change them between calls.
struct TaxSettings {
  std::string country = "ET";
  std::string baseCurrency = "ETB";

  // The callbacks hold a pointer to this object, so it has to outlive every worksheet made from it
  // and stay where it is.
  TaxSettingsReader reader() {
    return {.selectedCountryCode = [this] { return country; },
            .baseCurrencyCode = [this] { return baseCurrency; },
            .findCurrency = [](const std::string& code) -> std::optional<CurrencyInfo> {
              if (code == "ETB") return CurrencyInfo{"ETB", "Ethiopian Birr", "Br"};
              if (code == "USD") return CurrencyInfo{"USD", "US Dollar", "$"};
              return std::nullopt;
            }};
  }
};

// An amount of nullopt makes a payment without a paid sum.
inline Payment paymentOn(const DateTime& paid, std::optional<double> amount) {
  Payment p;
  p.actualPayedDate = paid;
  p.paidAmount = amount;
  return p;
}

inline PropertyLog expenseLog(std::optional<DateTime> resolved, std::optional<double> amount,
                              std::string type = "expense") {
  PropertyLog log;
  log.logType = std::move(type);
  log.resolvedAt = resolved;
  log.amount = amount;
  return log;
}

// A worksheet for the year 2024 with no records; income and expenses typed by the test.
inline TaxWorksheet worksheetFor(TaxSettings& settings, std::vector<Payment> payments = {},
                                 std::vector<PropertyLog> logs = {}) {
  TaxWorksheet sheet({.yearDate = DateTime::local(2024, 6, 15),
                      .payments = std::move(payments),
                      .logs = std::move(logs),
                      .settings = settings.reader()});
  // Worked out once here, so that a test can read results before it changes anything.
  sheet.recalculate();
  return sheet;
}

}  // namespace tenvora::test

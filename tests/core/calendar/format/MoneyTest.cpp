/*
 * Checks how amounts of money become text: rounded to whole units, grouped by thousands, with the
 * currency before or after the number. The currency may come as a record with a symbol or as an
 * optional string. The last test looks at the number format alone, including zero and values that
 * are not finite.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/calendar/format/Money.h"
#include "tests/support/CalendarScopes.h"

namespace tenvora {
namespace {

struct CurrencyRecord {
  QString code;
  QString name;
  QString symbol;
};

// Differs from CurrencyRecord in having a std::string symbol and no other field, so formatMoney
// must accept either kind of record.
struct StdCurrencyRecord {
  std::string symbol;
};

QString u(const char* text) { return QString::fromUtf8(text); }

TEST(FormatMoney, PlacesTheSymbolAndGroupsWholeUnits) {
  const CurrencyRecord birr{u("ETB"), u("Ethiopian Birr"), u("Br")};
  EXPECT_EQ(formatMoney(1234567.5, birr), u("1,234,568 Br"));
  EXPECT_EQ(formatMoney(1000, StdCurrencyRecord{"$"}), u("$ 1,000"));

  struct Case {
    double amount;
    std::optional<QString> currency;
    bool includeSymbol;
    const char* text;
  };
  // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. "Br", "Birr" and "BIRR" follow the
  // number, but "BR" and ብር precede it. A missing or empty symbol still leaves the leading space
  // unless includeSymbol is false.
  const Case cases[] = {
      {1234.5, u("$"), true, "$ 1,235"},
      {-1234.4, u("$"), true, "$ -1,234"},
      {-50, u("Br"), true, "-50 Br"},
      {99.5, u("Birr"), true, "100 Birr"},
      {2500, u("ብር"), true, "ብር 2,500"},
      {10, u("BIRR"), true, "10 BIRR"},
      {10, u("BR"), true, "BR 10"},
      {2500, std::nullopt, true, " 2,500"},
      {2500, u(""), true, " 2,500"},
      {2500, u(""), false, "2,500"},
      {2500, u("Br"), false, "2,500"},
      {0.4, u("$"), true, "$ 0"},
      {2.5, u("USD"), true, "USD 3"},
      {-2.5, u("€"), true, "€ -3"},
      {999, u("$"), true, "$ 999"},
      {999999.5, u("$"), true, "$ 1,000,000"},
      {1e15, u("$"), true, "$ 1,000,000,000,000,000"},
      {-987654321, u("Br"), true, "-987,654,321 Br"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatMoney(c.amount, c.currency, c.includeSymbol), u(c.text)) << c.text;
  }
}

TEST(FormatMoney, BareNumberFormat) {
  EXPECT_EQ(formatMoney(1234567), u(" 1,234,567"));
  EXPECT_EQ(moneyNumberFormat().format(1234567.49), u("1,234,567"));
  EXPECT_EQ(moneyNumberFormat().format(0), u("0"));
  // Negative zero prints without its sign.
  EXPECT_EQ(moneyNumberFormat().format(-0.0), u("0"));
  EXPECT_EQ(moneyNumberFormat().format(std::numeric_limits<double>::infinity()), u("∞"));
  EXPECT_EQ(moneyNumberFormat().format(-std::numeric_limits<double>::infinity()), u("-∞"));
  EXPECT_EQ(moneyNumberFormat().format(std::numeric_limits<double>::quiet_NaN()), u("NaN"));
}

}  // namespace
}  // namespace tenvora

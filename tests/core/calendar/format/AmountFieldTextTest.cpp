/*
 * Checks the pair of functions behind an editable amount: one turns a stored number into field
 * text, the other turns the text back into a number. The display rounds to two decimals, so the
 * reader also receives the stored amount and returns it when the text is unchanged.
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/calendar/format/AmountFieldText.h"

namespace tenvora {
namespace {

// The field shows money as it is typed, and a save reads it back without drifting from the stored amount.
TEST(AmountFieldText, ShowsTheTypedFormAndAnUnchangedSaveKeepsTheExactAmount) {
  struct Case {
    double stored;
    const char* shown;
  };
  // Trailing zeros are dropped, rounding can carry (999.999 becomes 1,000), and values that are
  // not finite show as 0.
  for (const Case c : {Case{1451.612903, "1,451.61"}, Case{11250.5, "11,250.5"}, Case{1500, "1,500"},
                       Case{1234567.25, "1,234,567.25"}, Case{0.004, "0"}, Case{999.999, "1,000"}, Case{-50.5, "-50.5"},
                       Case{std::numeric_limits<double>::quiet_NaN(), "0"},
                       Case{std::numeric_limits<double>::infinity(), "0"}}) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(amountFieldText(c.stored), QString::fromUtf8(c.shown));
    // NaN never equals itself, so only finite, non-negative amounts are sent through the round
    // trip.
    if (std::isfinite(c.stored) && c.stored >= 0) {
      EXPECT_EQ(amountFromField(amountFieldText(c.stored), c.stored), c.stored);
    }
  }
  struct Typed {
    const char* text;
    double result;
  };
  // Prefilled with 1451.612903.
  for (const Typed t : {Typed{"1,451.61", 1451.612903}, Typed{" 1,451.61 ", 1451.612903}, Typed{"1,451.62", 1451.62},
                        Typed{"1451.61", 1451.61}, Typed{"abc", 1451.612903}, Typed{"", 1451.612903},
                        Typed{"1.2.3", 1451.612903}, Typed{"2,000 Br", 2000}}) {
    SCOPED_TRACE(t.text);
    // The comparison is with the displayed text, apart from outer spaces: "1,451.61" keeps
    // 1451.612903, but "1451.61" without the comma is read as a new amount. Text that is no number
    // keeps the stored one.
    EXPECT_DOUBLE_EQ(amountFromField(QString::fromUtf8(t.text), 1451.612903), t.result);
  }
}

}  // namespace
}  // namespace tenvora

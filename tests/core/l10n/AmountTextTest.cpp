/*
 * Checks that parseAmountText removes commas wherever they stand, trims spaces, and gives 0 for
 * text that is not a finite number.
 */
#include <gtest/gtest.h>

#include "core/l10n/AmountText.h"

using namespace tenvora;

TEST(ParseAmountText, DropsCommasAndReadsTheRest) {
  const std::pair<const char*, double> cases[]{
      {"12,500.50", 12500.5}, {"1,234", 1234}, {"1,2,3", 123}, {"", 0},     {"abc", 0},
      {"12.5.1", 0},          {"-1,000", -1000}, {" 42 ", 42}, {"1e3", 1000}, {"nan", 0},
      {"inf", 0},             {",", 0},
  };
  for (const auto& [text, expected] : cases) EXPECT_DOUBLE_EQ(parseAmountText(text), expected) << text;
}

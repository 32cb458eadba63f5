/*
 * Checks two building blocks of the PDF reports: how an amount is written in its currency, and
 * which font families are loaded, in which order and with which fallback.
 */
#include <gtest/gtest.h>

#include "core/pdf/PdfAmount.h"
#include "core/pdf/PdfFonts.h"

namespace tenvora {
namespace {

// ETB amounts are rounded to whole units with the symbol behind, so -1234567.5 gives -1,234,568
// and -0.2 gives a zero without a minus sign. A code without a known symbol stands for itself, as
// XYZ does.
TEST(PdfKitTest, AmountTexts) {
  const std::vector<std::tuple<QString, double, QString>> cases = {
      {"ETB", 1250, "1,250 Br"},       {"USD", 1250, "$ 1,250.00"}, {"XYZ", 3.5, "XYZ 3.50"},
      {"ETB", 0, "0 Br"},              {"USD", -5, "$ -5.00"},      {"KES", 980.5, "KSh 980.50"},
      {"ETB", -1234567.5, "-1,234,568 Br"}, {"ETB", -0.2, "0 Br"},
  };
  for (const auto& [code, amount, text] : cases) EXPECT_EQ(formatPdfAmount(code, amount).toStdString(), text.toStdString());
  EXPECT_EQ(currencySymbolFor("CHF"), "CHF");
  EXPECT_EQ(currencySymbolFor("BHD"), QString::fromUtf8(".د.ب"));
  EXPECT_EQ(currencySymbolFor("ABC"), "ABC");
}

TEST(PdfKitTest, FontsLoadInOrderAndFallBackToHelvetica) {
  const PdfFonts all = loadPdfFonts();
  ASSERT_GE(all.families.size(), 7);
  EXPECT_EQ(all.families.front(), "Noto Sans");
  EXPECT_TRUE(all.families.contains("Noto Sans Ethiopic"));
  EXPECT_LT(all.families.indexOf("Noto Sans Ethiopic"), all.families.indexOf("Roboto"));

  const PdfFonts one = loadPdfFonts({":/fonts/NotoSans-Regular.ttf", ":/fonts/missing.ttf"});
  EXPECT_EQ(one.families, QStringList{"Noto Sans"}) << "no fallback faces";

  // Capturing has to start before the load, because the warning is printed during it.
  testing::internal::CaptureStdout();
  const PdfFonts none = loadPdfFonts({":/fonts/missing.ttf"});
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(none.builtInOnly);
  EXPECT_EQ(none.families, QStringList{"Helvetica"});
  EXPECT_EQ(printed, "WARNING: No custom fonts loaded. PDFs may have missing characters.\n");
}

}  // namespace
}  // namespace tenvora

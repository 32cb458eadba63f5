/*
 * Checks how a key becomes a finished text: it is looked up in the active language, then
 * positional values are filled in, then named ones. translate returns a text that is already
 * finished untouched, while resolveTranslation fills it as well. Both read one shared
 * LocaleController, so the fixture puts English back after each test. The fill functions are also
 * tested alone, without any table.
 */
#include <gtest/gtest.h>

#include "tests/core/l10n/PrintQString.h"

#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {

// translate() reads the application-wide controller; each test leaves it in English.
class TranslateTest : public ::testing::Test {
 protected:
  // Run to its end, so English is active before the next test starts.
  void TearDown() override { test::runTask(LocaleController::instance().switchLocale(AppLocale::en)); }
  static void useAmharic() { test::runTask(LocaleController::instance().switchLocale(AppLocale::am)); }
};

TEST_F(TranslateTest, PassesEmptyKeysAndFinishedTextsThrough) {
  EXPECT_EQ(translate(""), "");
  EXPECT_EQ(translate("", {"x"}), "");
  // Keys hold no spaces, so a text with one is taken as finished and its placeholder stays.
  EXPECT_EQ(translate("Record Payment {0}", {"now"}), "Record Payment {0}");
  EXPECT_EQ(translate("Hi {email}", {}, {{"email", "a@b.c"}}), "Hi {email}");
  EXPECT_EQ(translate("addTenant"), "Add Tenant");
}

TEST_F(TranslateTest, ResolveFillsFinishedTextsToo) {
  EXPECT_EQ(resolveTranslation("Hi {email}", {}, {{"email", "a@b.c"}}), "Hi a@b.c");
  EXPECT_EQ(resolveTranslation("Total {0}", {"5"}), "Total 5");
}

TEST_F(TranslateTest, MissingKeyShowsAsItselfAfterFilling) {
  EXPECT_EQ(translate("noSuchKey"), "noSuchKey");
  EXPECT_EQ(translate("AddTenant"), "AddTenant");  // keys are case-sensitive
  // No table holds this key, so the key itself becomes the text and is then filled.
  EXPECT_EQ(translate("missing{0}", {"X"}), "missingX");
}

TEST_F(TranslateTest, FillsPositionalThenNamedValues) {
  EXPECT_EQ(translate("appVersion", {"1.2.3"}), "App Version 1.2.3");
  EXPECT_EQ(translate("buildingsWithTitle", {"4"}), "Buildings: 4");
  EXPECT_EQ(translate("error", {"disk full"}), "Error: disk full");
  // firstName has no place in this sentence; a value without a placeholder is ignored.
  EXPECT_EQ(translate("verificationCodeInstruction", {}, {{"firstName", "Sara"}, {"email", "s@x.et"}}),
            "Hi! We sent a verification code to your email address s@x.et, enter it below.");
  // A positional value carrying a named placeholder is filled by the named pass that follows.
  EXPECT_EQ(resolveTranslation("pleaseEnterNewPassword"), "Please enter a new password for {email}");
  // The positional pass gives x{email}, and the named pass then turns that into xe.
  EXPECT_EQ(resolveTranslation("x{0}", {"{email}"}, {{"email", "e"}}), "xe");
}

TEST_F(TranslateTest, PlaceholdersWithoutValuesStayVisible) {
  EXPECT_EQ(translate("basementFloor"), "Basement Floor {level}");
  EXPECT_EQ(translate("basementFloor", {}, {}), "Basement Floor {level}");
  EXPECT_EQ(translate("appVersion", {}), "App Version {0}");
  EXPECT_EQ(translate("basementFloor", {}, {{"count", "3"}}), "Basement Floor {level}");
}

TEST(FillArgs, PositionalStepsWorkOnTheResultOfTheStepBefore) {
  EXPECT_EQ(fillPositionalArgs("{0}-{0}", {"a"}), "a-a");
  // Step 0 gives "{1} and {1}", and step 1 then replaces both with b.
  EXPECT_EQ(fillPositionalArgs("{0} and {1}", {"{1}", "b"}), "b and b");
  // Only two values are given, so {2} stays as it is.
  EXPECT_EQ(fillPositionalArgs("{1}{0}{2}", {"a", "b"}), "ba{2}");
  // The index is matched with its braces, so {10} is not mistaken for a shorter one.
  EXPECT_EQ(fillPositionalArgs("{10}", {"a"}), "{10}");
  EXPECT_EQ(fillNamedArgs("{a}{b}{a}", {{"a", "1"}, {"b", "2"}}), "121");
  EXPECT_EQ(fillNamedArgs("{ a}", {{"a", "1"}}), "{ a}");
}

TEST_F(TranslateTest, PaymentReminderHasThreeLines) {
  const QString text = translate("paymentReminderOverdue", {},
                                 {{"tenantName", "Sara"}, {"formattedAmount", "ETB 5,000.00"},
                                  {"daysOverdue", "3"}, {"daysText", "days"}});
  const QStringList lines = text.split(u'\n');
  // Asserted rather than expected, because the lines are indexed next.
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], "Hi Sara,");
  EXPECT_EQ(lines[1], "This is a reminder that your payment of ETB 5,000.00 is overdue by 3 days. Please submit it "
                      "immediately.");
  EXPECT_EQ(lines[2], "Thank you!");
}

TEST_F(TranslateTest, AmharicDropsTheValuesItHasNoPlaceFor) {
  useAmharic();
  // The Amharic text has no {0}, so the detail is left out.
  EXPECT_EQ(translate("error", {"disk full"}), QString::fromUtf8(u8"ስህተት:"));
  const QString wait = translate("waitToRecordAnotherPayment", {}, {{"seconds", "5"}, {"pluralSuffix", "s"}});
  EXPECT_EQ(wait, QString::fromUtf8(u8"ሌላ ክፍያ ለመመዝገብ 5 ሰከንድ ይጠብቁ።"));
  // English needs four suffixes, but in Amharic all four keys give the same ending.
  for (const char* key : {"ordinal_st", "ordinal_nd", "ordinal_rd", "ordinal_th"})
    EXPECT_EQ(translate(key, {"2"}), QString::fromUtf8(u8"2ኛ")) << key;
  EXPECT_EQ(translate("am"), QString::fromUtf8(u8"አማ"));
}

}  // namespace

/*
 * Checks the content of the English and Amharic text tables and the parser for their line format.
 * Both tables are compared with one list of expected keys, then their texts are checked for
 * blanks, fixed wording, matching placeholders and script. Lookups give an optional, so a test
 * either takes its keys from the table itself or supplies a substitute text. Comparisons of sets
 * go through keyDifference, whose empty result means equal and whose other results name the keys
 * at fault.
 */
#include <gtest/gtest.h>

#include "tests/core/l10n/PrintQString.h"

#include <QRegularExpression>
#include <QSet>

#include "core/l10n/TextTable.h"
#include "core/l10n/TextTableContent.h"
#include "tests/core/l10n/ExpectedKeys.h"
#include "tests/core/l10n/FixedTexts.h"

using namespace tenvora;

namespace {

// A set drops repeats, so comparing its size with that of the list reveals a key listed twice.
QSet<QString> expectedKeys() {
  QSet<QString> keys;
  for (const char* key : kExpectedKeys) keys.insert(QString::fromLatin1(key));
  return keys;
}

QSet<QString> keySet(const TextTable& table) {
  const QStringList keys = table.keys();
  return QSet<QString>(keys.begin(), keys.end());
}

// "" when equal, else the keys one side lacks, readable in a failure message.
std::string keyDifference(const QSet<QString>& actual, const QSet<QString>& expected) {
  QStringList missing = (expected - actual).values(), extra = (actual - expected).values();
  // QSet has no fixed order; sorting keeps the failure message the same from run to run.
  missing.sort();
  extra.sort();
  if (missing.isEmpty() && extra.isEmpty()) return "";
  return ("missing: " + missing.join(", ") + "; unexpected: " + extra.join(", ")).toStdString();
}

QSet<QString> placeholders(const QString& text) {
  // Matches braces around letters and digits only, such as {0} or {email}. Being static, the
  // pattern is compiled once.
  static const QRegularExpression pattern(QStringLiteral("\\{[A-Za-z0-9]+\\}"));
  QSet<QString> found;
  for (const auto& match : pattern.globalMatch(text)) found.insert(match.captured());
  return found;
}

TEST(TextTables, HoldExactlyTheExpectedKeys) {
  const auto expected = expectedKeys();
  ASSERT_EQ(expected.size(), static_cast<qsizetype>(kExpectedKeys.size()));  // the list itself has no repeats
  EXPECT_EQ(keyDifference(keySet(EnglishTranslations()), expected), "");
  EXPECT_EQ(keyDifference(keySet(AmharicTranslations()), expected), "");
}

TEST(TextTables, NoTextIsEmptyAndNoKeyHoldsASpace) {
  // Both are held as the base type so that one loop body serves the two languages.
  for (const TextTable& table : {TextTable(EnglishTranslations()), TextTable(AmharicTranslations())}) {
    for (const QString& key : table.keys()) {
      EXPECT_FALSE(key.contains(u' ')) << key.toStdString();
      // Trimmed first, so a text made of spaces alone counts as empty.
      EXPECT_FALSE(table[key]->trimmed().isEmpty()) << key.toStdString();
    }
  }
}

TEST(TextTables, FixedTextsAreWordForWord) {
  const EnglishTranslations en;
  for (const auto& [key, text] : kEnglishFixedTexts)
    EXPECT_EQ(en[key].value_or("<missing>"), QString::fromUtf8(text)) << key;
  const AmharicTranslations am;
  for (const auto& [key, text] : kAmharicFixedTexts)
    EXPECT_EQ(am[key].value_or("<missing>"), QString::fromUtf8(text)) << key;
  EXPECT_EQ(en.appTitle(), *en["appTitle"]);
  EXPECT_EQ(am.appTitle(), *am["appTitle"]);
}

TEST(TextTables, KeysSharingAnEnglishTextAgree) {
  const EnglishTranslations en;
  const std::vector<std::vector<const char*>> groups{
      {"push", "send"},
      {"overdue", "overdueSingular", "overdueBy"},
      {"rented", "rentedSp"},
      {"update", "updateLease", "updateTenant", "updateProperty"},
      {"remove", "removeTenant"},
      {"renew", "renewContract"},
      {"home", "navHome"},
      {"reminder", "navReminder"},
      {"notPaid", "not_paid"},
      {"na", "notAvailable"},
      {"year", "annum"},
      {"addLease", "leaseProperty"},
      {"rent", "appTitle"},
      {"emailIsRequired", "emailRequiredError"},
      {"passwordIsRequired", "passwordRequiredError"},
      {"activeTenantsInProperty", "activeTenantsInThisPropertyDescendants"},
  };
  // Each key is compared with the first of its group, so changing one wording means changing the
  // whole group.
  for (const auto& group : groups)
    for (const char* key : group) EXPECT_EQ(en[key], en[group.front()]) << key;
}

TEST(TextTables, AmharicKeepsEveryEnglishPlaceholder) {
  const EnglishTranslations en;
  const AmharicTranslations am;
  // Placeholders the Amharic texts leave out on purpose. They are subtracted from the English set,
  // so one that turned up in Amharic after all would be reported as unexpected.
  const QMap<QString, QSet<QString>> dropped{
      {"error", {"{0}"}},
      {"waitToRecordAnotherPayment", {"{pluralSuffix}"}},
  };
  for (const QString& key : en.keys()) {
    const auto expected = placeholders(*en[key]) - dropped.value(key);
    // The empty substitute makes a missing key show up as missing placeholders instead of
    // dereferencing an empty optional.
    EXPECT_EQ(keyDifference(placeholders(am[key].value_or("")), expected), "") << key.toStdString();
  }
}

TEST(TextTables, AmharicIsWrittenInEthiopicScript) {
  const AmharicTranslations am;
  // Latin letters appear only in placeholders, the outside sign-in service and currency codes.
  static const QRegularExpression allowed(QStringLiteral("\\{[A-Za-z0-9]+\\}|Google|ETB"));
  for (const QString& key : am.keys()) {
    QString text = *am[key];
    // Allowed pieces go first, so {email} vanishes whole and any Latin letter still left is a
    // failure.
    text.remove(allowed);
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << key.toStdString();
  }
}

TEST(TextTableContent, RejectsMalformedLines) {
  // The doubled backslashes are C++ escapes: the parser sees a backslash and an n, and turns them
  // into a line break. The comment and the blank line give no entry, and the carriage return
  // before the last newline is not kept in the text.
  const auto ok = parseTextEntries("# comment\n\nkey\tText with \\n break\nother\tback\\\\slash\r\n");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok.value().value("key"), "Text with \n break");
  EXPECT_EQ(ok.value().value("other"), "back\\slash");
  EXPECT_EQ(ok.value().size(), 2);
  EXPECT_FALSE(parseTextEntries("no tab here\n"));
  EXPECT_FALSE(parseTextEntries("\tempty key\n"));
  // A repeated key is not an error and the first text wins, so close stays Close and Shut is
  // ignored.
  const auto repeated = parseTextEntries("close\tClose\nopen\tOpen\nclose\tShut\n");
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated.value().value("close"), "Close");
  EXPECT_EQ(repeated.value().value("open"), "Open");
}

}  // namespace

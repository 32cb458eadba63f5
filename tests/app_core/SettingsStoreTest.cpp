/*
 * Pins the stored text form of the settings: what is written, and how damaged or partial text is
 * read. Missing, null and unknown theme values fall back one by one, while a value of the wrong
 * kind discards the whole record and removes its key. Reading can therefore change the
 * preferences, which is why several tests look at the key afterwards.
 */
#include <gtest/gtest.h>

#include "core/platform/Preferences.h"
#include "features/settings/data/SettingsLocalDataSource.h"

using namespace tenvora;

namespace {
Settings readStored(InMemoryPreferences& prefs, const std::string& text) {
  (void)prefs.setString("app_settings", text);
  // The pointer gets a deleter that does nothing because the caller owns prefs, often on its
  // stack. The caller can then check whether the read removed the key.
  return SettingsLocalDataSourceImpl(std::shared_ptr<Preferences>(&prefs, [](Preferences*) {})).read().fields;
}
}  // namespace

TEST(SettingsStore, WritesTheEightKeysInOrder) {
  auto prefs = std::make_shared<InMemoryPreferences>();
  Settings s;
  s.themeMode = ThemeMode::dark;
  s.selectedCurrencyCode = "USD";
  ASSERT_TRUE(SettingsLocalDataSourceImpl(prefs).write(SettingsModel{s}).ok());
  // Compared as exact text, so the order and spelling of the keys are fixed too.
  EXPECT_EQ(*prefs->getString("app_settings"),
            R"({"themeMode":"ThemeMode.dark","preferredLanguage":"en","notificationsEnabled":true,)"
            R"("refreshInterval":15,"useEthiopianCalendar":false,"selectedCountryCode":"ET",)"
            R"("selectedCurrencyCode":"USD","baseCurrencyCode":"ETB"})");
  EXPECT_EQ(SettingsLocalDataSourceImpl(prefs).read().fields, s);
}

// A theme that is not recognized, even a number, becomes system without making the record
// unreadable.
TEST(SettingsStore, ThemeModeReadsOnlyTheFullTexts) {
  InMemoryPreferences prefs;
  const std::vector<std::pair<std::string, ThemeMode>> cases{
      {R"({"themeMode":"ThemeMode.dark"})", ThemeMode::dark},
      {R"({"themeMode":"ThemeMode.light"})", ThemeMode::light},
      {R"({"themeMode":"dark"})", ThemeMode::system},
      {R"({"themeMode":"blue"})", ThemeMode::system},
      {R"({"themeMode":3})", ThemeMode::system},
      {R"({"preferredLanguage":"am"})", ThemeMode::system},
  };
  for (const auto& [text, mode] : cases) {
    EXPECT_EQ(readStored(prefs, text).themeMode, mode) << text;
    EXPECT_TRUE(prefs.contains("app_settings")) << text;  // readable: kept
  }
}

TEST(SettingsStore, MissingOrNullKeysTakeTheirDefaults) {
  InMemoryPreferences prefs;
  const auto s = readStored(prefs, R"({"preferredLanguage":"am","refreshInterval":null,"selectedCountryCode":null})");
  Settings expected;
  expected.preferredLanguage = "am";
  EXPECT_EQ(s, expected);
}

TEST(SettingsStore, AValueOfTheWrongKindResetsToDefaultsAndRemovesTheKey) {
  const std::vector<std::string> unreadable{
      R"({"refreshInterval":15.0})",        // a fraction is not a whole number
      R"({"notificationsEnabled":"yes"})",  // text for a flag
      R"({"useEthiopianCalendar":1})",
      R"({"selectedCountryCode":251})",     // a number for a text
      R"({"themeMode":"ThemeMode.dark","baseCurrencyCode":["ETB"]})",
      R"([1,2])",
      R"({"themeMode":)",                    // not JSON at all
  };
  // New preferences for each text, since the key must be gone because of this read. In the fifth
  // text the valid dark theme is lost along with the bad currency.
  for (const auto& text : unreadable) {
    InMemoryPreferences prefs;
    EXPECT_EQ(readStored(prefs, text), Settings{}) << text;
    EXPECT_FALSE(prefs.contains("app_settings")) << text;
  }
}

TEST(SettingsStore, AWholeNumberIntervalIsKept) {
  InMemoryPreferences prefs;
  EXPECT_EQ(readStored(prefs, R"({"refreshInterval":30})").refreshInterval, 30);
}

/*
 * Checks how enum values turn into text and back. The general lookup by name gives nullopt for a
 * text it does not know, while the read functions for single enums always settle on a value for
 * the texts tried here, each with its own fallback.
 */
#include <gtest/gtest.h>

#include "core/foundation/Enums.h"

using namespace tenvora;

TEST(Enums, NamesAndTextForm) {
  EXPECT_EQ(enumName(UserRole::manager), "manager");
  EXPECT_EQ(enumTextForm(CountType::assets), "CountType.assets");
  // The enumerator needs its underscore because delete is a keyword; the text form leaves it out.
  EXPECT_EQ(enumTextForm(OperationType::delete_), "OperationType.delete");
  EXPECT_EQ(enumName(LogLevel::warning), "warning");
  EXPECT_EQ(enumValueNames<ReminderViewType>().size(), 6u);
  EXPECT_EQ(enumValueNames<TransitionType>().size(), 12u);
  EXPECT_EQ(enumByName<PropertyType>("room"), PropertyType::room);
  // The general lookup is case-sensitive, unlike readUserRole, which accepts MANAGER.
  EXPECT_EQ(enumByName<PropertyType>("Room"), std::nullopt);
  EXPECT_EQ(enumByName<AssetCondition>("renovation"), AssetCondition::renovation);
}

TEST(Enums, RoleReadFailsClosedForUnknownTexts) {
  struct Case { std::optional<std::string_view> text; UserRole role; };
  // A missing text reads as landlord, but a text that is present and unknown, even an empty one,
  // reads as assistant.
  const Case cases[] = {
      {std::nullopt, UserRole::landlord}, {"landlord", UserRole::landlord}, {"MANAGER", UserRole::manager},
      {"Assistant", UserRole::assistant}, {"owner", UserRole::assistant}, {"", UserRole::assistant},
  };
  for (const auto& c : cases) EXPECT_EQ(readUserRole(c.text), c.role) << (c.text ? *c.text : "<none>");
}

TEST(Enums, ReadRulesOfLogAdAndLocale) {
  EXPECT_EQ(readLogType("EXPENSE"), LogType::expense);
  EXPECT_EQ(readLogType("repair"), LogType::note);
  EXPECT_EQ(readLogType(std::nullopt), LogType::note);
  EXPECT_EQ(readAdType("admob"), AdType::admobSdk);
  EXPECT_EQ(readAdType("manual_image"), AdType::manualImage);
  EXPECT_EQ(readAdType("webview_html"), AdType::webviewHtml);
  // The accepted text is manual_image; the enumerator's own spelling is not recognised.
  EXPECT_EQ(readAdType("manualImage"), AdType::unknown);
  EXPECT_EQ(readAdFormat("popup"), AdFormat::unknown);
  EXPECT_EQ(readAdFormat("interstitial"), AdFormat::interstitial);
  EXPECT_EQ(readAppLocale("am"), AppLocale::am);
  EXPECT_EQ(readAppLocale("fr"), AppLocale::en);
  EXPECT_EQ(syncActionMessage(SyncAction::sync), "Synced successfully");
}

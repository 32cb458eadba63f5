/*
 * Checks that preferences written to a file are there for the next instance, and that a file which
 * cannot be parsed does not stop the store from working. Each test has its own temporary home and
 * judges the result through a newly opened instance.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "core/platform/FilePreferences.h"
#include "tests/support/TempHome.h"

using namespace tenvora;

TEST(FilePreferences, KeepsValuesAcrossReopening) {
  test::TempHome home;
  const QString path = home.path() + "/preferences.json";
  {
    // The block ends this instance before the file is opened again.
    FilePreferences prefs(path);
    ASSERT_TRUE(prefs.setString("app_settings", R"({"a":1})").ok());
    ASSERT_TRUE(prefs.setBool("main_bottom_nav_showcase_displayed", true).ok());
    ASSERT_TRUE(prefs.setString("gone", "x").ok());
    ASSERT_TRUE(prefs.remove("gone").ok());
  }
  FilePreferences reopened(path);
  EXPECT_EQ(reopened.getString("app_settings"), R"({"a":1})");
  EXPECT_EQ(reopened.getBool("main_bottom_nav_showcase_displayed"), true);
  EXPECT_EQ(reopened.getBool("app_settings"), std::nullopt);  // not a flag
  EXPECT_FALSE(reopened.contains("gone"));
}

TEST(FilePreferences, AnUnreadableFileIsMovedAsideAndTheStoreStartsEmpty) {
  test::TempHome home;
  const QString path = home.path() + "/preferences.json";
  {
    // Leaving the block closes the file, so the text is on disk before it is read.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("{not json");
  }
  FilePreferences prefs(path);
  EXPECT_FALSE(prefs.contains("app_settings"));
  EXPECT_TRUE(QFile::exists(path + ".unreadable"));
  // After the move the store must still save to the original path.
  ASSERT_TRUE(prefs.setString("k", "v").ok());
  EXPECT_EQ(FilePreferences(path).getString("k"), "v");
}

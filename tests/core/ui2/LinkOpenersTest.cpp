/*
 * Runs each link opener to its end against a recorder put in place of the platform's launcher,
 * then reads what the recorder was asked to launch and in which mode. An address that is refused
 * leaves the launched list unchanged, so that list is the evidence for both outcomes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/ui/links/LinkOpeners.h"
#include "tests/core/ui2/RecordingUrlLauncher.h"
#include "tests/support/EventLoop.h"

namespace tenvora::test {
namespace {

class LinkOpenersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    launcher = std::make_shared<RecordingUrlLauncher>();
    setUrlLauncher(launcher);
  }
  // Takes the recorder out again, so that no later test launches into this one's.
  void TearDown() override { setUrlLauncher(nullptr); }
  std::shared_ptr<RecordingUrlLauncher> launcher;
};

TEST_F(LinkOpenersTest, OnlyAllowedSchemesReachThePlatform) {
  struct Case {
    const char* address;
    bool opened;
  };
  // The recorder says it can open http, file, javascript and mailto, so those refusals come from
  // the opener. An upper-case scheme passes; https without a host does not.
  const Case adCases[] = {
      {"https://example.org/offer", true},
      {"HTTPS://example.org/offer", true},
      {"http://example.org/offer", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"mailto:someone@example.org", false},
      {"https:/no-host", false},
      {"example.org/offer", false},
  };
  for (const Case& c : adCases) {
    // The recorder keeps adding to its list, so an earlier row's launch would otherwise count for
    // this one.
    launcher->launched.clear();
    runTask(openTextAdUrl(QString(c.address)));
    EXPECT_EQ(!launcher->launched.isEmpty(), c.opened) << c.address;
  }

  const Case markdownCases[] = {
      {"https://example.org/help", true}, {"mailto:help@example.org", true}, {"tel:+251911000000", true},
      {"sms:+251911000000", true},        {"http://example.org", false},     {"file:///tmp/x", false},
      {"", false},
  };
  for (const Case& c : markdownCases) {
    launcher->launched.clear();
    runTask(openMarkdownLink(c.address));
    EXPECT_EQ(!launcher->launched.isEmpty(), c.opened) << c.address;
  }
}

TEST_F(LinkOpenersTest, AdCountdownEndsOnlyWhenTheAddressWasOpened) {
  int ended = 0;
  runTask(openAdClickUrl(std::nullopt, [&] { ++ended; }));
  EXPECT_EQ(ended, 0);
  launcher->openableSchemes.clear();  // the platform has no handler
  runTask(openAdClickUrl(QString("https://example.org"), [&] { ++ended; }));
  EXPECT_EQ(ended, 0);
  EXPECT_TRUE(launcher->launched.isEmpty());
  // Only the recorder's answer changed since the last call with this same address, so the single
  // callback is due to the launch.
  launcher->openableSchemes = {"https"};
  runTask(openAdClickUrl(QString("https://example.org"), [&] { ++ended; }));
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(launcher->modes.back(), LaunchMode::externalApplication);
}

TEST_F(LinkOpenersTest, SupportLinksUseTheirOwnKinds) {
  runTask(openSupportEmail("help@example.org"));
  ASSERT_EQ(launcher->launched.size(), 1);
  EXPECT_EQ(launcher->launched[0], "mailto:help@example.org");
  EXPECT_EQ(launcher->modes.back(), LaunchMode::platformDefault);
  runTask(openSupportWebsite("https://support.example.org"));
  runTask(openSupportWebsite("ftp://support.example.org"));
  runTask(openSupportEmail(""));
  // The mail and the website make two; the ftp address and the empty one added nothing, so the
  // last mode is still the website's.
  EXPECT_EQ(launcher->launched.size(), 2);
  EXPECT_EQ(launcher->modes.back(), LaunchMode::externalApplication);
}

}  // namespace
}  // namespace tenvora::test

/*
 * Checks the wording of file sizes and of the compression log built on them. The log tests install
 * a recording reporter and drive a fake clock, so sizes, percentage and elapsed time can be
 * compared as exact text. A normal result leaves one breadcrumb, and a file above the target adds
 * a message.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "core/calendar/format/CompressionLog.h"
#include "core/calendar/format/FileSize.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingCrashReporter.h"
#include "tests/support/CalendarScopes.h"

namespace tenvora {
namespace {

TEST(FormatFileSize, UnitBoundariesAndRounding) {
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0 B"},           {512, "512 B"},          {1023, "1023 B"},           {1024, "1.0 KB"},
      {1536, "1.5 KB"},     {1280, "1.3 KB"},        {1075, "1.0 KB"},           {1048575, "1024.0 KB"},
      {1048576, "1.00 MB"}, {2097152, "2.00 MB"},    {1572864, "1.50 MB"},       {1053818, "1.00 MB"}, {1053819, "1.01 MB"},
      {5347738, "5.10 MB"},
  };
  // The unit is chosen before rounding, so 1048575 bytes stay in KB as 1024.0. In MB the second
  // decimal turns between 1053818 and 1053819 bytes, because 1.005 * 1048576 is 1053818.88.
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatFileSize(bytes), QString::fromUtf8(text)) << bytes;
}

class CompressionLogTest : public ::testing::Test {
 protected:
  // The reporter is shared by the whole process, so TearDown clears it to keep later tests from
  // recording here.
  void SetUp() override { setCrashReporter(reporter); }
  void TearDown() override { setCrashReporter(nullptr); }
  std::shared_ptr<test::RecordingCrashReporter> reporter = std::make_shared<test::RecordingCrashReporter>();
  test::FakeClock clock{DateTime::utc(2026, 3, 1, 12, 0)};
};

TEST_F(CompressionLogTest, LogsSizesReductionAndTime) {
  const DateTime start = clock.nowUtc();
  clock.advance(std::chrono::milliseconds(340));
  const QByteArray bytes(512 * 1024, 'x');
  // The bytes come back unchanged. From 2 MB to 512 KB a quarter remains, hence 75.0%.
  EXPECT_EQ(logCompressionResult(bytes, 2 * 1024 * 1024, QStringLiteral("front.jpg"), start, clock), bytes);
  ASSERT_EQ(reporter->breadcrumbs.size(), 1u);
  EXPECT_EQ(reporter->breadcrumbs[0].message, "✅ Compressed front.jpg: 2.00 MB → 512.0 KB (75.0% reduction) in 340ms");
  EXPECT_TRUE(reporter->messages.empty());
}

TEST_F(CompressionLogTest, WarnsWhenStillAboveTwoMegabytes) {
  // One byte over the target is enough for the warning, although both sizes print as 2.00 MB: the
  // test is on bytes, not on the text.
  const QByteArray bytes(2 * 1024 * 1024 + 1, 'x');
  // The "%1" in the name must survive, since chained QString::arg calls could take it for a
  // placeholder.
  logCompressionResult(bytes, 3 * 1024 * 1024, QStringLiteral("%1 plan.png"), clock.nowUtc(), clock);
  ASSERT_EQ(reporter->breadcrumbs.size(), 1u);
  EXPECT_EQ(reporter->breadcrumbs[0].message, "✅ Compressed %1 plan.png: 3.00 MB → 2.00 MB (33.3% reduction) in 0ms");
  ASSERT_EQ(reporter->messages.size(), 1u);
  EXPECT_EQ(reporter->messages[0], "\u26A0\uFE0F Compressed file still exceeds target: 2.00 MB > 2.00 MB");
}

// With an original size of 0 there is nothing to divide by, and the reduction is given as 0.0%.
TEST_F(CompressionLogTest, AnEmptyOriginalReportsNoReduction) {
  logCompressionResult(QByteArray(), 0, QStringLiteral("empty.jpg"), clock.nowUtc(), clock);
  ASSERT_EQ(reporter->breadcrumbs.size(), 1u);
  EXPECT_EQ(reporter->breadcrumbs[0].message, "✅ Compressed empty.jpg: 0 B → 0 B (0.0% reduction) in 0ms");
}

}  // namespace
}  // namespace tenvora

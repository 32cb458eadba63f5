/*
 * Checks that a guided tour runs once per flag, and that the flag is stored as a boolean
 * preference. Each case wires in-memory preferences into the flags and hands those to a helper
 * that acts only after events have been drained, so drainEvents() separates "asked for" from
 * "done". Preferences outlive the page, which is how a second opening knows of the first.
 */
#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "core/platform/Preferences.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "tests/support/EventLoop.h"

namespace tenvora::test {
namespace {

TEST(ShowcaseFlagsTest, ATourRunsOnceAndItsFlagStays) {
  auto preferences = std::make_shared<InMemoryPreferences>();
  auto flags = std::make_shared<ShowcaseFlags>(preferences);
  EXPECT_TRUE(runTask(flags->shouldShowLeaseDetails()));

  int tours = 0;
  for (int opening = 0; opening < 2; ++opening) {
    QWidget page;
    runTourOnceAfterFirstFrame(&page, flags, ShowcaseFlags::kLeaseDetails, [&] { ++tours; });
    // The loop index doubles as the expected count: 0 on the first opening, and on the second 1,
    // left over from the first.
    EXPECT_EQ(tours, opening);  // not before the first frame
    drainEvents();
  }
  EXPECT_EQ(tours, 1);
  EXPECT_EQ(preferences->getBool("lease_details_showcase_displayed"), true);
  EXPECT_FALSE(runTask(flags->shouldShowLeaseDetails()));
  EXPECT_TRUE(runTask(flags->shouldShowLedger()));  // flags are per tour
}

TEST(ShowcaseFlagsTest, LeavingBeforeTheAnswerRunsNoTourAndStoresNothing) {
  auto preferences = std::make_shared<InMemoryPreferences>();
  auto flags = std::make_shared<ShowcaseFlags>(preferences);
  int tours = 0;
  {
    // The page dies at the end of this block, before any event is drained, so the pending start
    // finds no page.
    QWidget page;
    runTourOnceAfterFirstFrame(&page, flags, ShowcaseFlags::kCatalogue, [&] { ++tours; });
  }
  drainEvents();
  EXPECT_EQ(tours, 0);
  EXPECT_FALSE(preferences->contains("catalogue_showcase_displayed"));
}

TEST(ShowcaseFlagsTest, AFlagStoredAsAnythingButTrueStillShows) {
  auto preferences = std::make_shared<InMemoryPreferences>();
  ShowcaseFlags flags(preferences);
  (void)preferences->setValue("ledger_showcase_displayed", Json("true"));
  EXPECT_TRUE(runTask(flags.shouldShowLedger()));
  (void)preferences->setBool("ledger_showcase_displayed", false);
  // Neither the text "true" nor a stored false counts as shown; only the boolean true does.
  EXPECT_TRUE(runTask(flags.shouldShowLedger()));
  // The home shell marks its tour without showing one; the lease-creation flag is only marked.
  QWidget shell;
  runTourOnceAfterFirstFrame(&shell, std::make_shared<ShowcaseFlags>(preferences), ShowcaseFlags::kMainBottomNav, {});
  drainEvents();
  runTask(flags.markCreateLeaseShown());
  EXPECT_EQ(preferences->getBool("main_bottom_nav_showcase_displayed"), true);
  EXPECT_EQ(preferences->getBool("create_lease_showcase_displayed"), true);
}

}  // namespace
}  // namespace tenvora::test

/*
 * Drives a navigation service through a fake tab bar and checks which tab changes, catalogue calls
 * and reminder parameters come out. Parameters for the reminders tab go straight to a registered
 * page, or wait in the service until one registers. A request needs a live screen and a tab
 * controller to have an effect.
 */
#include <gtest/gtest.h>

#include <QObject>

#include <vector>

#include "core/ui/navigation/NavigationService.h"

namespace tenvora::test {
namespace {

// Stands in for the tab bar: a jump is recorded and becomes the current index, while a failing one
// returns before either happens.
class FakeTabs final : public BottomNavController {
 public:
  int index = 0;
  std::vector<int> jumps;
  bool failJumps = false;
  int currentIndex() const override { return index; }
  VoidResult jumpToTab(int to) override {
    if (failJumps) return Failure::server("jump failed");
    jumps.push_back(to);
    index = to;
    return {};
  }
};

class NavigationServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    service.setBottomNavController(&tabs);
    service.setCatalogueTarget({[this](bool on) { filterCalls.push_back(on); }, [this] { ++resets; }});
  }
  // The service is declared first and so destroyed last, after the tabs and lists its pointer and
  // callbacks refer to. The page callback is worse off: it captures a test's local list, which is
  // already gone here. Detaching all three keeps the service from holding them.
  void TearDown() override {
    service.setBottomNavController(nullptr);
    service.setCatalogueTarget({});
    service.unregisterReminderPage();
  }
  NavigationService service;  // a fresh one per test; the process has NavigationService::instance()
  FakeTabs tabs;
  QObject screen;
  QPointer<QObject> context{&screen};
  std::vector<bool> filterCalls;
  int resets = 0;
};

// Two results differ only in the month, so comparing them shows which request was kept.
NavigationParams monthly(int month) {
  NavigationParams p;
  p.initialViewType = ReminderViewType::monthly;
  p.initialSelectedMonth = DateTime::local(2025, month, 1);
  return p;
}

TEST_F(NavigationServiceTest, ParametersWaitForAReminderPageThatRegistersLater) {
  service.switchTab(context, NavigationService::kRemindersTab, monthly(3));
  service.switchTab(context, NavigationService::kRemindersTab, monthly(4));  // replaces the first
  // Two requests, one jump: the first made reminders the current tab, so the second only replaced
  // the parameters.
  EXPECT_EQ(tabs.jumps, std::vector<int>{NavigationService::kRemindersTab});
  ASSERT_TRUE(service.pendingReminderParams());

  std::vector<NavigationParams> delivered;
  // Registering hands over the waiting parameters at once and empties the slot, so they are
  // delivered a single time.
  service.registerReminderPage([&](const NavigationParams& p) { delivered.push_back(p); });
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0], monthly(4));
  EXPECT_FALSE(service.pendingReminderParams());

  // Shown already: applied at once, no tab change.
  NavigationParams overdue;
  overdue.initialViewType = ReminderViewType::overdue;
  service.switchTab(context, NavigationService::kRemindersTab, overdue);
  ASSERT_EQ(delivered.size(), 2u);
  EXPECT_EQ(delivered[1], overdue);
  EXPECT_EQ(tabs.jumps, std::vector<int>{NavigationService::kRemindersTab});

  // A page that went away takes nothing; the next request waits again.
  service.unregisterReminderPage();
  service.switchTab(context, NavigationService::kRemindersTab, monthly(5));
  EXPECT_EQ(delivered.size(), 2u);
  EXPECT_EQ(service.pendingReminderParams(), monthly(5));
}

TEST_F(NavigationServiceTest, CatalogueRequestFromAClosedScreenChangesNothing) {
  NavigationParams params;
  params.catalogue = CatalogueNavigation{true, true};
  QPointer<QObject> closed;
  {
    // Destroyed at the end of this block, which turns the QPointer to null, as when a screen
    // closes before its request is handled.
    QObject closing;
    closed = &closing;
  }
  service.switchTab(closed, NavigationService::kCatalogueTab, params);
  EXPECT_TRUE(filterCalls.empty());
  EXPECT_EQ(resets, 0);
  EXPECT_TRUE(tabs.jumps.empty());

  service.switchTab(context, NavigationService::kCatalogueTab, params);
  EXPECT_EQ(filterCalls, std::vector<bool>{true});
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(tabs.jumps, std::vector<int>{1});

  params.catalogue = CatalogueNavigation{false, false};
  service.switchTab(context, NavigationService::kCatalogueTab, params);
  // With both flags false neither callback runs again: the counts stay at 1 from the request
  // before.
  EXPECT_EQ(filterCalls.size(), 1u);
  EXPECT_EQ(resets, 1);
}

TEST_F(NavigationServiceTest, WithoutAShellNothingHappensAndParametersAreNotKept) {
  service.setBottomNavController(nullptr);
  service.switchTab(context, NavigationService::kRemindersTab, monthly(3));
  EXPECT_FALSE(service.pendingReminderParams());
  EXPECT_FALSE(service.goToTab(1));
}

TEST_F(NavigationServiceTest, GoToTabAllowsTheFirstFourPositionsOnly) {
  EXPECT_FALSE(service.goToTab(0));  // already there
  EXPECT_TRUE(service.goToTab(3));
  EXPECT_FALSE(service.goToTab(4));
  EXPECT_FALSE(service.goToTab(-1));
  tabs.failJumps = true;
  // Position 1 is in range and differs from the current 3, so the false comes from the failed jump
  // alone, which is not recorded either.
  EXPECT_FALSE(service.goToTab(1));
  EXPECT_EQ(tabs.jumps, std::vector<int>{3});
}

TEST(NavigationParamsText, NamesEachPresentEntry) {
  NavigationParams p;
  p.initialViewType = ReminderViewType::yearly;
  EXPECT_EQ(p.text(), "{initialViewType: ReminderViewType.yearly}");
  // Set second but printed first: the text has an order of its own, and entries that are not set,
  // such as the month, are left out.
  p.catalogue = CatalogueNavigation{true, false};
  EXPECT_EQ(p.text(),
            "{catalogue: {filterUnresolvedExpenses: true, resetView: false}, initialViewType: ReminderViewType.yearly}");
}

}  // namespace
}  // namespace tenvora::test

#pragma once
#include <QUrl>

#include <memory>
#include <vector>

#include "app/home/HomeShell.h"
#include "app/registry/ServiceRegistry.h"
#include "core/data/repository/DataRepository.h"
#include "core/ui/links/UrlLauncher.h"
#include "core/ui/navigation/NavigationService.h"
#include "features/reminders/presentation/page/ReminderPage.h"
#include "tests/features/payments/WidgetFixture.h"
#include "tests/support/AppHarness.h"

namespace tenvora::test {

// Records every address instead of opening it; answers with `handled`.
class RecordingUrlLauncher final : public UrlLauncher {
 public:
  QCoro::Task<bool> canLaunch(QUrl) override { co_return handled; }
  QCoro::Task<bool> launch(QUrl url, LaunchMode) override {
    launched.push_back(url);
    co_return handled;
  }
  std::vector<QUrl> launched;
  bool handled = true;
};

// A signed-in landlord with a small portfolio in the local store, the clock at 2026-01-15 09:00 local:
//   site "Sunrise" > building "Block A" > floor "First" > rooms "R1" (Abebe, due today) and "R2" (Sara, no
//   phone, due in 2 days), "R4" (Meron, a 3-month cycle cut by the end, due in 5 days); room "Solo" without
//   a parent (Kebede, due 14 days ago).
class ReminderApp : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void seed();
  ReminderPage* openRemindersTab();
  // The page of the live shell: the newest one.
  ReminderPage* page() const;
  static void click(QWidget* widget);
  void clickCard(ReminderPage* page, int row, DueCardAction action, int trailIndex = 0);
  int rowOf(ReminderPage* page, const std::string& tenantFirstName) const;
  std::vector<std::string> shownTenants(ReminderPage* page) const;

  std::unique_ptr<AppHarness> app;
  std::shared_ptr<RecordingUrlLauncher> launcher = std::make_shared<RecordingUrlLauncher>();
  std::string owner;
};

}  // namespace tenvora::test

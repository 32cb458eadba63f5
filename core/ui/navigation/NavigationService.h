#pragma once
#include "core/ui/navigation/PageRegistry.h"
#include <QPointer>

#include <functional>
#include <optional>

#include "core/foundation/Result.h"
#include "core/ui/navigation/NavigationParams.h"

namespace tenvora {

// The home shell's tab controller as the service sees it.
class BottomNavController {
 public:
  virtual ~BottomNavController() = default;
  virtual int currentIndex() const = 0;
  virtual VoidResult jumpToTab(int index) = 0;
};

// What the catalogue offers the service; set by the catalogue feature.
struct CatalogueNavigationTarget {
  std::function<void(bool on)> toggleUnresolvedExpenseFilter;
  std::function<void()> resetToHome;
};

// Lets screens outside a tab switch the home shell's tab and tell the target page what to show.
// Parameters for a reminders page that is not built yet wait until it registers.
class NavigationService {
 public:
  static constexpr int kCatalogueTab = 1;
  // Page positions of the home shell (the narrow bar's add slot sits at 2).
  static constexpr int kRemindersTab = static_cast<int>(HomeTab::reminders);
  static constexpr int kLastSwitchableTab = 3;

  using ReminderPageHandler = std::function<void(const NavigationParams&)>;

  static NavigationService& instance();

  // The home shell sets its controller when it starts and clears it (null) when it ends.
  void setBottomNavController(BottomNavController* controller) { controller_ = controller; }
  BottomNavController* bottomNavController() const { return controller_; }
  void setCatalogueTarget(CatalogueNavigationTarget target) { catalogue_ = std::move(target); }

  // `context` is the calling screen; a screen closed meanwhile (null) switches nothing for tab 1.
  void switchTab(const QPointer<QObject>& context, int index, const NavigationParams& params = {});
  // The plain switch: true when it was made.
  bool goToTab(int index);

  // `owner` tells registrations apart: a page that goes after a newer one registered leaves the newer one.
  void registerReminderPage(ReminderPageHandler handler, const void* owner = nullptr);
  void unregisterReminderPage(const void* owner = nullptr) {
    if (owner && owner != reminderOwner_) return;
    reminderPage_ = nullptr;
    reminderOwner_ = nullptr;
  }
  const std::optional<NavigationParams>& pendingReminderParams() const { return pending_; }
  const void* reminderPageOwner() const { return reminderOwner_; }

 private:
  BottomNavController* controller_ = nullptr;
  CatalogueNavigationTarget catalogue_;
  ReminderPageHandler reminderPage_;
  const void* reminderOwner_ = nullptr;
  std::optional<NavigationParams> pending_;
};

}  // namespace tenvora

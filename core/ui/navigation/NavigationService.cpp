/*
 * Switches the shell's tab through the registered controller, after handing the target page its
 * parameters. Reminder parameters go straight to the page's handler if one is registered, or wait
 * in pending_ until registration delivers them.
 */
#include "core/ui/navigation/NavigationService.h"

#include "core/foundation/AppLog.h"

namespace tenvora {

NavigationService& NavigationService::instance() {
  static NavigationService service;
  return service;
}

void NavigationService::switchTab(const QPointer<QObject>& context, int index, const NavigationParams& params) {
  if (!controller_) {
    consoleLine("NavigationService: bottomNavController is null.");
    return;
  }
  if (index == kCatalogueTab && params.catalogue) {
    if (!context) return;
    if (params.catalogue->filterUnresolvedExpenses && catalogue_.toggleUnresolvedExpenseFilter)
      catalogue_.toggleUnresolvedExpenseFilter(true);
    if (params.catalogue->resetView && catalogue_.resetToHome) catalogue_.resetToHome();
  }
  // Runs before the current-tab check below, so a reminders page that is already showing still
  // receives new parameters.
  if (index == kRemindersTab) {
    if (reminderPage_) {
      reminderPage_(params);
      pending_.reset();
    } else {
      // Only the latest request is kept; a second switch before the page registers replaces the
      // first.
      pending_ = params;
    }
  }
  if (controller_->currentIndex() == index) return;
  if (VoidResult jumped = controller_->jumpToTab(index); !jumped)
    consoleLine("Error switching tab: " + jumped.failure().message);
}

bool NavigationService::goToTab(int index) {
  if (!controller_ || index < 0 || index > kLastSwitchableTab) return false;
  // Already being on the tab counts as no switch, so the caller gets false.
  if (controller_->currentIndex() == index) return false;
  if (VoidResult jumped = controller_->jumpToTab(index); !jumped) {
    consoleLine("Error switching tab: " + jumped.failure().message);
    return false;
  }
  return true;
}

void NavigationService::registerReminderPage(ReminderPageHandler handler, const void* owner) {
  reminderPage_ = std::move(handler);
  reminderOwner_ = owner;
  if (pending_ && reminderPage_) {
    // Emptied before the handler is called, so a registration made from inside it cannot deliver
    // the same parameters twice.
    const NavigationParams params = *std::exchange(pending_, std::nullopt);
    reminderPage_(params);
    consoleLine("Delivered pending params to ReminderPage: " + params.text());
  }
}

}  // namespace tenvora

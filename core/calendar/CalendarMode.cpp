/*
 * Keeps a calendar switch per thread and publishes its changes, but just those made on the
 * application's thread.
 */
#include "core/calendar/CalendarMode.h"

#include <QThread>

namespace tenvora {
namespace {
thread_local bool calendarFlag = false;

bool onUiThread() {
  const auto* app = QCoreApplication::instance();
  // Without an application object no thread counts as the UI thread, so the switch changes
  // silently.
  return app && QThread::currentThread() == app->thread();
}

Broadcast<bool>& calendarChanged() {
  static Broadcast<bool> broadcast;
  return broadcast;
}
}  // namespace

bool ethiopianCalendarEnabled() { return calendarFlag; }

void setEthiopianCalendarEnabled(bool enabled) {
  if (calendarFlag == enabled) return;
  calendarFlag = enabled;
  if (onUiThread()) calendarChanged().publish(enabled);
}

Subscription onCalendarModeChanged(std::function<void()> listener) {
  return calendarChanged().subscribe([listener = std::move(listener)](const bool&) { listener(); });
}

}  // namespace tenvora

/*
 * Remembers in the preferences which tours were shown, and runs a tour whose flag is not set. The
 * check is put off to the event loop, then asks the flag, starts the tour and stores the flag, in
 * that order.
 */
#include "core/ui/tour/ShowcaseFlags.h"

#include "core/foundation/AppLog.h"
#include "core/platform/Preferences.h"

namespace tenvora {

ShowcaseFlags::ShowcaseFlags(std::shared_ptr<Preferences> preferences) : preferences_(std::move(preferences)) {}

QCoro::Task<bool> ShowcaseFlags::shouldShow(std::string key) const {
  // Without preferences, or with no readable value, the tour counts as not yet shown.
  co_return !(preferences_ && preferences_->getBool(key).value_or(false));
}

QCoro::Task<> ShowcaseFlags::markShown(std::string key) {
  if (!preferences_) co_return;
  if (VoidResult stored = preferences_->setBool(key, true); !stored)
    appLog("Tour flag " + key + " could not be stored: " + stored.failure().message, LogLevel::warning);
  co_return;
}

}  // namespace tenvora

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tenvora {
namespace {

// The parameters are taken by value because the coroutine can outlive its caller, and references
// would then dangle.
QCoro::Task<> runTour(QPointer<QWidget> screen, std::shared_ptr<ShowcaseFlags> flags, std::string key,
                      std::function<void()> startTour) {
  const bool due = co_await flags->shouldShow(key);
  // The screen is tested after the await, as it may have been destroyed in the meantime.
  if (!due || !screen) co_return;
  if (startTour) startTour();
  co_await flags->markShown(key);
}

}  // namespace

void runTourOnceAfterFirstFrame(QWidget* screen, std::shared_ptr<ShowcaseFlags> flags, std::string key,
                                std::function<void()> startTour) {
  if (!screen || !flags) return;
  QPointer<QWidget> guard(screen);
  // With the screen as context object, Qt drops the call if the screen is destroyed before the
  // timer fires.
  QTimer::singleShot(0, screen, [guard, flags, key = std::move(key), startTour = std::move(startTour)] {
    runTour(guard, flags, key, startTour);
  });
}

}  // namespace tenvora

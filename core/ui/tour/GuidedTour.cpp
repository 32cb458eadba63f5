/*
 * Finds the tour overlay for a view and starts a tour on it, logging the reason when it can't. The
 * running check comes before start(), so that a false from start() can be reported as having no
 * target shown.
 */
#include "core/ui/tour/GuidedTour.h"

#include <QWidget>

#include "core/foundation/AppLog.h"
#include "core/ui/tour/TourHost.h"

namespace tenvora {

TourHost* tourHostOf(QWidget* context) {
  // Looks at the direct children of the context and then of each ancestor, so the nearest host
  // wins.
  for (QWidget* w = context; w; w = w->parentWidget())
    if (auto* host = w->findChild<TourHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
  return nullptr;
}

bool startTour(QWidget* context, const QStringList& keys) {
  TourHost* host = tourHostOf(context);
  if (!host) {
    appLog("Guided tour not started: no tour host above the view.", LogLevel::warning);
    return false;
  }
  if (host->running()) {
    appLog("Guided tour not started: another tour is running.", LogLevel::info);
    return false;
  }
  if (!host->start(context, keys)) {
    appLog("Guided tour not started: none of its targets is shown.", LogLevel::info);
    return false;
  }
  return true;
}

}  // namespace tenvora

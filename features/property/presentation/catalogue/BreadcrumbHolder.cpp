/*
 * Keeps the current trail and publishes each replacement, with the route taken from the last
 * crumb.
 */
#include "features/property/presentation/catalogue/BreadcrumbHolder.h"

#include "core/foundation/AppLog.h"

namespace tenvora {

BreadcrumbState BreadcrumbState::home() {
  return {{Breadcrumb{QStringLiteral("Home"), QStringLiteral("/home"), {}}}, QStringLiteral("/home")};
}

void BreadcrumbHolder::resetToHome() {
  emit(BreadcrumbState::home());
  appLog("Breadcrumb reset to home state", LogLevel::debug);
}

void BreadcrumbHolder::setBreadcrumbTrail(std::vector<Breadcrumb> items) {
  if (items.empty()) {
    emit(BreadcrumbState::home());
    return;
  }
  // Copied before the move below empties the list.
  const QString route = items.back().routePath;
  emit({std::move(items), route});
}

void BreadcrumbHolder::truncateTrail(int index) {
  if (index < 0 || index >= int(state_.trail.size())) return;
  // The end of the range is exclusive, hence the + 1: index 1 of four crumbs keeps crumbs 0 and 1.
  std::vector<Breadcrumb> kept(state_.trail.begin(), state_.trail.begin() + index + 1);
  const QString route = kept.back().routePath;
  emit({std::move(kept), route});
}

void BreadcrumbHolder::emit(BreadcrumbState next) {
  // Stored before publishing, so a listener that calls state() already sees the new trail.
  state_ = std::move(next);
  states_.publish(state_);
}

}  // namespace tenvora

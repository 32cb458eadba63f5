#pragma once
#include <QString>

#include <functional>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/ui/appbar/BreadcrumbChip.h"

namespace tenvora {

// The catalogue's trail: the root crumb first, then one crumb per opened node. currentRoute is always the
// route of the last crumb.
struct BreadcrumbState {
  std::vector<Breadcrumb> trail;
  QString currentRoute;

  static BreadcrumbState home();
};

// The application-wide trail of the catalogue. Unlike other holders it delivers every state it emits, equal
// ones included: a reset to home while already at home still reaches the page and the bar.
class BreadcrumbHolder {
 public:
  BreadcrumbHolder() : state_(BreadcrumbState::home()) {}
  BreadcrumbHolder(const BreadcrumbHolder&) = delete;
  BreadcrumbHolder& operator=(const BreadcrumbHolder&) = delete;

  const BreadcrumbState& state() const { return state_; }
  [[nodiscard]] Subscription listen(std::function<void(const BreadcrumbState&)> listener) {
    return states_.subscribe(std::move(listener));
  }

  void resetToHome();
  // An empty list resets to home.
  void setBreadcrumbTrail(std::vector<Breadcrumb> items);
  // Keeps crumbs 0..index; an index outside the trail changes nothing.
  void truncateTrail(int index);

 private:
  void emit(BreadcrumbState next);

  BreadcrumbState state_;
  Broadcast<BreadcrumbState> states_;
};

}  // namespace tenvora

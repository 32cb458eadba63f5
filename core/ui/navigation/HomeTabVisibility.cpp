/*
 * Holds the shell's tab index and covered flag, and shows or hides each gate's child to match. A
 * changed value is published, the gate's subscription calls refresh, and refresh compares the new
 * visibility with lastVisible_ to detect the moment of becoming visible.
 */
#include "core/ui/navigation/HomeTabVisibility.h"

#include <QPointer>
#include <QTimer>

#include "core/ui/navigation/AppRouteObserver.h"

namespace tenvora {

HomeTabVisibility& HomeTabVisibility::instance() {
  static HomeTabVisibility visibility;
  return visibility;
}

void HomeTabVisibility::setIndex(int index) {
  if (index == index_) return;
  index_ = index;
  changes_.publish(true);
}

void HomeTabVisibility::setCovered(bool covered) {
  if (covered == covered_) return;
  covered_ = covered;
  changes_.publish(true);
}

Subscription HomeTabVisibility::onChange(std::function<void()> listener) {
  return changes_.subscribe([listener = std::move(listener)](const bool&) { listener(); });
}

TabVisibilityGate::TabVisibilityGate(int tabIndex, QWidget* child, std::function<void()> onVisible, QWidget* parent)
    : QWidget(parent), tabIndex_(tabIndex), child_(child), onVisible_(std::move(onVisible)) {
  child_->setParent(this);
  // Starting from the current state means that a gate built on a visible tab does not run
  // onVisible for it.
  lastVisible_ = HomeTabVisibility::instance().isVisible(tabIndex_);
  child_->setVisible(lastVisible_);
  QPointer<TabVisibilityGate> self(this);
  changes_ = HomeTabVisibility::instance().onChange([self] {
    if (self) self->refresh();
  });
}

bool TabVisibilityGate::computeVisible() const {
  const auto& v = HomeTabVisibility::instance();
  if (v.index() != tabIndex_) return false;
  if (!v.covered()) return true;
  // While the shell is covered, a gate inside the topmost page still shows; a gate outside any
  // route page gets null here and stays hidden.
  return appRouteObserver().isTopmost(routeOf(this));
}

void TabVisibilityGate::refresh() {
  const bool visible = computeVisible();
  if (visible && !lastVisible_ && onVisible_) {
    QPointer<TabVisibilityGate> self(this);
    // A zero timer runs from the event loop, after the child is shown below; the gate may be gone
    // by then, hence the guarded pointer.
    QTimer::singleShot(0, this, [self] {
      if (self && self->onVisible_) self->onVisible_();
    });
  }
  lastVisible_ = visible;
  child_->setVisible(visible);
  if (visible) child_->setGeometry(rect());
}

void TabVisibilityGate::resizeEvent(QResizeEvent*) { child_->setGeometry(rect()); }

}  // namespace tenvora

#pragma once
#include <QWidget>

#include <functional>

#include "core/foundation/Broadcast.h"

namespace tenvora {

// The home shell's current page position and whether a pushed route covers the shell. Every real
// change publishes true on changes() (delivered asynchronously; the value carries nothing).
class HomeTabVisibility {
 public:
  static HomeTabVisibility& instance();

  int index() const { return index_; }
  bool covered() const { return covered_; }
  void setIndex(int index);
  void setCovered(bool covered);
  // Tab t is visible when it is the current one and nothing covers the shell.
  bool isVisible(int tab) const { return index_ == tab && !covered_; }
  [[nodiscard]] Subscription onChange(std::function<void()> listener);

  // Tests: back to the start (index 0, uncovered).
  void resetForTest() { index_ = 0; covered_ = false; }

 private:
  int index_ = 0;
  bool covered_ = false;
  Broadcast<bool> changes_;
};

// Shows its child only while its tab is visible (a gate whose own route is the topmost one ignores
// the covered flag), and runs onVisible, after the frame, each time the tab becomes visible.
class TabVisibilityGate : public QWidget {
 public:
  TabVisibilityGate(int tabIndex, QWidget* child, std::function<void()> onVisible, QWidget* parent = nullptr);

  bool childShown() const { return lastVisible_; }
  // Recomputes visibility now (also run on every change notice).
  void refresh();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  bool computeVisible() const;

  int tabIndex_;
  QWidget* child_;
  std::function<void()> onVisible_;
  bool lastVisible_ = false;
  Subscription changes_;
};

}  // namespace tenvora

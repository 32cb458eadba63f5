#pragma once
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/ui/appbar/BreadcrumbChip.h"

class QHBoxLayout;
class QScrollArea;
class QVariantAnimation;

namespace tenvora {

class BreadcrumbHolder;
class CatalogueFilterHolder;

// The trail as a row of chips; every crumb but the last calls onTap with its index. Scrolls to the newest
// crumb when the trail's length changes.
class BreadcrumbBar : public QWidget {
  Q_OBJECT
 public:
  BreadcrumbBar(std::shared_ptr<BreadcrumbHolder> holder, std::function<void(int)> onTap, QWidget* parent = nullptr);
  const std::vector<BreadcrumbChip*>& chips() const { return chips_; }
  // Taps crumb i as a user would (tests and the keyboard).
  void tap(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuild(const std::vector<Breadcrumb>& trail);

  std::shared_ptr<BreadcrumbHolder> holder_;
  std::function<void(int)> onTap_;
  QScrollArea* scroll_ = nullptr;
  QWidget* row_ = nullptr;
  QHBoxLayout* rowLayout_ = nullptr;
  std::vector<BreadcrumbChip*> chips_;
  std::vector<Breadcrumb> shown_;
  Subscription subscription_;
};

// The bar, 38 high, folded to 0 while a search or the unresolved-expenses mode is on (300 ms).
class CollapsibleBreadcrumbBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kShownHeight = 38;
  CollapsibleBreadcrumbBar(std::shared_ptr<BreadcrumbHolder> holder, std::shared_ptr<CatalogueFilterHolder> filters,
                           std::function<void(int)> onTap, QWidget* parent = nullptr);
  BreadcrumbBar* bar() const { return bar_; }
  int targetHeight() const { return target_; }

 private:
  void follow(bool hidden);

  BreadcrumbBar* bar_ = nullptr;
  QVariantAnimation* height_ = nullptr;
  int target_ = kShownHeight;
  Subscription filterSubscription_;
};

}  // namespace tenvora

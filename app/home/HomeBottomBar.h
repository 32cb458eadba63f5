#pragma once
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "app/home/HomeTabs.h"

namespace tenvora {

// The floating bar of the narrow layout: the tabs' icons, the selected one in the primary colour.
// With the add slot it has five items, the middle one empty under the add button.
class HomeBottomBar : public QWidget {
 public:
  static constexpr int kHeight = 64;
  static constexpr int kMinWidth = 280;

  explicit HomeBottomBar(std::function<void(int item)> onSelect, QWidget* parent = nullptr);

  void setConfiguration(BarConfiguration configuration);
  const BarConfiguration& configuration() const { return config_; }
  QRect itemRect(int item) const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  std::function<void(int)> onSelect_;
  BarConfiguration config_;
  QVariantAnimation selection_;  // 0 → 1 as the highlight moves to the new item
  int previousSelected_ = 0;
};

}  // namespace tenvora

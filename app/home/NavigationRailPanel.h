#pragma once
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>

namespace tenvora {

// The side rail of the wide layout: 56 wide, with the app's icon and name and the four tabs. It widens to
// 140 over the page once the pointer has rested on it for a moment (a pointer only crossing it leaves it
// alone). Titles show at once on hover and hide 150 ms after it ends. Tab reaches the rail as one stop:
// the arrows move between its items, Space or Return selects the item with the focus ring.
class NavigationRailPanel : public QWidget {
 public:
  static constexpr int kCollapsed = 56;
  static constexpr int kExpanded = 140;
  static constexpr int kItemHeight = 48;
  static constexpr std::chrono::milliseconds kResize{200};
  static constexpr std::chrono::milliseconds kTitleHideDelay{150};
  static constexpr std::chrono::milliseconds kHoverRest{350};

  NavigationRailPanel(std::function<void(int item)> onSelect, std::function<void(bool)> onHover = {},
                      QWidget* parent = nullptr);

  void setSelectedIndex(int index);
  int selectedIndex() const { return selected_; }
  bool hovered() const { return hovered_; }
  bool titlesShown() const { return titlesShown_; }
  QRect itemRect(int item) const;
  int focusedItem() const { return focusItem_; }
  // The pointer entered or left (also called by the hover events); the hide timer's handler.
  void setHovered(bool hovered);
  void onTitleHideTimer();
  QTimer& titleHideTimer() { return hideTitles_; }
  // Started when the pointer enters; its end counts as hovering.
  QTimer& hoverRestTimer() { return hoverRest_; }

  QSize sizeHint() const override { return {int(currentWidth_), 400}; }

 protected:
  void enterEvent(QEnterEvent*) override {
    if (!waitForMove_) hoverRest_.start();
  }
  // A page pushed over the shell takes the rail's hover: it folds away at once, and after the page is
  // gone only a new movement on it widens it again (not a pointer that rested there all along).
  void hideEvent(QHideEvent*) override;
  void leaveEvent(QEvent*) override {
    hoverRest_.stop();
    setHovered(false);
  }
  void mouseMoveEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;
  void focusInEvent(QFocusEvent*) override;
  void focusOutEvent(QFocusEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  int itemsTop() const;

  std::function<void(int)> onSelect_;
  std::function<void(bool)> onHover_;
  int selected_ = 0;
  int hoverItem_ = -1;
  int focusItem_ = 0;
  bool hovered_ = false;
  bool waitForMove_ = false;
  bool titlesShown_ = false;
  qreal currentWidth_ = kCollapsed;
  QVariantAnimation resize_;
  QVariantAnimation titleFade_;
  QTimer hideTitles_;
  QTimer hoverRest_;
};

}  // namespace tenvora

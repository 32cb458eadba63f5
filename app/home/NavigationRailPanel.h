#pragma once
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>

namespace tenvora {

// The side rail of the wide layout: 56 wide, 140 while the pointer is over it, with the app's
// icon and name and the four tabs. Titles show at once on hover and hide 150 ms after it ends.
class NavigationRailPanel : public QWidget {
 public:
  static constexpr int kCollapsed = 56;
  static constexpr int kExpanded = 140;
  static constexpr int kItemHeight = 48;
  static constexpr std::chrono::milliseconds kResize{200};
  static constexpr std::chrono::milliseconds kTitleHideDelay{150};

  NavigationRailPanel(std::function<void(int item)> onSelect, std::function<void(bool)> onHover = {},
                      QWidget* parent = nullptr);

  void setSelectedIndex(int index);
  int selectedIndex() const { return selected_; }
  bool hovered() const { return hovered_; }
  bool titlesShown() const { return titlesShown_; }
  QRect itemRect(int item) const;
  // The pointer entered or left (also called by the hover events); the hide timer's handler.
  void setHovered(bool hovered);
  void onTitleHideTimer();
  QTimer& titleHideTimer() { return hideTitles_; }

  QSize sizeHint() const override { return {int(currentWidth_), 400}; }

 protected:
  void enterEvent(QEnterEvent*) override { setHovered(true); }
  void leaveEvent(QEvent*) override { setHovered(false); }
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void paintEvent(QPaintEvent*) override;

 private:
  int itemsTop() const;

  std::function<void(int)> onSelect_;
  std::function<void(bool)> onHover_;
  int selected_ = 0;
  int hoverItem_ = -1;
  bool hovered_ = false;
  bool titlesShown_ = false;
  qreal currentWidth_ = kCollapsed;
  QVariantAnimation resize_;
  QVariantAnimation titleFade_;
  QTimer hideTitles_;
};

}  // namespace tenvora

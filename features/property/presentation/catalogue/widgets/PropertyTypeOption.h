#pragma once
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// One selectable node type of the property form. The form owns the choice: a tap only calls onTap, and
// `selected` changes when the form sets it. Hovering draws the active colours without the check.
class PropertyTypeOption : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    UiIcon icon{};
    QString typeKey{};  // "site", "building", "floor" or "room"
    QString label{};    // translated type name
    bool selected = false;
    std::function<void()> onTap{};
  };
  explicit PropertyTypeOption(Options options, QWidget* parent = nullptr);

  void setSelected(bool selected);
  bool isSelected() const { return o_.selected; }
  bool isHovered() const { return hovered_; }
  bool isActive() const { return o_.selected || hovered_; }
  // The colours of the current look (tests and renders).
  QColor iconColor() const;
  QColor labelColor() const;
  QColor borderColor() const;
  QColor circleColor() const;
  // 0..1: how far the check has grown in (animated over 100 ms).
  double checkProgress() const { return checkProgress_; }
  QVariantAnimation* checkAnimation() { return check_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  QColor typeColor() const;

  Options o_;
  bool hovered_ = false;
  bool pressed_ = false;
  double checkProgress_ = 0;
  QVariantAnimation* check_ = nullptr;
};

}  // namespace tenvora

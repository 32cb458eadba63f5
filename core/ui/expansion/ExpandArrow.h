#pragma once
#include <QVariantAnimation>
#include <QWidget>

namespace tenvora {

// The turning arrow of a collapsible header: a circle tinted while open, the glyph turned by half
// a turn in 300 ms.
class ExpandArrow : public QWidget {
  Q_OBJECT
 public:
  explicit ExpandArrow(bool open, QWidget* parent = nullptr);
  void setOpen(bool open);
  QSize sizeHint() const override { return {40, 40}; }

 Q_SIGNALS:
  void tapped();

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool open_;
  QVariantAnimation* turn_;
};

}  // namespace tenvora

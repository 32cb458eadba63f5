#pragma once
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QScrollBar;

namespace tenvora {

// A small round button that pops in and scrolls its list back to the top.
class ScrollToTopButton : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kAnimationMs = 500;
  explicit ScrollToTopButton(QScrollBar* listScrollBar, QWidget* parent = nullptr);
  void press();
  qreal popScale() const { return pop_->currentValue().toReal(); }
  QVariantAnimation* popAnimation() const { return pop_; }
  // Owned by the scroll bar (when there is one), so it outlives the button.
  QVariantAnimation* scrollAnimation() const { return scroll_; }
  QSize sizeHint() const override { return {56, 56}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  QPointer<QScrollBar> scrollBar_;
  QVariantAnimation* pop_;
  QPointer<QVariantAnimation> scroll_;
};

}  // namespace tenvora

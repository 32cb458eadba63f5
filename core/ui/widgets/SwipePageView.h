#pragma once
#include <QEasingCurve>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

class QVariantAnimation;

namespace tenvora {

// Pages side by side, one shown at a time: code moves it with animateTo, a user drags it sideways and
// it settles on the nearest page. The position is fractional while it moves.
class SwipePageView : public QWidget {
  Q_OBJECT
 public:
  explicit SwipePageView(QWidget* parent = nullptr);

  // Slots are fixed in number; a slot's widget may be replaced (the view owns it).
  void setPageCount(int count);
  int pageCount() const { return int(pages_.size()); }
  void setPage(int index, QWidget* page);
  QWidget* pageAt(int index) const;

  double position() const { return position_; }
  int currentPage() const;  // rounded
  void jumpTo(int index);
  void animateTo(int index, std::chrono::milliseconds duration, const QEasingCurve& curve);
  QVariantAnimation* motion() const { return move_; }

  // Called on every change of the position, animations and drags alike.
  std::function<void(double position)> onPositionChanged;

  // A horizontal drag of dx pixels, as the mouse gives it (tests); positive dx shows earlier pages.
  void dragBy(double dx);
  void endDrag();

 protected:
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void setPosition(double position);
  void place();

  std::vector<QWidget*> pages_;
  double position_ = 0;
  QVariantAnimation* move_ = nullptr;
  QPointF pressAt_;
  double pressPosition_ = 0;
  bool tracking_ = false;
  bool dragging_ = false;
};

}  // namespace tenvora

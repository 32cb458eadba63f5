#pragma once
#include <QEasingCurve>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

class QVariantAnimation;

namespace tenvora {

// A horizontal page view of the catalogue's levels, one page per crumb. Code moves it with animateTo;
// a user swipes it back to outer levels (when scrolling is on) or flings it at the root.
class LevelPager : public QWidget {
  Q_OBJECT
 public:
  explicit LevelPager(QWidget* parent = nullptr);

  // Replaces the pages (the pager owns them); keeps the current page when it still exists.
  void setPages(std::vector<QWidget*> pages);
  const std::vector<QWidget*>& pages() const { return pages_; }
  int page() const;  // rounded
  double position() const { return position_; }
  void jumpTo(int page);
  // Animates to the page and calls done when the move has finished.
  void animateTo(int page, std::chrono::milliseconds duration, const QEasingCurve& curve, std::function<void()> done);
  bool isAnimating() const;
  // False at the root: a drag does not move the pages, a fling is reported instead.
  void setScrollable(bool on) { scrollable_ = on; }

  std::function<void(int)> onPageChanged;      // a swipe settled on a page
  std::function<void(double vx, double vy)> onFling;  // a drag ended while not scrollable

  // A drag of dx pixels over ms milliseconds, as the mouse would give it (tests).
  void simulateDrag(double dx, double dy, double ms);

 protected:
  void resizeEvent(QResizeEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseMoveEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void place();
  void endDrag(double dx, double dy, double ms);

  std::vector<QWidget*> pages_;
  double position_ = 0;
  bool scrollable_ = false;
  QVariantAnimation* move_ = nullptr;
  std::function<void()> pendingDone_;  // the running move's caller
  QPointF pressAt_;
  qint64 pressTime_ = 0;
  double pressPosition_ = 0;
  bool dragging_ = false;
};

}  // namespace tenvora

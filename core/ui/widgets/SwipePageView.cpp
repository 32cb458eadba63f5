/*
 * Keeps page widgets in a row and shows the part of the row that a fractional position selects.
 * Animations, jumps and drags all go through setPosition, which lays the pages out and then tells
 * the listener. Mouse input arrives by two ways, the view's own handlers and an event filter on
 * the pages, and both share the same press and drag state. Ending a drag starts an animation to
 * the nearest page.
 */
#include "core/ui/widgets/SwipePageView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tenvora {
namespace {
constexpr int kSettleMs = 300;
constexpr double kDragStart = 12;  // pixels before a press becomes a drag
}  // namespace

SwipePageView::SwipePageView(QWidget* parent) : QWidget(parent) {
  move_ = new QVariantAnimation(this);
  connect(move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setPosition(v.toDouble()); });
}

void SwipePageView::setPageCount(int count) {
  // Widgets of dropped slots are deleted before the vector shrinks; empty slots hold null, which
  // delete accepts.
  for (int i = count; i < pageCount(); ++i) delete pages_[size_t(i)];
  pages_.resize(size_t(std::max(0, count)), nullptr);
  place();
}

// The view takes ownership even when it refuses the index, so the page is deleted rather than
// leaked.
void SwipePageView::setPage(int index, QWidget* page) {
  if (index < 0 || index >= pageCount()) {
    delete page;
    return;
  }
  QWidget*& slot = pages_[size_t(index)];
  // Setting the same widget again must stop here, or the delete below would destroy it.
  if (slot == page) return;
  delete slot;
  slot = page;
  if (page) {
    page->setParent(this);
    // Drags that start on a page's content still move the pages.
    page->installEventFilter(this);
    page->show();
  }
  place();
}

QWidget* SwipePageView::pageAt(int index) const {
  return index < 0 || index >= pageCount() ? nullptr : pages_[size_t(index)];
}

int SwipePageView::currentPage() const { return int(std::lround(position_)); }

void SwipePageView::jumpTo(int index) {
  move_->stop();
  setPosition(std::clamp<double>(index, 0, std::max(0, pageCount() - 1)));
}

void SwipePageView::animateTo(int index, std::chrono::milliseconds duration, const QEasingCurve& curve) {
  const double target = std::clamp<double>(index, 0, std::max(0, pageCount() - 1));
  // A running animation would keep overwriting the position, so it is stopped even when the move
  // is immediate.
  move_->stop();
  if (duration.count() <= 0 || target == position_) {
    setPosition(target);
    return;
  }
  move_->setStartValue(position_);
  move_->setEndValue(target);
  move_->setDuration(int(duration.count()));
  move_->setEasingCurve(curve);
  move_->start();
}

void SwipePageView::setPosition(double position) {
  // An unchanged position causes neither a layout nor a callback.
  if (position == position_) return;
  position_ = position;
  place();
  if (onPositionChanged) onPositionChanged(position_);
}

void SwipePageView::place() {
  const int w = width();
  for (int i = 0; i < pageCount(); ++i) {
    QWidget* page = pages_[size_t(i)];
    if (!page) continue;
    // At position 1.25 and width 400, page 1 stands at -100 and page 2 at 300; page 0 is 1.25 away
    // and hidden. At rest on page 1 both neighbours are exactly 1 away, so they are hidden too.
    const double offset = (i - position_) * w;
    page->setGeometry(int(std::lround(offset)), 0, w, height());
    // Pages out of sight stay alive but are not shown, so they take no input and no paint.
    page->setVisible(std::abs(i - position_) < 1.0);
  }
}

void SwipePageView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  place();
}

void SwipePageView::dragBy(double dx) {
  if (width() <= 0) return;
  move_->stop();
  // Relative to the current position: 100 pixels right at width 400 moves 1.0 to 0.75.
  setPosition(std::clamp(position_ - dx / width(), 0.0, double(std::max(0, pageCount() - 1))));
}

void SwipePageView::endDrag() {
  animateTo(int(std::lround(position_)), std::chrono::milliseconds(kSettleMs), QEasingCurve(QEasingCurve::OutCubic));
}

void SwipePageView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  pressAt_ = e->globalPosition();
  // Moves are measured from this position and the whole distance since the press, so rounding does
  // not add up from one move to the next.
  pressPosition_ = position_;
  tracking_ = true;
  dragging_ = false;
}

void SwipePageView::mouseMoveEvent(QMouseEvent* e) {
  if (!tracking_) return;
  const QPointF delta = e->globalPosition() - pressAt_;
  if (!dragging_ && std::abs(delta.x()) > kDragStart && std::abs(delta.x()) > std::abs(delta.y())) dragging_ = true;
  if (!dragging_ || width() <= 0) return;
  move_->stop();
  setPosition(std::clamp(pressPosition_ - delta.x() / width(), 0.0, double(std::max(0, pageCount() - 1))));
}

void SwipePageView::mouseReleaseEvent(QMouseEvent*) {
  const bool wasDragging = dragging_;
  tracking_ = dragging_ = false;
  if (wasDragging) endDrag();
}

bool SwipePageView::eventFilter(QObject* watched, QEvent* event) {
  // Presses on a page's content are watched, not taken: the content keeps its taps.
  if (!qobject_cast<QWidget*>(watched)) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* m = static_cast<QMouseEvent*>(event);
      if (m->button() == Qt::LeftButton) {
        pressAt_ = m->globalPosition();
        pressPosition_ = position_;
        tracking_ = true;
        dragging_ = false;
      }
      return false;
    }
    case QEvent::MouseMove: {
      if (!tracking_) return false;
      auto* m = static_cast<QMouseEvent*>(event);
      const QPointF delta = m->globalPosition() - pressAt_;
      // Stricter than the view's own handler: 20 pixels across and 12 down starts a drag there but
      // not here, which leaves slanted moves to the content.
      if (!dragging_ && std::abs(delta.x()) > kDragStart && std::abs(delta.x()) > 2 * std::abs(delta.y()))
        dragging_ = true;
      if (!dragging_ || width() <= 0) return false;
      move_->stop();
      setPosition(std::clamp(pressPosition_ - delta.x() / width(), 0.0, double(std::max(0, pageCount() - 1))));
      return true;
    }
    case QEvent::MouseButtonRelease: {
      const bool wasDragging = dragging_;
      tracking_ = dragging_ = false;
      // The release that ends a drag is kept from the page, so it does not count as a click there.
      if (wasDragging) {
        endDrag();
        return true;
      }
      return false;
    }
    default:
      return false;
  }
}

}  // namespace tenvora

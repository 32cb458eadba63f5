#include "core/ui/widgets/ChipRowScroll.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace tenvora {

// A gradient from the row's background to clear, over the chips at one end; it takes no input.
class EdgeFade : public QWidget {
 public:
  EdgeFade(ColorRef background, bool atLeft, QWidget* parent)
      : QWidget(parent), background_(std::move(background)), atLeft_(atLeft) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
  }
  void setAtLeft(bool atLeft) {
    atLeft_ = atLeft;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const QColor solid = background_.valueOr(palette().window().color());
    QColor clear = solid;
    clear.setAlpha(0);
    QLinearGradient g(atLeft_ ? QPointF(0, 0) : QPointF(width(), 0), atLeft_ ? QPointF(width(), 0) : QPointF(0, 0));
    g.setColorAt(0, solid);
    g.setColorAt(1, clear);
    p.fillRect(rect(), g);
  }

 private:
  ColorRef background_;
  bool atLeft_;
};

ChipRowScroll::ChipRowScroll(ColorRef background, QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  startFade_ = new EdgeFade(background, true, viewport());
  endFade_ = new EdgeFade(std::move(background), false, viewport());
  connect(horizontalScrollBar(), &QScrollBar::rangeChanged, this, [this] { placeFades(); });
  placeFades();
}

// The scroll value counts from the row's start in either direction (a right-to-left row starts at the right).
bool ChipRowScroll::fadesAtStart() const { return horizontalScrollBar()->value() > horizontalScrollBar()->minimum(); }

bool ChipRowScroll::fadesAtEnd() const { return horizontalScrollBar()->value() < horizontalScrollBar()->maximum(); }

void ChipRowScroll::wheelEvent(QWheelEvent* event) {
  QScrollBar* bar = horizontalScrollBar();
  if (bar->maximum() <= bar->minimum()) {
    event->ignore();  // nothing to scroll: the page beneath takes the wheel
    return;
  }
  const QPoint pixels = event->pixelDelta();
  const QPoint angle = event->angleDelta();
  // A touchpad's sideways swipe or a mouse wheel's turn, whichever says more.
  const int delta = !pixels.isNull() ? (std::abs(pixels.x()) > std::abs(pixels.y()) ? pixels.x() : pixels.y())
                               : (std::abs(angle.x()) > std::abs(angle.y()) ? angle.x() : angle.y()) / 2;
  const int before = bar->value();
  bar->setValue(before - delta);
  if (bar->value() == before) event->ignore();  // at its end: let the page scroll on
  else event->accept();
}

void ChipRowScroll::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  placeFades();
}

void ChipRowScroll::scrollContentsBy(int dx, int dy) {
  QScrollArea::scrollContentsBy(dx, dy);
  placeFades();
}

bool ChipRowScroll::viewportEvent(QEvent* event) {
  const bool handled = QScrollArea::viewportEvent(event);
  if (event->type() == QEvent::LayoutRequest) placeFades();
  return handled;
}

void ChipRowScroll::placeFades() {
  const QRect view = viewport()->rect();
  const int w = std::min(kFadeWidth, view.width() / 3);
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  startFade_->setAtLeft(!rtl);
  endFade_->setAtLeft(rtl);
  startFade_->setGeometry(rtl ? view.right() - w + 1 : 0, 0, w, view.height());
  endFade_->setGeometry(rtl ? 0 : view.right() - w + 1, 0, w, view.height());
  startFade_->setVisible(fadesAtStart());
  endFade_->setVisible(fadesAtEnd());
  startFade_->raise();
  endFade_->raise();
}

}  // namespace tenvora

/*
 * Lays the level pages side by side and shows the part selected by one fractional position, where
 * 1.5 is halfway between the second and third page. Jumps, animations and drags all change that
 * position and then place the pages again. A single animation object serves every move, so a new
 * move first stops the old one, drops its finish handler and takes over its waiting callback. A
 * released drag ends in an animated move, or in a fling report when scrolling is off.
 */
#include "features/property/presentation/catalogue/LevelPager.h"

#include <utility>

#include <QDateTime>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace tenvora {

LevelPager::LevelPager(QWidget* parent) : QWidget(parent) {
  setObjectName("CataloguePageView");
  move_ = new QVariantAnimation(this);
  connect(move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    position_ = v.toDouble();
    place();
  });
}

void LevelPager::setPages(std::vector<QWidget*> pages) {
  for (QWidget* old : pages_)
    if (std::find(pages.begin(), pages.end(), old) == pages.end()) {
      old->hide();  // out of the picture now, deleted once the event loop is back
      old->deleteLater();
    }
  pages_ = std::move(pages);
  for (QWidget* p : pages_) {
    // Changing a widget's parent hides it, so each page has to be shown again.
    p->setParent(this);
    p->show();
  }
  // A running move keeps its position, since clamping it midway would make the pages jump.
  if (!pages_.empty() && !isAnimating()) position_ = std::clamp(position_, 0.0, double(pages_.size() - 1));
  place();
}

int LevelPager::page() const { return int(std::lround(position_)); }

void LevelPager::jumpTo(int page) {
  move_->stop();
  disconnect(move_, &QVariantAnimation::finished, this, nullptr);
  position_ = std::max(0, page);
  place();
  // A move cut short still tells its caller it has ended.
  if (auto done = std::exchange(pendingDone_, nullptr)) done();
}

void LevelPager::animateTo(int page, std::chrono::milliseconds duration, const QEasingCurve& curve,
                           std::function<void()> done) {
  // Without the disconnect, the handler of the interrupted move would also run when this one
  // finishes and would set the old page.
  move_->stop();
  disconnect(move_, &QVariantAnimation::finished, this, nullptr);
  // Taken out before the jump below, so jumpTo finds nothing pending and the earlier caller is
  // told exactly once.
  auto previous = std::exchange(pendingDone_, nullptr);
  if (duration.count() <= 0) {
    jumpTo(page);
    if (previous) previous();
    if (done) done();
    return;
  }
  pendingDone_ = done;
  move_->setDuration(int(duration.count()));
  move_->setEasingCurve(curve);
  move_->setStartValue(position_);
  move_->setEndValue(double(page));
  connect(move_, &QVariantAnimation::finished, this, [this, page] {
    disconnect(move_, &QVariantAnimation::finished, this, nullptr);
    // Sets the exact whole page, so no fraction is left over from the animation.
    position_ = page;
    place();
    if (auto finished = std::exchange(pendingDone_, nullptr)) finished();
  });
  move_->start();
  // The move this one replaces has ended too.
  if (previous) previous();
}

bool LevelPager::isAnimating() const { return move_->state() == QAbstractAnimation::Running; }

void LevelPager::resizeEvent(QResizeEvent*) { place(); }

void LevelPager::place() {
  const int w = width();
  // With position 1.25 and width 400, pages 0, 1 and 2 start at -500, -100 and 300.
  for (std::size_t i = 0; i < pages_.size(); ++i)
    pages_[i]->setGeometry(int(std::lround((double(i) - position_) * w)), 0, w, height());
}

void LevelPager::mousePressEvent(QMouseEvent* e) {
  pressAt_ = e->position();
  pressTime_ = QDateTime::currentMSecsSinceEpoch();
  pressPosition_ = position_;
  dragging_ = true;
}

void LevelPager::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_ || !scrollable_ || width() <= 0) return;
  const double dx = e->position().x() - pressAt_.x();
  // Dragging right goes back to outer levels: from position 2, 100 pixels on a width of 400 give
  // 1.75. The size is raised to at least 1 before subtracting, because an unsigned 0 minus 1 would
  // wrap round.
  position_ = std::clamp(pressPosition_ - dx / width(), 0.0, double(std::max<std::size_t>(pages_.size(), 1) - 1));
  place();
}

void LevelPager::mouseReleaseEvent(QMouseEvent* e) {
  if (!dragging_) return;
  dragging_ = false;
  const QPointF d = e->position() - pressAt_;
  // At least one millisecond is passed on, because endDrag divides by it.
  endDrag(d.x(), d.y(), double(std::max<qint64>(1, QDateTime::currentMSecsSinceEpoch() - pressTime_)));
}

void LevelPager::simulateDrag(double dx, double dy, double ms) {
  pressPosition_ = position_;
  if (scrollable_ && width() > 0) {
    position_ = std::clamp(pressPosition_ - dx / width(), 0.0, double(std::max<std::size_t>(pages_.size(), 1) - 1));
    place();
  }
  endDrag(dx, dy, ms);
}

void LevelPager::endDrag(double dx, double dy, double ms) {
  const double vx = dx / ms * 1000.0, vy = dy / ms * 1000.0;
  if (!scrollable_) {
    if (onFling) onFling(vx, vy);
    return;
  }
  int target = int(std::lround(position_));
  // A quick, mostly horizontal drag moves one page from where it began, even if it covered little
  // distance. From page 2, 90 pixels in 200 ms is 450 pixels per second, so the target is 1,
  // although on a width of 400 the position 1.775 would round back to 2.
  if (std::abs(vx) > 300 && std::abs(vx) > std::abs(vy)) target = int(std::floor(pressPosition_)) + (vx > 0 ? -1 : 1);
  target = std::clamp(target, 0, int(std::max<std::size_t>(pages_.size(), 1)) - 1);
  QEasingCurve ease(QEasingCurve::OutCubic);
  // The callback also runs when the drag settles back on the page it started from.
  animateTo(target, std::chrono::milliseconds(200), ease, [this, target] {
    if (onPageChanged) onPageChanged(target);
  });
}

}  // namespace tenvora

/*
 * Plays a circular reveal by painting an overlay above the live child. setAppearance() decides
 * whether anything changed, grabs the child's present look, stores the new brightness and restarts
 * the animation. Each animation step repaints the overlay, which asks its owner for progress,
 * centre and radius and draws the old picture less and less. The order matters: the grab has to
 * come before the child is painted in the new look.
 */
#include "core/ui/animated/ThemeSwitchTransition.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <cmath>

#include "core/foundation/AppLog.h"
#include "core/ui/motion/Curves.h"

namespace tenvora {

// Draws the old frame everywhere outside the circle, and fading inside it, above the live child.
class RevealOverlay : public QWidget {
 public:
  explicit RevealOverlay(ThemeSwitchTransition* owner) : QWidget(owner), owner_(owner) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const double progress = owner_->revealProgress();
    if (progress >= 1.0) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath outside;
    outside.addRect(rect());
    QPainterPath circle;
    const qreal r = owner_->revealRadius();
    circle.addEllipse(owner_->revealCentre(), r, r);
    // The two areas don't overlap, so the old frame is blended once per pixel: at progress 0.25 it
    // is opaque outside the circle and at 0.75 opacity inside.
    outside = outside.subtracted(circle);
    auto paintOld = [&](const QPainterPath& area, qreal opacity) {
      p.save();
      p.setClipPath(area);
      p.setOpacity(opacity);
      if (owner_->hasSnapshot()) p.drawPixmap(rect(), owner_->snapshot_);
      else p.fillRect(rect(), palette().window());
      p.restore();
    };
    paintOld(outside, 1.0);
    paintOld(circle, 1.0 - progress);
  }

 private:
  ThemeSwitchTransition* owner_;
};

ThemeSwitchTransition::ThemeSwitchTransition(QWidget* child, QString themeMode, Brightness brightness, QWidget* parent)
    : QWidget(parent), child_(child), themeMode_(std::move(themeMode)), current_(brightness),
      reveal_(new QVariantAnimation(this)) {
  child_->setParent(this);
  overlay_ = new RevealOverlay(this);
  reveal_->setDuration(kRevealMs);
  reveal_->setStartValue(0.0);
  reveal_->setEndValue(1.0);
  reveal_->setEasingCurve(easeInOutCurve());
  connect(reveal_, &QVariantAnimation::valueChanged, overlay_, qOverload<>(&QWidget::update));
  // No snapshot exists yet, so this first run uncovers the child from the palette's window colour.
  reveal_->start();
  QPointer<ThemeSwitchTransition> self(this);
  // lastBrightness_ stays empty until the event loop runs; a setAppearance() before that replays
  // for a changed mode but not for a changed brightness.
  QTimer::singleShot(0, this, [self] {
    if (self) self->lastBrightness_ = self->current_;
  });
}

void ThemeSwitchTransition::resizeEvent(QResizeEvent*) {
  child_->setGeometry(rect());
  overlay_->setGeometry(rect());
  overlay_->raise();
}

QPointF ThemeSwitchTransition::revealCentre() const {
  return current_ == Brightness::light ? QPointF(0, height()) : QPointF(width(), 0);
}

// The centre is a corner, so the full diagonal reaches the opposite one: a 300 by 400 widget ends
// at radius 500.
qreal ThemeSwitchTransition::revealRadius() const {
  return std::hypot(qreal(width()), qreal(height())) * revealProgress();
}

void ThemeSwitchTransition::setAppearance(const QString& themeMode, Brightness brightness) {
  const bool modeChanged = themeMode != themeMode_;
  const bool brightnessChanged = lastBrightness_ && *lastBrightness_ != brightness;
  themeMode_ = themeMode;
  lastBrightness_ = brightness;
  // A new mode name replays even at equal brightness, as from "system" resolving to dark to
  // "dark".
  if (!modeChanged && !brightnessChanged) {
    current_ = brightness;
    return;
  }
  capture();  // the old frame, before the new look is painted
  current_ = brightness;
  replay();
}

void ThemeSwitchTransition::capture() {
  if (capturing_) return;
  capturing_ = true;
  if (child_->isVisible() && !child_->size().isEmpty()) {
    // grab() renders child_ alone; the overlay is its sibling and stays out of the picture. A null
    // frame leaves the former snapshot in use.
    const QPixmap frame = child_->grab();
    if (frame.isNull()) consoleLine("Error capturing image: the frame could not be drawn");
    else {
      snapshot_ = frame;
      ++captures_;
    }
  }
  capturing_ = false;
}

void ThemeSwitchTransition::replay() {
  reveal_->stop();
  // Back at zero, revealProgress() gives an empty circle, so the next paint covers the child with
  // the whole old frame.
  reveal_->setCurrentTime(0);
  reveal_->start();
  overlay_->raise();
  overlay_->update();
}

}  // namespace tenvora

/*
 * Two wrapper widgets that place and animate a child. AnimatedLogo runs one animation between
 * minus and plus the amplitude, and each new value or resize goes through place().
 * AnimatedFieldWrapper fills itself with its child until setChild() brings another identity; then
 * the old and new child move and fade together in one group, and switching_ points to that group
 * until its finished handler cleans up.
 */
#include "core/ui/animated/AnimatedLogo.h"

#include <QGraphicsOpacityEffect>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include "core/ui/motion/Curves.h"

namespace tenvora {

AnimatedLogo::AnimatedLogo(QWidget* child, qreal amplitude, std::chrono::milliseconds period, QWidget* parent)
    : QWidget(parent), child_(child), amplitude_(amplitude), float_(new QVariantAnimation(this)) {
  child_->setParent(this);
  float_->setStartValue(-amplitude_);
  float_->setEndValue(amplitude_);
  float_->setDuration(int(period.count()));
  float_->setEasingCurve(easeInOutCurve());
  connect(float_, &QVariantAnimation::valueChanged, this, &AnimatedLogo::place);
  // Forward, then backward, for ever.
  connect(float_, &QVariantAnimation::finished, this, [this] {
    // With the direction reversed, start() begins at the end just reached, so there is no jump.
    // One run lasts the whole period, so 3 seconds make a full cycle of 6.
    float_->setDirection(float_->direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                             : QAbstractAnimation::Forward);
    float_->start();
  });
  float_->start();
}

QSize AnimatedLogo::sizeHint() const {
  const QSize inner = child_->sizeHint();
  // Room for the whole movement: a child 100 high with amplitude 10 asks for 120, and place() then
  // moves it between y 0 and 20.
  return {inner.width(), inner.height() + int(2 * amplitude_)};
}

void AnimatedLogo::resizeEvent(QResizeEvent*) { place(); }

void AnimatedLogo::place() {
  const QSize inner = child_->sizeHint().boundedTo(size());
  child_->resize(inner);
  child_->move((width() - inner.width()) / 2, int((height() - inner.height()) / 2 + offset()));
}

AnimatedFieldWrapper::AnimatedFieldWrapper(QWidget* child, QString identity, QWidget* parent)
    : QWidget(parent), child_(child), identity_(std::move(identity)) {
  child_->setParent(this);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AnimatedFieldWrapper::sizeHint() const { return child_->sizeHint(); }

void AnimatedFieldWrapper::resizeEvent(QResizeEvent*) {
  // During a switch the animation drives the child's position, and setting the geometry would
  // disturb it.
  if (!switching_) child_->setGeometry(rect());
}

void AnimatedFieldWrapper::setChild(QWidget* child, const QString& identity) {
  if (identity == identity_) {
    // A spare widget is deleted at once, so the caller must not use it after the call.
    if (child != child_) delete child;
    return;
  }
  if (switching_) {
    // Jumping to the end runs the finished handler now, which discards the outgoing child and
    // clears switching_ before a new switch begins.
    switching_->setCurrentTime(switching_->totalDuration());
  }
  QWidget* old = child_;
  child_ = child;
  identity_ = identity;
  child_->setParent(this);
  child_->setGeometry(rect());
  child_->show();

  auto* group = new QParallelAnimationGroup(this);
  const int shift = int(height() * 0.3);
  auto slide = [&](QWidget* w, QPoint from, QPoint to, qreal fadeFrom, qreal fadeTo) {
    auto* move = new QPropertyAnimation(w, "pos", group);
    move->setDuration(kSwitchMs);
    move->setStartValue(from);
    move->setEndValue(to);
    move->setEasingCurve(easeInOutCurve());
    auto* effect = new QGraphicsOpacityEffect(w);
    w->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", group);
    fade->setDuration(kSwitchMs);
    fade->setStartValue(fadeFrom);
    fade->setEndValue(fadeTo);
    group->addAnimation(move);
    group->addAnimation(fade);
  };
  slide(child_, QPoint(0, shift), QPoint(0, 0), 0.0, 1.0);
  slide(old, QPoint(0, 0), QPoint(0, shift), 1.0, 0.0);
  switching_ = group;
  connect(group, &QAbstractAnimation::finished, this, [this, group, old] {
    old->deleteLater();
    // The effect served only the fade; without it the field paints directly again.
    if (child_) child_->setGraphicsEffect(nullptr);
    if (switching_ == group) switching_ = nullptr;
    group->deleteLater();
  });
  group->start();
}

}  // namespace tenvora

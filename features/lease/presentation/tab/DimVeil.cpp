/*
 * Fades a coat of the page colour in and out over its parent. fadeTo() runs the animation, whose
 * values pass through setStrength() to set visibility, stacking and paint.
 */
#include "features/lease/presentation/tab/DimVeil.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

DimVeil::DimVeil(QWidget* parent) : QWidget(parent) {
  parent->installEventFilter(this);
  setGeometry(parent->rect());
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setStrength(v.toReal()); });
}

void DimVeil::setStrength(qreal strength) {
  strength_ = strength;
  setVisible(strength_ > 0.001);
  if (isVisible()) raise();
  update();
}

void DimVeil::fadeTo(qreal target, int durationMs) {
  // The 1 is added because qFuzzyCompare does not work against zero, the starting value of
  // target_.
  if (qFuzzyCompare(target + 1, target_ + 1)) return;
  target_ = target;
  fade_.stop();
  fade_.setDuration(durationMs);
  // Starting at the present strength lets a fade be reversed midway without a jump.
  fade_.setStartValue(strength_);
  fade_.setEndValue(target);
  fade_.start();
}

bool DimVeil::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return false;
}

void DimVeil::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), withOpacity(pageBackgroundColor(), strength_));
}

}  // namespace tenvora

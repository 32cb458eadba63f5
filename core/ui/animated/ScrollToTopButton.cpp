/*
 * A round button that scrolls a list to its top and plays a short animation when it is made. Two
 * animations work apart: pop_ belongs to the button and repaints it, while scroll_ belongs to the
 * scroll bar, when there is one, and moves its value. A left click reaches press() through
 * mouseReleaseEvent().
 */
#include "core/ui/animated/ScrollToTopButton.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include "core/ui/assets/ControlAssets.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/Shapes.h"

namespace tenvora {
namespace {
QEasingCurve scrollCurve() { return cubicCurve(0.25, 0.46, 0.45, 0.94); }

// The scroll bar keeps one such animation for every button made over it: a press that scrolls the list
// past the point where its button goes away still ends at the top.
QVariantAnimation* scrollAnimationOf(QScrollBar* bar, QObject* fallbackOwner) {
  // Without a bar the button owns an animation that moves nothing, so there is still an object to
  // set up.
  if (!bar) return new QVariantAnimation(fallbackOwner);
  if (auto* kept = bar->findChild<QVariantAnimation*>(QStringLiteral("scrollToTop"), Qt::FindDirectChildrenOnly))
    return kept;
  auto* animation = new QVariantAnimation(bar);
  animation->setObjectName(QStringLiteral("scrollToTop"));
  // Connected only on creation; a button that finds the kept animation must not connect it a
  // second time.
  QObject::connect(animation, &QVariantAnimation::valueChanged, bar, [bar](const QVariant& v) { bar->setValue(v.toInt()); });
  return animation;
}
}  // namespace

ScrollToTopButton::ScrollToTopButton(QScrollBar* listScrollBar, QWidget* parent)
    : QWidget(parent), scrollBar_(listScrollBar), pop_(new QVariantAnimation(this)), scroll_(scrollAnimationOf(listScrollBar, this)) {
  ensureControlAssets();
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  setToolTip("Scroll to top");
  pop_->setDuration(kAnimationMs);
  pop_->setStartValue(0.0);
  pop_->setEndValue(1.0);
  pop_->setEasingCurve(scrollCurve());
  connect(pop_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  pop_->start();
  scroll_->setDuration(kAnimationMs);
  scroll_->setEasingCurve(scrollCurve());
}

void ScrollToTopButton::press() {
  if (!scrollBar_) return;
  // start() does nothing on a running animation, so it is stopped first and then begins anew from
  // the current position.
  scroll_->stop();
  scroll_->setStartValue(scrollBar_->value());
  scroll_->setEndValue(0);
  scroll_->start();
}

void ScrollToTopButton::mouseReleaseEvent(QMouseEvent* e) {
  // Letting go outside the button cancels the press.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) press();
}

void ScrollToTopButton::paintEvent(QPaintEvent*) {
  const QColor primary = theme().primaryColor;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.translate(width() / 2.0, height() / 2.0);
  p.scale(popScale(), popScale());
  // The origin is now the widget's centre, so scaling works from there. The circle spans y -22 to
  // 18, which puts its centre 2 above the origin, and the icon rectangle shares that centre.
  const QRectF circle(-20, -22, 40, 40);
  QPainterPath path;
  path.addEllipse(circle);
  paintSoftShadow(p, path, SoftShadow{withOpacity(primary, 0.6), 4, 8});
  p.fillPath(path, primary);
  paintIcon(p, QRectF(-11, -13, 22, 22), icons::arrowUpward(), Qt::white);
}

}  // namespace tenvora

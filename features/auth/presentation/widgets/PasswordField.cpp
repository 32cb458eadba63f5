/*
 * Paints an eye button and animates its change of icon. A click only calls onToggle; the icon
 * changes when the owner answers with setObscured, so the button does not flip by itself.
 */
#include "features/auth/presentation/widgets/PasswordField.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/widgets/AuthAssets.h"

namespace tenvora {

PasswordField::PasswordField(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  ensureAuthAssets();
  setFixedSize(o_.size, o_.size);
  setCursor(Qt::PointingHandCursor);
  setToolTip(QStringLiteral("Toggle password visibility"));
  setAttribute(Qt::WA_TranslucentBackground);
  switch_.setParent(this);
  switch_.setStartValue(0.0);
  switch_.setEndValue(1.0);
  switch_.setDuration(kSwitchMs);
  connect(&switch_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

// An unchanged value returns early, so repeated calls from the owner do not restart the animation.
void PasswordField::setObscured(bool obscured) {
  if (obscured == o_.obscured) return;
  o_.obscured = obscured;
  switch_.stop();
  switch_.start();
  update();
}

qreal PasswordField::iconSize() const { return std::clamp(o_.size * o_.iconFactor, o_.minIcon, o_.maxIcon); }

void PasswordField::click() {
  if (o_.onToggle) o_.onToggle();
}

void PasswordField::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) click();
}

void PasswordField::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const ThemeColors& t = theme();
  // The button itself is at least 28 × 28, centred in the box.
  const qreal button = std::max<qreal>(28, o_.size - 4);
  const QRectF circle((width() - button) / 2, (height() - button) / 2, button, button);
  if (o_.obscured) {
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(t.primary, 0.12));
    p.drawEllipse(circle);
  }
  // When no animation runs the icon is at full strength. The stored value cannot be used then, as
  // before the first switch it has not reached its end.
  const qreal progress = switch_.state() == QAbstractAnimation::Running ? switch_.currentValue().toReal() : 1.0;
  // Starts at 60% of the icon size and ends at 100%: 19.2 begins at about 11.5.
  const qreal size = iconSize() * (0.6 + 0.4 * progress);
  const QRectF iconRect(width() / 2.0 - size / 2, height() / 2.0 - size / 2, size, size);
  p.setOpacity(progress);
  const QColor color = o_.obscured ? t.primary : withOpacity(t.onSurface, 0.6);
  paintIcon(p, iconRect, o_.obscured ? icons::visibilityOff() : icons::visibility(), color);
}

}  // namespace tenvora

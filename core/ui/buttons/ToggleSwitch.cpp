/*
 * Paints a switch from checked_ and turns a click into a request: toggle() passes the opposite
 * value to onToggled_ but leaves checked_ alone. Only setChecked() moves the knob, and it does not
 * call back, so an owner can answer a request with it without a loop.
 */
#include "core/ui/buttons/ToggleSwitch.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

ToggleSwitch::ToggleSwitch(bool checked, std::function<void(bool)> onToggled, QWidget* parent)
    : QWidget(parent), checked_(checked), onToggled_(std::move(onToggled)) {
  setCursor(Qt::PointingHandCursor);
  setFixedSize(sizeHint());
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void ToggleSwitch::setChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  update();
}

void ToggleSwitch::toggle() {
  if (isEnabled() && onToggled_) onToggled_(!checked_);
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* event) {
  if (rect().contains(event->position().toPoint())) toggle();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setBrush(checked_ ? theme().primary : mutedFillColor());
  p.drawRoundedRect(track, track.height() / 2, track.height() / 2);
  // The knob keeps 3 pixels from the track's edge. At 44 by 26 the track is 42 by 24, so d is 18
  // and x is 4 when off and 43 - 3 - 18 = 22 when on.
  const qreal d = track.height() - 6;
  const qreal x = checked_ ? track.right() - 3 - d : track.left() + 3;
  p.setBrush(checked_ ? theme().onPrimary : theme().outline);
  p.drawEllipse(QRectF(x, track.top() + 3, d, d));
}

}  // namespace tenvora

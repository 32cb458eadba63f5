/*
 * Paints a rounded surface in layers, shadow first, then fill, border and focus ring, and turns a
 * click or a tap key into one callback. The setters store a value and ask for a repaint, so
 * colours are resolved at paint time. The tap action also decides the cursor, the focus policy and
 * whether presses are handled here or passed to QWidget.
 */
#include "core/ui/widgets/SurfaceBox.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/ui/keyboard/FocusRing.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

// fill_ is called without a check when painting, so it starts with a real colour; border_ is
// tested first and may stay empty.
SurfaceBox::SurfaceBox(QWidget* parent) : QWidget(parent), fill_(QColor(Qt::transparent)) {
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void SurfaceBox::setFill(ColorRef fill) {
  fill_ = std::move(fill);
  update();
}

void SurfaceBox::setRadii(CornerRadii radii) {
  radii_ = radii;
  update();
}

void SurfaceBox::setBorder(ColorRef color, qreal width) {
  border_ = std::move(color);
  borderWidth_ = width;
  update();
}

void SurfaceBox::setShadow(std::optional<SoftShadow> shadow, int room) {
  shadow_ = shadow;
  // Without a shadow the room falls back to 0, and the surface fills the widget again.
  room_ = shadow ? room : 0;
  setContentsMargins(room_, room_, room_, room_);
  update();
}

void SurfaceBox::setOnTap(std::function<void()> onTap) {
  onTap_ = std::move(onTap);
  setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
}

QRectF SurfaceBox::surfaceRect() const { return QRectF(rect()).adjusted(room_, room_, -room_, -room_); }

void SurfaceBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = roundedPath(surfaceRect(), radii_);
  if (shadow_) paintSoftShadow(p, shape, *shadow_);
  p.fillPath(shape, fill_());
  if (border_) {
    p.setPen(QPen(border_(), borderWidth_));
    p.setBrush(Qt::NoBrush);
    // Half the width inwards keeps the whole stroke inside the surface.
    p.drawPath(roundedPath(surfaceRect().adjusted(borderWidth_ / 2, borderWidth_ / 2, -borderWidth_ / 2,
                                                  -borderWidth_ / 2),
                           radii_));
  }
  if (onTap_ && hasFocus()) paintFocusRing(p, shape);
}

void SurfaceBox::mousePressEvent(QMouseEvent* e) {
  pressed_ = onTap_ && e->button() == Qt::LeftButton;
  if (!onTap_) QWidget::mousePressEvent(e);
}

void SurfaceBox::mouseReleaseEvent(QMouseEvent* e) {
  // A release over the shadow room or outside the widget cancels the tap.
  const bool tap = pressed_ && surfaceRect().contains(e->position());
  pressed_ = false;
  if (tap) onTap_();
  else QWidget::mouseReleaseEvent(e);
}

void SurfaceBox::keyPressEvent(QKeyEvent* e) {
  if (onTap_ && isTapKey(e)) onTap_();
  else QWidget::keyPressEvent(e);
}

}  // namespace tenvora

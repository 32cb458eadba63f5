/*
 * Paints a round icon button and runs its callback when a left click ends on it. The colours come
 * from functions called at each paint, and setLook replaces them together with the icon.
 */
#include "core/ui/search/RoundToggleButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "core/ui/assets/ControlAssets.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

RoundToggleButton::RoundToggleButton(UiIcon icon, int iconSize, std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), iconSize_(iconSize), onPressed_(std::move(onPressed)) {
  ensureControlAssets();
  setFixedSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  glyph_ = [] { return theme().icon; };
  // An empty optional means no circle behind the icon.
  fill_ = [] { return std::optional<QColor>(); };
}

void RoundToggleButton::setLook(UiIcon icon, std::function<QColor()> glyph, std::function<std::optional<QColor>()> fill) {
  icon_ = std::move(icon);
  glyph_ = std::move(glyph);
  fill_ = std::move(fill);
  update();
}

void RoundToggleButton::mouseReleaseEvent(QMouseEvent* e) {
  // Dragging off the button before letting go cancels the click.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) press();
}

void RoundToggleButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (auto fill = fill_()) {
    p.setPen(Qt::NoPen);
    p.setBrush(*fill);
    p.drawEllipse(QRectF(rect()));
  }
  // Centres the icon: a size of 18 in the 32 wide button leaves 7 on each side.
  const qreal s = iconSize_;
  paintIcon(p, QRectF((width() - s) / 2, (height() - s) / 2, s, s), icon_, glyph_(), layoutDirection());
}

}  // namespace tenvora

#include "core/ui/cards/OptionChip.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/ui/keyboard/FocusRing.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr qreal kIcon = 18, kGap = 6, kPadH = 8, kPadV = 4, kRadius = 20;
}

OptionChip::OptionChip(UiString label, UiIcon icon, bool selected, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), icon_(std::move(icon)), selected_(selected), onTap_(std::move(onTap)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  if (onTap_) setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  onTextRefresh(this, [this] {
    updateGeometry();
    update();
  });
}

void OptionChip::setSelected(bool selected) {
  selected_ = selected;
  update();
}

QSize OptionChip::sizeHint() const {
  const QFontMetricsF fm(appFont(13, 600));
  const qreal w = 2 * kPadH + (icon_.isNull() ? 0 : kIcon + kGap) + fm.horizontalAdvance(label_.text()) + 4;
  return QSizeF(w, std::max(kIcon, fm.height()) + 2 * kPadV + 4).toSize();
}

void OptionChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal border = selected_ ? 2 : 1;
  const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  p.setBrush(selected_ ? withOpacity(theme().primary, 0.15) : theme().surfaceContainerHighest);
  p.setPen(QPen(selected_ ? theme().primary : theme().divider, border));
  p.drawRoundedRect(box, kRadius, kRadius);
  const QColor color = selected_ ? theme().primary : theme().onSurfaceVariant;
  qreal x = box.left() + kPadH;
  if (!icon_.isNull()) {
    paintIcon(p, QRectF(x, box.center().y() - kIcon / 2, kIcon, kIcon), icon_, color);
    x += kIcon + kGap;
  }
  p.setFont(appFont(13, selected_ ? 600 : 500));
  p.setPen(color);
  p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter, label_.text());
  if (hasFocus()) paintFocusRing(p, QRectF(rect()), kRadius);
}

void OptionChip::mouseReleaseEvent(QMouseEvent* e) {
  if (onTap_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap_();
}

void OptionChip::keyPressEvent(QKeyEvent* e) {
  if (onTap_ && isTapKey(e)) onTap_();
  else QWidget::keyPressEvent(e);
}

}  // namespace tenvora

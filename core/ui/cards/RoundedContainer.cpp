#include "core/ui/cards/RoundedContainer.h"

#include <QPainter>

#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/text/TextRefresh.h"

namespace tenvora {

RoundedContainer::RoundedContainer(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  onTextRefresh(this, [this] {
    updateGeometry();
    update();
  });
}

QSize RoundedContainer::sizeHint() const {
  const QFontMetricsF fm(appFont(o_.fontSize, o_.fontWeight));
  qreal w = fm.horizontalAdvance(o_.text.text()) + o_.padding.left() + o_.padding.right() + 1;
  if (!o_.icon.isNull()) w += iconSize() + 4;
  const qreal h = std::max(fm.height(), o_.icon.isNull() ? 0.0 : iconSize()) + o_.padding.top() + o_.padding.bottom();
  return QSizeF(w, h).toSize();
}

void RoundedContainer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(o_.backgroundColor.valueOr(mutedFillColor()));
  p.drawRoundedRect(QRectF(rect()), o_.radius, o_.radius);
  const QColor color = o_.textColor.valueOr(theme().onSurface);
  QRectF area = QRectF(rect()).marginsRemoved(QMarginsF(o_.padding));
  if (!o_.icon.isNull()) {
    paintIcon(p, QRectF(area.left(), area.center().y() - iconSize() / 2, iconSize(), iconSize()), o_.icon, color);
    area.setLeft(area.left() + iconSize() + 4);
  }
  p.setFont(appFont(o_.fontSize, o_.fontWeight));
  p.setPen(color);
  p.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, o_.text.text());
}

}  // namespace tenvora

#include "core/ui/images/ThumbnailPlaceholder.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

ThumbnailPlaceholder::ThumbnailPlaceholder(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  if (o_.showPicture && o_.picturePath && !o_.picturePath->isEmpty()) picture_ = assetImageByExtension(o_.picturePath, this);
  // Made after the picture, so it lies above it.
  if (o_.icon) icon_ = new IconView(*o_.icon, kIconSize, [this] { return iconColor(); }, this);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

QColor ThumbnailPlaceholder::iconColor() const {
  // Set, not scaled: a colour given already faint still draws its icon at a quarter.
  QColor c = o_.color.value_or(theme().primaryColor);
  c.setAlphaF(0.25);
  return c;
}

QSize ThumbnailPlaceholder::sizeHint() const {
  return parentWidget() && !parentWidget()->size().isEmpty() ? parentWidget()->size() : QSize(kIconSize, kIconSize);
}

void ThumbnailPlaceholder::resizeEvent(QResizeEvent*) {
  if (picture_) picture_->setGeometry(rect());
  if (icon_) icon_->setGeometry(width() / 2 - kIconSize / 2, height() / 2 - kIconSize / 2, kIconSize, kIconSize);
  applyMask();
}

void ThumbnailPlaceholder::applyMask() {
  // Rounded top corners, square bottom ones; the picture layer is clipped with the box.
  QPainterPath path;
  const QRectF r(rect());
  path.moveTo(r.left(), r.bottom() + 1);
  path.lineTo(r.left(), r.top() + kTopRadius);
  path.quadTo(r.topLeft(), QPointF(r.left() + kTopRadius, r.top()));
  path.lineTo(r.right() + 1 - kTopRadius, r.top());
  path.quadTo(QPointF(r.right() + 1, r.top()), QPointF(r.right() + 1, r.top() + kTopRadius));
  path.lineTo(r.right() + 1, r.bottom() + 1);
  path.closeSubpath();
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

}  // namespace tenvora

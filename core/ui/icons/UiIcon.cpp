/*
 * An icon is drawn in two cached steps: its name finds a parsed SVG renderer, then the renderer
 * makes an image in one colour at the exact pixel size needed. Both caches are shared by all
 * callers of paintIcon and live as long as the process. IconView adds only widget state on top: it
 * repaints when that state or the theme changes, and resolves its colour while painting.
 */
#include "core/ui/icons/UiIcon.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <memory>

#include "core/ui/resources/UiResources.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

QSvgRenderer* rendererFor(const QString& name) {
  static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    ensureUiResources();
    // A renderer that failed to load is kept too, so a bad name is read once and then answers null
    // from the table.
    it = cache.insert(name, std::make_shared<QSvgRenderer>(QStringLiteral(":/tenvora/icons/%1.svg").arg(name)));
  }
  return it.value()->isValid() ? it.value().get() : nullptr;
}

// Rendering an SVG is the dear part of an icon: each tinted size is rendered once and blitted after.
QImage tintedIcon(QSvgRenderer* renderer, const UiIcon& icon, QSize pixels, const QColor& color, bool mirrored) {
  static QMutex mutex;
  // The cost of an entry is its byte size: a 24x24 image takes 24 * 24 * 4 = 2304 bytes, so about
  // 1820 of them fit.
  static QCache<QString, QImage> rendered(4 << 20);  // bytes
  // Everything that changes the pixels must be in the key, or one caller would get another's
  // picture. A theme change simply asks for a new colour key.
  const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                          .arg(icon.name)
                          .arg(pixels.width())
                          .arg(pixels.height())
                          .arg(color.rgba(), 0, 16)
                          .arg(mirrored ? 1 : 0);
  QMutexLocker lock(&mutex);
  if (const QImage* hit = rendered.object(key)) return *hit;
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  {
    // The painter must end with this block, before the image is mirrored and copied.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    renderer->render(&p);
    // SourceIn keeps the coverage of what was drawn and replaces its colour, so the SVG's own
    // colours do not matter.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(image.rect(), color);
  }
  if (mirrored) image = image.mirrored(true, false);
  // The cache owns the copy and may evict it at any insert, so callers get an image by value.
  rendered.insert(key, new QImage(image), qMax<qsizetype>(1, image.sizeInBytes()));
  return image;
}

}  // namespace

void paintIcon(QPainter& painter, const QRectF& rect, const UiIcon& icon, const QColor& color,
               Qt::LayoutDirection direction) {
  if (icon.isNull() || rect.isEmpty()) return;
  QSvgRenderer* renderer = rendererFor(icon.name);
  if (!renderer) return;
  // Rasterise at the scale the pixels end up at (high-density screens, scaled pictures).
  const qreal deviceRatio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // With a ratio of 2, a 24-unit icon becomes 48 pixels, and the ratio set on the image brings it
  // back to 24 units when drawn.
  const qreal ratio = std::max({1.0, deviceRatio, painter.deviceTransform().mapRect(QRectF(0, 0, 1, 1)).width()});
  const QSize pixels = (rect.size() * ratio).toSize();
  if (pixels.isEmpty()) return;
  QImage image = tintedIcon(renderer, icon, pixels, color, icon.mirrorInRightToLeft && direction == Qt::RightToLeft);
  image.setDevicePixelRatio(ratio);
  painter.drawImage(rect.topLeft(), image);
}

IconView::IconView(UiIcon icon, int size, std::function<QColor()> color, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), size_(size), color_(std::move(color)) {
  setFixedSize(size, size);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

void IconView::setIcon(UiIcon icon) {
  if (icon == icon_) return;
  icon_ = std::move(icon);
  update();
}

void IconView::setColor(std::function<QColor()> color) {
  color_ = std::move(color);
  update();
}

void IconView::setRotation(qreal degrees) {
  rotation_ = degrees;
  update();
}

void IconView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (rotation_ != 0) {
    // Moves the origin to the centre and back, so the icon turns in place.
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(rotation_);
    p.translate(-width() / 2.0, -height() / 2.0);
  }
  paintIcon(p, QRectF(rect()), icon_, currentColor(), layoutDirection());
}

}  // namespace tenvora

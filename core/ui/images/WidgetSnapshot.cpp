#include "core/ui/images/WidgetSnapshot.h"

#include <QPixmap>
#include <QWidget>

#ifdef Q_OS_LINUX
#include <sys/mman.h>

#include <cstdint>
#endif

namespace tenvora {
namespace {

// As grab() chooses: a widget that paints every pixel of itself gets an opaque picture, any other a
// transparent one, so that what it draws blends the same.
bool paintsOpaque(const QWidget& widget) {
  if (widget.testAttribute(Qt::WA_OpaquePaintEvent) || widget.testAttribute(Qt::WA_PaintOnScreen)) return true;
  if (widget.autoFillBackground()) {
    const QBrush& fill = widget.palette().brush(widget.backgroundRole());
    if (fill.style() != Qt::NoBrush && fill.isOpaque()) return true;
  }
  if (widget.isWindow() && !widget.testAttribute(Qt::WA_NoSystemBackground) &&
      !widget.testAttribute(Qt::WA_TranslucentBackground)) {
    const QBrush& window = widget.palette().brush(QPalette::Window);
    if (window.style() != Qt::NoBrush && window.isOpaque()) return true;
  }
  return false;
}

#ifdef Q_OS_LINUX
struct Mapping {
  void* start;
  size_t length;
};

// An image over fresh zeroed memory (transparent where it has alpha); empty when the memory cannot be mapped.
QImage hugePageImage(QSize size, QImage::Format format) {
  constexpr size_t kHuge = size_t(2) << 20;
  const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
  const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
  // One huge page more than needed, so that the pixels can start on a huge-page boundary.
  const size_t whole = (bytes + kHuge - 1) / kHuge * kHuge;
  const size_t length = whole + kHuge;
  void* start = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (start == MAP_FAILED) return {};
  auto* pixels = reinterpret_cast<uchar*>((reinterpret_cast<std::uintptr_t>(start) + kHuge - 1) & ~(kHuge - 1));
  madvise(pixels, whole, MADV_HUGEPAGE);  // only advice: without it the small pages still work
  auto* mapping = new Mapping{start, length};
  return QImage(
      pixels, size.width(), size.height(), bytesPerLine, format,
      [](void* info) {
        auto* m = static_cast<Mapping*>(info);
        munmap(m->start, m->length);
        delete m;
      },
      mapping);
}
#endif

QImage blankImage(QSize size, QImage::Format format) {
#ifdef Q_OS_LINUX
  if (QImage image = hugePageImage(size, format); !image.isNull()) return image;
#endif
  QImage image(size, format);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

QPixmap widgetSnapshot(QWidget* widget) {
  if (!widget || widget->size().isEmpty()) return {};
  // Rendered through a painter, a widget not shown yet places some children apart from where grab()
  // places them.
  if (!widget->isVisible()) return widget->grab();
  const qreal ratio = widget->devicePixelRatioF();
  const QImage::Format format = paintsOpaque(*widget) ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied;
  QImage image = blankImage((QSizeF(widget->size()) * ratio).toSize(), format);
  if (image.isNull()) return {};
  // A picture over the same pixels: drawn like grab()'s, and drawing it needs no conversion.
  QPixmap picture = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
  picture.setDevicePixelRatio(ratio);
  widget->render(&picture, QPoint(), QRegion(),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
  return picture;
}

}  // namespace tenvora

#include "core/ui/images/WidgetSnapshot.h"

#include <QWidget>

#ifdef Q_OS_LINUX
#include <sys/mman.h>

#include <cstdint>
#endif

namespace tenvora {
namespace {

constexpr QImage::Format kFormat = QImage::Format_ARGB32_Premultiplied;

#ifdef Q_OS_LINUX
struct Mapping {
  void* start;
  size_t length;
};

// A transparent image over fresh zeroed memory; empty when the memory cannot be mapped.
QImage hugePageImage(QSize size) {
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
      pixels, size.width(), size.height(), bytesPerLine, kFormat,
      [](void* info) {
        auto* m = static_cast<Mapping*>(info);
        munmap(m->start, m->length);
        delete m;
      },
      mapping);
}
#endif

QImage transparentImage(QSize size) {
#ifdef Q_OS_LINUX
  if (QImage image = hugePageImage(size); !image.isNull()) return image;
#endif
  QImage image(size, kFormat);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

QImage widgetSnapshot(QWidget* widget) {
  if (!widget || widget->size().isEmpty()) return {};
  const qreal ratio = widget->devicePixelRatioF();
  QImage image = transparentImage((QSizeF(widget->size()) * ratio).toSize());
  if (image.isNull()) return {};
  image.setDevicePixelRatio(ratio);
  widget->render(&image, QPoint(), QRegion(),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
  return image;
}

}  // namespace tenvora

/*
 * Shrinks large pictures by decoding, scaling and re-encoding them in a single pass, and wraps
 * that blocking work in a coroutine that awaits a worker thread.
 */
#include "features/property/data/ImageCompression.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

namespace tenvora {

Result<std::string> compressImageBytes(const std::string& bytes, const std::string& fileName) {
  // Below 102400 bytes the input returns before any decoding; exactly 102400 bytes are already
  // re-encoded.
  if (bytes.size() < kCompressedImageTarget) return bytes;
  QImage image;
  if (!image.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())))
    return Failure::server("The picture " + fileName + " is no image that can be read");
  // A JPEG at quality 80 takes roughly its share of the original's bytes per pixel: scale the area toward it.
  const double ratio = static_cast<double>(kCompressedImageTarget) / static_cast<double>(bytes.size());
  // The root turns an area ratio into a factor per side. At 1600 KB the ratio is 0.0625, its root
  // 0.25 and the side 0.375, so 4000 pixels become 1500. Up to 225 KB the result reaches 1.0 and
  // the picture is re-encoded at full size.
  const double side = std::clamp(std::sqrt(ratio) * 1.5, 0.1, 1.0);
  if (side < 1.0)
    image = image.scaled(std::max(1, static_cast<int>(image.width() * side)),
                         std::max(1, static_cast<int>(image.height() * side)), Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "JPEG", 80)) return Failure::server("The picture " + fileName + " could not be encoded");
  return std::string(out.constData(), static_cast<std::size_t>(out.size()));
}

PictureCompressor defaultImageCompressor() {
  return [](std::string bytes, std::string fileName) -> QCoro::Task<Result<std::string>> {
    QFuture<Result<std::string>> work = QtConcurrent::run(
        [bytes = std::move(bytes), fileName = std::move(fileName)] { return compressImageBytes(bytes, fileName); });
    auto result = co_await work;
    co_return result;
  };
}

}  // namespace tenvora

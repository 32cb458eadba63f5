#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace tenvora::test {

// The encoded bytes of a plain picture, for uploads and previews that need a real image file.
inline QByteArray imageBytes(QSize size, QColor fill, const char* format = "PNG") {
  QImage image(size, QImage::Format_RGB32);
  image.fill(fill);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

}  // namespace tenvora::test

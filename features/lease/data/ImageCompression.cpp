/*
 * Shrinks images by running up to three decode, resize and JPEG encode passes, and picks a file
 * extension from leading bytes. compressImageBytes leads to compress, which chooses the passes
 * from the input size and each result; compressInWorker packs a pass into a job for the injected
 * worker. The default worker runs compressionWorkerMain on Qt's thread pool while the coroutine
 * waits.
 */
#include "features/lease/data/ImageCompression.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

#include "core/calendar/format/CompressionLog.h"
#include "core/calendar/format/FileSize.h"
#include "core/foundation/AppLog.h"

namespace tenvora {
namespace {
std::string sizeText(qsizetype bytes) { return formatFileSize(bytes).toStdString(); }
void info(const QString& line) { appLog(line.toStdString(), LogLevel::info); }
}  // namespace

QByteArray compressionWorkerMain(const ImageCompressionJob& job) {
  try {
    QImage image;
    if (!image.loadFromData(job.bytes)) return job.bytes;
    if (job.resizePercent) {
      // Rounds to the nearest pixel: 1001 wide at 50% is 500.5 and becomes 501. One pixel at 25%
      // rounds to 0, so the floor of 1 below keeps the target size valid.
      const int width = static_cast<int>(std::lround(image.width() * *job.resizePercent / 100.0));
      const int height = static_cast<int>(std::lround(image.height() * *job.resizePercent / 100.0));
      // Smooth downscaling in Qt averages the source area of each target pixel.
      image = image.scaled(std::max(width, 1), std::max(height, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPEG", job.quality)) return job.bytes;
    return out;
  } catch (...) {
    return job.bytes;
  }
}

CompressionWorker threadedCompressionWorker() {
  return [](ImageCompressionJob job) -> QCoro::Task<QByteArray> {
    // The job is moved into the pool task, so the task owns its input. The outer lambda captures
    // nothing, so the coroutine does not depend on the std::function that started it.
    QFuture<QByteArray> pass = QtConcurrent::run([job = std::move(job)] { return compressionWorkerMain(job); });
    co_return co_await pass;
  };
}

// The worker never throws (it answers the input on any error), so no try block holds a co_await: g++ 12
// destroys the temporaries of such an expression twice.
QCoro::Task<QByteArray> ImageCompressor::compressInWorker(QByteArray bytes, std::optional<int> resizePercent) {
  // A QByteArray copy shares its data, so repeated passes over the same input do not duplicate it
  // here.
  ImageCompressionJob job{bytes, kCompressionQuality, resizePercent};
  auto pass = worker_(std::move(job));
  co_return co_await std::move(pass);
}

QCoro::Task<QByteArray> ImageCompressor::compressImageBytes(QByteArray bytes, QString fileName) {
  auto compressed = compress(bytes, fileName);
  co_return co_await std::move(compressed);
}

// A 12 MiB file starts at 50% and can only go on to 25%. A 6 MiB file gets a quality pass first,
// then 50%, then 25%, stopping as soon as a result is at most 102400 bytes.
QCoro::Task<QByteArray> ImageCompressor::compress(QByteArray bytes, QString name) {
  const DateTime start = clock_->nowUtc();
  const qsizetype size = bytes.size();
  // A file of exactly 102400 bytes is still compressed, while a result of exactly that size is
  // accepted below.
  if (size < kCompressionThresholdBytes) {
    appLog("⏭️ Image " + name.toStdString() + " (" + sizeText(size) +
               ") is below compression threshold. Skipping compression.",
           LogLevel::debug);
    co_return bytes;
  }
  info(QStringLiteral("🔄 Compressing image: %1 (%2)").arg(name, formatFileSize(size)));

  QByteArray result;
  const bool large = size > kLargeImageBytes;
  if (large) {
    info(QStringLiteral("📏 Large file detected (%1). Starting with 50% resize.").arg(formatFileSize(size)));
    result = co_await compressInWorker(bytes, 50);
  } else {
    if (size > kMediumImageBytes)
      info(QStringLiteral("📏 Medium file detected (%1). Trying quality compression first.").arg(formatFileSize(size)));
    result = co_await compressInWorker(bytes, std::nullopt);
  }
  info(QStringLiteral("📊 First pass result: %1 %2")
           .arg(formatFileSize(result.size()), large ? QStringLiteral("(with 50% resize)") : QStringLiteral("(quality only)")));

  // A large file has already had its 50% pass, so it skips this one. Each retry starts again from
  // the input bytes, so percentages do not multiply and JPEG losses do not add up.
  if (result.size() > kCompressionThresholdBytes && !large) {
    info(QStringLiteral("⚠️ Still large after quality compression. Applying 50% resize..."));
    result = co_await compressInWorker(bytes, 50);
    info(QStringLiteral("📊 After 50% resize: %1").arg(formatFileSize(result.size())));
  }
  if (result.size() > kCompressionThresholdBytes) {
    appLog("⚠️ Still large. Applying fallback resize to 25%...", LogLevel::warning);
    result = co_await compressInWorker(bytes, 25);
    info(QStringLiteral("📊 After 25% resize: %1").arg(formatFileSize(result.size())));
    if (result.size() > kCompressionThresholdBytes)
      appLog("⚠️ After all attempts, file is still " + sizeText(result.size()) + " > " +
                 sizeText(kCompressionThresholdBytes) + ". Consider using even lower resize percentages or quality.",
             LogLevel::warning);
  }
  co_return logCompressionResult(result, size, name, start, *clock_);
}

// Compression can hand its input back unchanged, so the bytes and not the file name decide.
// Anything without a PDF or PNG signature, empty input included, gets ".jpg".
QString storedFileExtension(const QByteArray& bytes) {
  if (bytes.startsWith("%PDF")) return QStringLiteral(".pdf");
  if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral(".png");
  return QStringLiteral(".jpg");
}

}  // namespace tenvora

#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/Clock.h"

namespace tenvora {

// Files below this are stored as they came; above it, images are re-encoded to get under it.
inline constexpr qsizetype kCompressionThresholdBytes = 102400;
inline constexpr qsizetype kLargeImageBytes = 10 * 1048576;  // starts with the 50% resize at once
inline constexpr qsizetype kMediumImageBytes = 5242880;
inline constexpr int kCompressionQuality = 25;

// The start message of one compression pass: every input, nothing shared with the UI thread.
struct ImageCompressionJob {
  QByteArray bytes;
  int quality = kCompressionQuality;
  std::optional<int> resizePercent;
};

// One pass on a worker thread: decode, resize by area averaging, encode as JPEG. Bytes that do not decode,
// and any error, give the input back.
QByteArray compressionWorkerMain(const ImageCompressionJob& job);

// Runs one pass and answers its bytes; the default runs compressionWorkerMain on a worker thread.
using CompressionWorker = std::function<QCoro::Task<QByteArray>(ImageCompressionJob)>;
CompressionWorker threadedCompressionWorker();

// Brings images to about 100 KB: a quality pass, then a 50% and a 25% resize of the input when still larger
// (a file above 10 MiB starts with the 50% resize). Never fails: on any error the input comes back.
class ImageCompressor {
 public:
  explicit ImageCompressor(CompressionWorker worker = threadedCompressionWorker(),
                           std::shared_ptr<Clock> clock = systemClock())
      : worker_(std::move(worker)), clock_(std::move(clock)) {}

  QCoro::Task<QByteArray> compressImageBytes(QByteArray bytes, QString fileName);
  QCoro::Task<QByteArray> compressInWorker(QByteArray bytes, std::optional<int> resizePercent);

 private:
  QCoro::Task<QByteArray> compress(QByteArray bytes, QString fileName);
  CompressionWorker worker_;
  std::shared_ptr<Clock> clock_;
};

// The extension a stored file gets from its content: ".pdf" for a PDF, ".png" for a PNG, else ".jpg".
QString storedFileExtension(const QByteArray& bytes);

}  // namespace tenvora

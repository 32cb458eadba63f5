/*
 * Reports one finished compression to the log and hands the bytes back, so a call can wrap the
 * value being returned. A result above the target size adds a warning but is not rejected.
 */
#include "core/calendar/format/CompressionLog.h"

#include <chrono>

#include "core/calendar/format/FileSize.h"
#include "core/foundation/AppLog.h"

namespace tenvora {

QByteArray logCompressionResult(const QByteArray& compressed, std::int64_t sizeBefore, const QString& fileName,
                                const DateTime& startTime, const Clock& clock) {
  const std::int64_t sizeAfter = compressed.size();
  // An empty original has nothing to reduce; report 0 rather than a division by zero.
  const double reduction =
      sizeBefore > 0 ? static_cast<double>(sizeBefore - sizeAfter) / static_cast<double>(sizeBefore) * 100.0 : 0.0;
  // The start time should come from the same clock, or the difference means nothing. Fractions of
  // a millisecond are cut off.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock.nowUtc().difference(startTime));
  // All five values are filled in by one arg call, so a "%2" inside a file name is not taken for a
  // placeholder.
  const QString line = QStringLiteral("✅ Compressed %1: %2 → %3 (%4% reduction) in %5ms")
                           .arg(fileName, formatFileSize(sizeBefore), formatFileSize(sizeAfter),
                                QString::number(reduction, 'f', 1), QString::number(elapsed.count()));
  appLog(line.toStdString(), LogLevel::info);
  // Exactly 2,097,152 bytes still meets the target and gives no warning.
  if (sizeAfter > kCompressedPictureTargetBytes) {
    const QString warning = QStringLiteral("\u26A0\uFE0F Compressed file still exceeds target: %1 > %2")
                                .arg(formatFileSize(sizeAfter), formatFileSize(kCompressedPictureTargetBytes));
    appLog(warning.toStdString(), LogLevel::warning);
  }
  return compressed;
}

}  // namespace tenvora

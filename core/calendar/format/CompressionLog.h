#pragma once
#include <cstdint>

#include <QByteArray>
#include <QString>

#include "core/foundation/Clock.h"
#include "core/foundation/DateTime.h"

namespace tenvora {

// Above this a compressed picture is still too large; logged as a warning.
inline constexpr std::int64_t kCompressedPictureTargetBytes = 2 * 1024 * 1024;

// Logs the sizes before and after, the reduction and the time taken; returns the bytes unchanged.
QByteArray logCompressionResult(const QByteArray& compressed, std::int64_t sizeBefore, const QString& fileName,
                                const DateTime& startTime, const Clock& clock = *systemClock());

}  // namespace tenvora

#include "core/calendar/format/FileSize.h"

#include <cmath>

namespace tenvora {
namespace {
constexpr std::int64_t kKilobyte = 1024;
constexpr std::int64_t kMegabyte = 1024 * 1024;

// Rounded half away from zero, as the size texts show it.
QString fixed(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  return QString::number(std::round(value * scale) / scale, 'f', decimals);
}
}  // namespace

QString formatFileSize(std::int64_t bytes) {
  if (bytes < kKilobyte) return QString::number(bytes) + QStringLiteral(" B");
  if (bytes < kMegabyte) return fixed(static_cast<double>(bytes) / kKilobyte, 1) + QStringLiteral(" KB");
  return fixed(static_cast<double>(bytes) / kMegabyte, 2) + QStringLiteral(" MB");
}

}  // namespace tenvora

/*
 * Removes commas wherever they stand, so "1,2,3" reads as 123, and trims before parsing.
 */
#include "core/l10n/AmountText.h"

#include <cmath>

namespace tenvora {

double parseAmountText(const QString& text) {
  QString plain = text;
  plain.remove(u',');
  bool ok = false;
  const double value = plain.trimmed().toDouble(&ok);
  return ok && std::isfinite(value) ? value : 0.0;
}

}  // namespace tenvora

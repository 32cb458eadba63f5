#pragma once
#include <QString>

namespace tenvora {

// "12,500.50" gives 12500.5: thousands separators dropped, the rest read as a decimal number.
// A text that does not read as a finite number gives 0.
double parseAmountText(const QString& text);

}  // namespace tenvora

#pragma once
#include <QString>

namespace tenvora {

// "1234567" becomes "1,234,567": a "," between every three digits counted from the right.
QString groupThousands(const QString& digits);

}  // namespace tenvora

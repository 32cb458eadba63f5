#pragma once
#include <QString>

namespace tenvora {

// A stored amount as a money field's prefill: the base-currency number itself, thousands grouped with ",",
// its decimals kept ("1,500.5"), no symbol. Reading it back (readBackAmount) gives the same number.
QString exactGroupedAmount(double amount);

}  // namespace tenvora

#pragma once
#include <QString>

namespace tenvora {

// The symbol of a three-letter currency code; an unlisted code is its own symbol.
QString currencySymbolFor(const QString& currencyCode);

// en_US grouping: "ETB" in whole units followed by " Br" (1,250 Br); any other code with two
// decimals after its symbol and a space ($ 1,250.00, $ -5.00).
QString formatPdfAmount(const QString& currencyCode, double amount);

}  // namespace tenvora

#pragma once
#include <string>

namespace tenvora {

// One currency of a country: ISO 4217 code, name and display symbol (empty when none is known).
struct CurrencyInfo {
  std::string code;
  std::string name;
  std::string symbol;

  bool operator==(const CurrencyInfo&) const = default;

  // Stands for a currency code that the country data does not know.
  static CurrencyInfo unknown() { return {"???", "Unknown", "?"}; }
};

}  // namespace tenvora

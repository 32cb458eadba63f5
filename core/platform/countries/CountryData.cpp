/*
 * Joins the two bundled tables into one list of country entries, built once on the first call and
 * then shared.
 */
#include "core/platform/countries/CountryData.h"

namespace tenvora {

const std::vector<CountryDataEntry>& bundledCountryData() {
  static const std::vector<CountryDataEntry> data = [] {
    std::vector<CountryDataEntry> out;
    const auto currencies = bundledCurrencies();
    for (const auto& row : bundledCountries()) {
      CountryDataEntry entry{row.code, row.name, row.dialRoot, {}, row.flag, {}};
      // A row with start 5 and count 2 takes currencies 5 and 6; the size check cuts off a range
      // that runs past the table.
      for (std::size_t i = row.currencyStart; i < row.currencyStart + row.currencyCount && i < currencies.size(); ++i) {
        entry.currencies.push_back({currencies[i].code, currencies[i].name, currencies[i].symbol});
      }
      out.push_back(std::move(entry));
    }
    return out;
  }();
  return data;
}

}  // namespace tenvora

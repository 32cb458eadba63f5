/*
 * Builds the dropdowns for picking a country, a base currency and an exchange currency. Each
 * function finds the current entry from a stored code, hands the choices to an AppDropdown and
 * passes a pick on through onPick. Nothing is stored here: the caller acts on the pick. The code
 * of the current entry is copied into the row builder, so the bold row stays the one found at
 * building, and a new selection is marked only in a newly built menu.
 */
#include "features/settings/presentation/pages/LocalizationMenus.h"

#include <QHBoxLayout>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/widgets/CountryFlag.h"
#include "features/settings/presentation/pages/SettingsControls.h"

namespace tenvora {

QWidget* countryMenu(CountryCurrencyService& countries, const std::string& selectedCountryCode,
                     std::function<void(CountryInfo)> onPick) {
  const CountryInfo current = countries.countryByCode(selectedCountryCode);
  auto* menu = new AppDropdown<CountryInfo>(
      {.items = countries.allCountries(),
       .value = current,
       .onChanged =
           [onPick = std::move(onPick)](const std::optional<CountryInfo>& c) {
             // The dropdown reports an optional; an empty one is dropped here, so onPick runs only
             // with a real country.
             if (c) onPick(*c);
           },
       .itemBuilder = [code = current.code](const std::optional<CountryInfo>& c, bool,
                                            std::function<void()>) -> QWidget* {
         return c ? countryEntryRow(*c, c->code == code) : nullptr;
       },
       .selectedBuilder = [](const std::optional<CountryInfo>& c) -> QWidget* {
         if (!c) return nullptr;
         auto* box = new QWidget;
         auto* l = new QHBoxLayout(box);
         l->setContentsMargins(8, 0, 2, 0);
         l->setSpacing(6);
         l->addWidget(countryFlag(QString::fromStdString(c->code), 20, 28));
         l->addWidget(new TextView(QString::fromStdString(c->code), appFont(13, 600), [] { return theme().onSurface; }));
         l->addStretch(1);
         return box;
       },
       .useSelectedBuilder = true,
       .look = {.width = 150, .autoWidth = true, .minWidth = 200, .maxWidth = 500, .style = "search"}});
  menu->setFixedSize(150, 40);
  return menu;
}

QWidget* baseCurrencyMenu(CountryCurrencyService& countries, const std::string& selectedCountryCode,
                          const std::string& baseCurrencyCode, std::function<void(CurrencyInfo)> onPick) {
  const CountryInfo country = countries.countryByCode(selectedCountryCode);
  std::optional<CurrencyInfo> current;
  // Works on the country's own list, so a base currency kept from another country finds no match
  // and falls through to the fallback below.
  for (const auto& c : country.currencies)
    if (c.code == baseCurrencyCode) {
      current = c;
      break;
    }
  // Two fallbacks in turn: the currency the service names for the country, and if that lookup
  // fails, an entry with just the default code and no name or symbol text. After this current has
  // a value, which the pill and the row builder rely on when they read current->code.
  if (!current) {
    const auto own = CountryCurrencyService::currencyOf(country);
    current = own.ok() ? own.value() : CurrencyInfo{country.defaultCurrencyCode, "", ""};
  }
  // With no currency or a single one there is nothing to choose, so a pill without an action is
  // returned and onPick is dropped. Two currencies are the least that give a dropdown.
  if (country.currencies.size() < 2) return settingsPill(UiString::plain(QString::fromStdString(current->code)));
  auto* menu = new AppDropdown<CurrencyInfo>(
      {.items = country.currencies,
       .value = current,
       .onChanged =
           [onPick = std::move(onPick)](const std::optional<CurrencyInfo>& c) {
             if (c) onPick(*c);
           },
       .itemBuilder = [code = current->code](const std::optional<CurrencyInfo>& c, bool,
                                             std::function<void()>) -> QWidget* {
         // Rows are matched by code alone. If the fallback's code is not in the country's list, no
         // row is bold.
         return c ? currencyEntryRow(*c, c->code == code) : nullptr;
       },
       .selectedBuilder = [](const std::optional<CurrencyInfo>& c) -> QWidget* {
         return c ? new TextView(QString::fromStdString(c->code), appFont(13, 700), [] { return theme().onSurface; })
                  : nullptr;
       },
       .useSelectedBuilder = true,
       .look = {.width = 200, .minWidth = 200, .maxWidth = 200}});
  menu->setFixedSize(110, 40);
  return menu;
}

QWidget* exchangeCurrencyMenu(CountryCurrencyService& countries, const std::string& selectedCurrencyCode,
                              std::function<void(CurrencyInfo)> onPick) {
  const auto choices = exchangeCurrencies(countries);
  std::optional<CurrencyInfo> current;
  for (const auto& c : choices)
    if (c.code == selectedCurrencyCode) {
      current = c;
      break;
    }
  // An unknown code selects the first choice for display only; onPick is not called for it. With
  // no choices at all current stays empty, which is why the row builder's capture tests it before
  // reading the code.
  if (!current && !choices.empty()) current = choices.front();
  auto* menu = new AppDropdown<CurrencyInfo>(
      {.items = choices,
       .value = current,
       .onChanged =
           [onPick = std::move(onPick)](const std::optional<CurrencyInfo>& c) {
             if (c) onPick(*c);
           },
       .itemBuilder = [code = current ? current->code : std::string()](
                          const std::optional<CurrencyInfo>& c, bool, std::function<void()>) -> QWidget* {
         return c ? currencyEntryRow(*c, c->code == code) : nullptr;
       },
       .selectedBuilder = [](const std::optional<CurrencyInfo>& c) -> QWidget* {
         return c ? new TextView(QString::fromStdString(c->code), appFont(13, 700), [] { return theme().onSurface; })
                  : nullptr;
       },
       .useSelectedBuilder = true,
       .look = {.autoWidth = true, .minWidth = 200, .maxWidth = 500, .style = "search"}});
  menu->setFixedSize(110, 40);
  return menu;
}

}  // namespace tenvora

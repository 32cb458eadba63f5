#pragma once
#include <QString>
#include <QWidget>

#include <functional>

#include "core/platform/countries/CountryCurrencyService.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"
#include "core/ui/theme/ThemeMode.h"

class QScrollArea;

namespace tenvora {

class CraftedButton;

// The fixed names of the theme modes ("System", "Light", "Dark") and their icons.
QString themeModeName(ThemeMode mode);
UiIcon themeModeIcon(ThemeMode mode);

// The theme selector of the settings page and drawer over system, light and dark.
AppDropdown<ThemeMode>* themeModeMenu(ThemeMode current, int width, std::function<void(ThemeMode)> onPick,
                                      QWidget* parent = nullptr);

// A small rounded pill (radius 20) with bold primary text on the primary colour at 10 %; no action
// unless given one.
CraftedButton* settingsPill(UiString text, std::function<void()> onPressed = {}, QWidget* parent = nullptr);

// The two texts of the language and calendar pills.
QString languageName(const std::string& code);      // "English" for "en", else "አማርኛ"
QString languageShortName(const std::string& code); // "EN" for "en", else "አማ"
UiString calendarPillText(bool ethiopian);  // the keys "ec" and "gc"

// The currency choices of the exchange menu: every country's currencies in order, each once.
std::vector<CurrencyInfo> exchangeCurrencies(CountryCurrencyService& countries);

// The row of a currency: its name, a space and the code in parentheses; bold when current.
QWidget* currencyEntryRow(const CurrencyInfo& currency, bool current);
// The row of a country: its flag and name; bold when current.
QWidget* countryEntryRow(const CountryInfo& country, bool current);

// Initials: the first character of each name, upper-cased (an empty name gives nothing).
QString initialsOf(const std::string& firstName, const std::string& lastName);
// "first last" when either is set, else the text of "defaultUserName".
QString displayNameOf(const std::string& firstName, const std::string& lastName);
// The e-mail, or the text of "noEmailProvided".
QString displayEmailOf(const std::string& email);

// A frameless scroll area over the page's own background.
QScrollArea* settingsScroll();

}  // namespace tenvora

/*
 * Makes the small widgets and texts that the settings page, its drawer and the localization menus
 * have in common: the theme dropdown, pills, list rows, the merged currency list and the user's
 * name, initials and e-mail. The functions keep no state; each builds its result from its
 * arguments and leaves the reaction to a click to the callback it was given. Colours are passed as
 * lambdas that read theme() when called, so a widget is not tied to the colours in force when it
 * was built.
 */
#include "features/settings/presentation/pages/SettingsControls.h"

#include <QHBoxLayout>
#include <QScrollArea>

#include <algorithm>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/auth/presentation/widgets/CountryFlag.h"

namespace tenvora {

QString themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light: return QStringLiteral("Light");
    case ThemeMode::dark: return QStringLiteral("Dark");
    // Covers ThemeMode::system and also any value outside the enum, here and in themeModeIcon, so
    // name and icon agree.
    default: return QStringLiteral("System");
  }
}

UiIcon themeModeIcon(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light: return icons::lightMode();
    case ThemeMode::dark: return icons::darkMode();
    default: return icons::systemMode();
  }
}

namespace {
constexpr int kThemeFieldChrome = 8 + 8 + 24;  // the field's insets and its arrow
// Repeats the measures set in themeEntryRow: left inset 6, icon 16, spacing 4 and right inset 2,
// 28 in all. Change both together, or themeModeMenu reckons too little width and names are cut.
constexpr int kThemeEntryChrome = 6 + 16 + 4 + 2;  // the entry's insets, icon and gap

QWidget* themeEntryRow(ThemeMode mode, bool current) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(6, 0, 2, 0);
  layout->setSpacing(4);
  layout->addWidget(new IconView(themeModeIcon(mode), 16, [] { return theme().primary; }));
  auto* name = new TextView(themeModeName(mode), appFont(12, current ? 700 : 500), [] { return theme().onSurface; });
  // Cuts the name with an ellipsis if the row gets less room than themeModeMenu reckoned.
  name->setElided(true);
  layout->addWidget(name, 1);
  return row;
}

}  // namespace

AppDropdown<ThemeMode>* themeModeMenu(ThemeMode current, int width, std::function<void(ThemeMode)> onPick,
                                      QWidget* parent) {
  // Comes before the rows that ask for the mode icons are built.
  ensureAuthAssets();
  // The given width is the least: the field grows to its widest name rather than cut it.
  const QFontMetrics bold(appFont(12, 700));
  // Measured in the bold font because the current entry is drawn bold and any of the three may be
  // current. Each name needs 40 + 28 + its advance + 2: with a width of 100, a name 45 wide needs
  // 115, so the width becomes 115; one 25 wide needs 95 and leaves it at 100.
  for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark})
    width = std::max(width, kThemeFieldChrome + kThemeEntryChrome + bold.horizontalAdvance(themeModeName(mode)) + 2);
  auto* menu = new AppDropdown<ThemeMode>(
      {.items = {ThemeMode::system, ThemeMode::light, ThemeMode::dark},
       .value = current,
       .onChanged =
           [onPick](const std::optional<ThemeMode>& mode) {
             // Both are tested: the selection may be empty, and the caller may have passed no
             // callback, which would throw when called.
             if (mode && onPick) onPick(*mode);
           },
       .itemBuilder = [current](const std::optional<ThemeMode>& mode, bool, std::function<void()>) -> QWidget* {
         return mode ? themeEntryRow(*mode, *mode == current) : nullptr;
       },
       .look = {.width = qreal(width), .minWidth = qreal(width), .maxWidth = qreal(width),
                .borderRadius = CornerRadii::all(16)}},
      parent);
  // The field gets the same width as the list set in look, so the two line up.
  menu->setFixedSize(width, 40);
  return menu;
}

CraftedButton* settingsPill(UiString text, std::function<void()> onPressed, QWidget* parent) {
  // Must be read before onPressed is moved into the button's arguments below; a moved-from
  // function no longer tells whether an action was given.
  const bool passive = !onPressed;
  auto* pill = new CraftedButton({.label = std::move(text),
                                  .onPressed = std::move(onPressed),
                                  .backgroundColor = [] { return withOpacity(theme().primary, 0.1); },
                                  .labelColor = [] { return theme().primary; },
                                  .fontSize = 13,
                                  .fontWeight = 700,
                                  .height = 30,
                                  .padding = {12, 4, 12, 4},
                                  .radius = 20,
                                  .keepColorsWhenDisabled = true,
                                  .passive = passive},
                                 parent);
  // A pill that only shows its row's value leaves the click to the row.
  if (passive) pill->setAttribute(Qt::WA_TransparentForMouseEvents);
  return pill;
}

QString languageName(const std::string& code) {
  return code == "en" ? QStringLiteral("English") : QStringLiteral("አማርኛ");
}
QString languageShortName(const std::string& code) {
  return code == "en" ? QStringLiteral("EN") : QStringLiteral("አማ");
}
UiString calendarPillText(bool ethiopian) { return ethiopian ? "ec" : "gc"; }

// Keeps the first occurrence of each currency, judged by CurrencyInfo's ==, so the order follows
// the countries. Lists of A, B and then B, C give A, B, C. Every candidate is searched for in the
// whole result so far, and the list is built anew on each call.
std::vector<CurrencyInfo> exchangeCurrencies(CountryCurrencyService& countries) {
  std::vector<CurrencyInfo> out;
  for (const CountryInfo& country : countries.allCountries())
    for (const CurrencyInfo& currency : country.currencies)
      if (std::find(out.begin(), out.end(), currency) == out.end()) out.push_back(currency);
  return out;
}

QWidget* currencyEntryRow(const CurrencyInfo& currency, bool current) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 0, 8, 0);
  auto* text = new TextView(QString::fromStdString(currency.name + " (" + currency.code + ")"),
                            appFont(14, current ? 700 : 400), [] { return theme().onSurface; });
  text->setElided(true);
  layout->addWidget(text, 1);
  return row;
}

QWidget* countryEntryRow(const CountryInfo& country, bool current) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->setSpacing(8);
  layout->addWidget(smallCountryFlag(QString::fromStdString(country.code)));
  // A country without a name still gets a row, with "N/A" beside the flag found by its code.
  auto* name = new TextView(QString::fromStdString(country.name.empty() ? "N/A" : country.name),
                            appFont(14, current ? 700 : 400), [] { return theme().onSurface; });
  name->setElided(true);
  layout->addWidget(name, 1);
  return row;
}

// Converts to QString before cutting, because left(1) must take a character and not a UTF-8 byte:
// an Amharic letter is three bytes in the std::string. An empty name needs no test, as left(1) of
// it is empty; "abel" and "" give "A".
QString initialsOf(const std::string& firstName, const std::string& lastName) {
  const QString first = QString::fromStdString(firstName);
  const QString last = QString::fromStdString(lastName);
  return (first.left(1) + last.left(1)).toUpper();
}

QString displayNameOf(const std::string& firstName, const std::string& lastName) {
  if (firstName.empty() && lastName.empty()) return translate("defaultUserName");
  return QString::fromStdString(firstName + " " + lastName);
}

QString displayEmailOf(const std::string& email) {
  return email.empty() ? translate("noEmailProvided") : QString::fromStdString(email);
}

QScrollArea* settingsScroll() {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // Lets the content widget, set later by the caller, take the viewport's width instead of keeping
  // its own size.
  scroll->setWidgetResizable(true);
  // Without this the viewport would fill itself with the palette colour and hide the surface
  // painted behind it.
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

}  // namespace tenvora

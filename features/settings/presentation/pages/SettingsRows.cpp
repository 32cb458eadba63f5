/*
 * Builds the rows of a settings category with the controls at their ends, and keeps those controls
 * in step with the settings. buildRows picks the rows, makeControl creates a control from shown_,
 * and makeRow wraps it in a tile and records it in rows_. Taps and controls send their changes out
 * through the page's actions and deps_; the resulting state comes back through refreshControls.
 * The string keys tie these steps together, so a key has to be spelled the same in each of them.
 */
#include "features/settings/presentation/pages/SettingsPage.h"

#include <QHBoxLayout>

#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/buttons/ToggleSwitch.h"
#include "core/ui/cards/AppListTile.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/settings/presentation/SettingsEvent.h"
#include "features/settings/presentation/pages/LocalizationMenus.h"
#include "features/settings/presentation/pages/SettingsControls.h"
#include "features/settings/presentation/pages/SettingsSections.h"

namespace tenvora {

// The trailing widget sits in a slot of its own, so refreshControls can exchange the control
// without touching the tile around it.
QWidget* SettingsPage::makeRow(const QString& key, const UiIcon& icon, QWidget* control, std::function<void()> onTap) {
  auto* title = new TextView({}, appFont(14, 600), [] { return theme().onSurface; });
  title->setTextKey(key);
  auto* slot = new QWidget;
  auto* slotLayout = new QHBoxLayout(slot);
  slotLayout->setContentsMargins(0, 0, 0, 0);
  QWidget* trailing = control;
  // A row without a control ends in a chevron. The null is still what gets recorded, so control()
  // returns null for such a row and not the chevron.
  if (!trailing) {
    trailing = new IconView(icons::chevronRight(), 20, [] { return theme().hint; });
  }
  slotLayout->addWidget(trailing);
  auto* tile = new AppListTile({.padding = {8, 6, 8, 6},
                                .backgroundColor = [] { return QColor(Qt::transparent); },
                                .leading = settingsTintedIcon(icon, 20, 36, 12),
                                .title = title,
                                .trailing = slot,
                                .onTap = std::move(onTap)});
  rows_.push_back({key, tile, control, slot});
  return tile;
}

// Each row made here is also appended to rows_, so the caller has to clear that list before
// building again. With a key in it twice, the lookups would stop at the first, older row.
std::vector<QWidget*> SettingsPage::buildRows(SettingsCategory category) {
  std::vector<QWidget*> out;
  auto chevron = [&](const QString& key, const UiIcon& icon, std::function<void()> onTap) {
    out.push_back(makeRow(key, icon, nullptr, std::move(onTap)));
  };
  switch (category) {
    case SettingsCategory::appPreferences:
      // The empty tap handler leaves the control as the only way to change the setting.
      out.push_back(makeRow("theme", icons::lightMode(), makeControl("theme"), {}));
      out.push_back(makeRow("notifications", icons::notifications(), makeControl("notifications"), {}));
      break;
    case SettingsCategory::localizations:
      out.push_back(makeRow("language", icons::message(), makeControl("language"), [this] {
        // Switches between two languages: "en" becomes "am", and any other value becomes "en". The
        // pill is not touched here; it is replaced once the new settings state arrives.
        if (auto s = deps_.settings()) s->add(ChangeLanguage{s->state().settings.preferredLanguage == "en" ? "am" : "en"});
      }));
      out.push_back(makeRow("country", icons::home(), makeControl("country"), {}));
      out.push_back(makeRow("currency", icons::payments(), makeControl("currency"), {}));
      out.push_back(makeRow("exchangeCurrency", icons::payments(), makeControl("exchangeCurrency"), {}));
      out.push_back(makeRow("calendar", icons::calendar(), makeControl("calendar"), [this] {
        if (auto s = deps_.settings()) s->add(ToggleCalendarType{});
      }));
      break;
    case SettingsCategory::accountSettings:
      chevron("changeEmail", icons::mail(), [this] {
        if (deps_.openChangeEmail) deps_.openChangeEmail(this);
      });
      chevron("changePassword", icons::key(), [this] {
        if (deps_.openChangePassword) deps_.openChangePassword(this);
      });
      chevron("personalInfo", icons::person(), [this] {
        if (deps_.openPersonalInfo) deps_.openPersonalInfo(this);
      });
      chevron("termsOfService", icons::sheetTitle(), [this] {
        if (deps_.push) deps_.push("/terms-service");
      });
      chevron("privacyPolicy", icons::lock(), [this] {
        if (deps_.push) deps_.push("/privacy-policy");
      });
      break;
    case SettingsCategory::support:
      chevron("helpAndSupport", icons::message(), [this] {
        if (deps_.push) deps_.push("/help-support");
      });
      chevron("aboutApp", icons::info(), [this] {
        if (deps_.openAbout) deps_.openAbout(this);
      });
      break;
  }
  return out;
}

// Reads shown_, which has to hold the wanted settings before the call. An unknown key gives null.
// The country and currency menus dereference deps_.countries, so it must be set when those rows
// are built.
QWidget* SettingsPage::makeControl(const QString& key) {
  const Settings& s = shown_;
  if (key == "theme") return themeModeMenu(s.themeMode, 120, [this](ThemeMode m) { chooseTheme(m); });
  if (key == "notifications") {
    return new ToggleSwitch(s.notificationsEnabled, [this](bool on) { (void)toggleNotificationsFromSettings(on); });
  }
  if (key == "language") {
    // The language and calendar pills only display a value; the tap handlers of their rows make
    // the change.
    return settingsPill(UiString::plain(languageName(s.preferredLanguage)));
  }
  if (key == "calendar") return settingsPill(calendarPillText(s.useEthiopianCalendar));
  if (key == "country") {
    return countryMenu(*deps_.countries, s.selectedCountryCode, [this](CountryInfo c) { (void)chooseCountry(std::move(c)); });
  }
  if (key == "currency") {
    return baseCurrencyMenu(*deps_.countries, s.selectedCountryCode, s.baseCurrencyCode,
                            [this](CurrencyInfo c) { (void)chooseCurrency(std::move(c)); });
  }
  if (key == "exchangeCurrency") {
    return exchangeCurrencyMenu(*deps_.countries, s.selectedCurrencyCode,
                                [this](CurrencyInfo c) { chooseExchangeCurrency(c); });
  }
  return nullptr;
}

// Updates just the rows whose field differs between the two settings. With force set, rows are
// redone even for equal values, which resets a control that the user has moved while the settings
// stayed the same. Rows that end in a chevron have keys not listed here and are skipped.
void SettingsPage::refreshControls(const Settings& previous, const Settings& next, bool force) {
  for (Row& r : rows_) {
    bool redo = force;
    if (r.key == "theme") redo = true;
    else if (r.key == "notifications") redo = redo || previous.notificationsEnabled != next.notificationsEnabled;
    else if (r.key == "language") redo = redo || previous.preferredLanguage != next.preferredLanguage;
    else if (r.key == "country") redo = redo || previous.selectedCountryCode != next.selectedCountryCode;
    else if (r.key == "currency")
      redo = redo || previous.selectedCountryCode != next.selectedCountryCode ||
             previous.baseCurrencyCode != next.baseCurrencyCode;
    else if (r.key == "exchangeCurrency") redo = redo || previous.selectedCurrencyCode != next.selectedCurrencyCode;
    else if (r.key == "calendar") redo = redo || previous.useEthiopianCalendar != next.useEthiopianCalendar;
    else continue;
    if (!redo || !r.controlSlot) continue;
    if (r.key == "theme") {
      // The theme menu and the switch take the new value in place and stay the same widgets. A
      // control of another type falls through to the replacement below.
      if (auto* menu = dynamic_cast<AppDropdown<ThemeMode>*>(r.control)) {
        menu->setValue(next.themeMode);
        continue;
      }
    }
    if (r.key == "notifications") {
      if (auto* sw = dynamic_cast<ToggleSwitch*>(r.control)) {
        sw->setChecked(next.notificationsEnabled);
        continue;
      }
    }
    // Built from shown_, not from next, so the two must hold the same values; onSettings assigns
    // shown_ before it calls this.
    QWidget* fresh = makeControl(r.key);
    if (r.control) {
      r.controlSlot->layout()->removeWidget(r.control);
      // The old control may still be running the callback that led here, so its deletion is left
      // to the event loop.
      r.control->deleteLater();
    }
    // Recorded at once, so control() and the next refresh work with the new widget and not the one
    // being deleted.
    r.control = fresh;
    r.controlSlot->layout()->addWidget(fresh);
  }
}

QWidget* SettingsPage::row(const QString& titleKey) const {
  for (const Row& r : rows_)
    if (r.key == titleKey) return r.row;
  return nullptr;
}

// Null has two meanings here: no row with this key is in the content, or the row has no control.
QWidget* SettingsPage::control(const QString& titleKey) const {
  for (const Row& r : rows_)
    if (r.key == titleKey) return r.control;
  return nullptr;
}

// tiles_ is filled by the wide layout alone, so in the narrow one this returns null for every
// category.
QWidget* SettingsPage::categoryTile(SettingsCategory category) const {
  for (const auto& [c, w] : tiles_)
    if (c == category) return w;
  return nullptr;
}

}  // namespace tenvora

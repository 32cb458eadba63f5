/*
 * Drives the settings page inside a running application, or in a window of its own, and checks
 * both what the page shows and what the settings hold afterwards. Most tests build a
 * SettingsWorld, sign in, fetch the page through settingsTab(), act on a row, menu or button, and
 * then wait on w.now() before they look at widgets. The wait matters because a change goes from
 * widget to event to state and back to the widget. A frame() after a change settles layout and
 * animations, so the next click or read meets the finished page.
 */
#include <gtest/gtest.h>

#include "core/l10n/Translate.h"
#include "core/platform/SecureStoreMemory.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/text/TextView.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/buttons/ToggleSwitch.h"
#include "core/ui/cards/AppListTile.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/theme/NeutralColors.h"
#include "features/auth/data/AuthLocalDataSource.h"
#include "features/auth/domain/UserSession.h"
#include "features/auth/presentation/AuthBloc.h"
#include "tests/app_settings/SettingsWorld.h"

namespace tenvora::test {
namespace {

// Looks a row's control up by key and casts it to a dropdown of T. The result is null when the
// control is of another kind, which the one-currency check relies on: there the row holds a
// button, so the cast fails.
template <class T>
AppDropdown<T>* menu(SettingsPage* page, const QString& key) {
  return dynamic_cast<AppDropdown<T>*>(page->control(key));
}

// Returns the first country with at least that many currencies, or null if there is none. Asking
// for 2 is what makes currencies[1] valid in the caller.
const CountryInfo* countryWithCurrencies(CountryCurrencyService& countries, size_t atLeast) {
  for (const CountryInfo& c : countries.allCountries())
    if (c.currencies.size() >= atLeast) return &c;
  return nullptr;
}

// Moves the window across the limit between the layouts: at 599 all fourteen rows exist in one
// column, at 600 only the rows of the chosen category do.
TEST(SettingsPage, OneColumnBelow600AndTwoPanesFrom600WithTheSameState) {
  SettingsWorld w({599, 820});
  ASSERT_TRUE(w.asLandlord());
  SettingsPage* page = w.settingsTab();
  ASSERT_NE(page, nullptr);
  EXPECT_FALSE(page->twoPanes());
  for (const char* key : {"theme", "notifications", "language", "country", "currency", "exchangeCurrency", "calendar",
                          "changeEmail", "changePassword", "personalInfo", "termsOfService", "privacyPolicy",
                          "helpAndSupport", "aboutApp"})
    EXPECT_NE(page->row(key), nullptr) << key;

  w.app.resize({600, 820});
  w.frame();
  EXPECT_TRUE(page->twoPanes());
  // Nothing has been clicked yet, so this is the category the page starts with. The theme row
  // belongs to it and exists, while row() gives null for the language row until localizations is
  // chosen.
  EXPECT_EQ(page->pageState().selectedCategory, SettingsCategory::appPreferences);
  EXPECT_NE(page->row("theme"), nullptr);
  EXPECT_EQ(page->row("language"), nullptr);
  QTest::mouseClick(page->categoryTile(SettingsCategory::localizations), Qt::LeftButton);
  w.frame();
  EXPECT_NE(page->row("language"), nullptr);
  EXPECT_EQ(page->row("theme"), nullptr);

  // The chosen category outlives a trip through the narrow layout.
  w.app.resize({599, 820});
  // Lets the narrow layout take effect before the window widens again, so the selection really has
  // to survive the change of layout.
  w.frame();
  w.app.resize({900, 820});
  w.frame();
  EXPECT_EQ(page->pageState().selectedCategory, SettingsCategory::localizations);

  // The route shows the same page, pushed over the shell.
  w.app.push("/setting");
  w.frame();
  EXPECT_EQ(w.app.path(), "/setting");
  EXPECT_NE(w.app.page<SettingsPage>(), nullptr);
}

// Runs a list of actions in order and waits after each one until the settings satisfy its
// predicate. The cases build on each other: the second language case needs the first to have left
// "am", and the exchange case expects KES to be still the base currency from the country case
// before it. Reordering them breaks the expectations.
TEST(SettingsPage, EveryRowSendsItsEventAndShowsTheNewSettings) {
  SettingsWorld w;
  ASSERT_TRUE(w.asManager());
  SettingsPage* page = w.settingsTab();
  ASSERT_NE(page, nullptr);
  auto& countries = *w.app.registry().get<CountryCurrencyService>();
  // Two currencies are needed because a later case picks currencies[1] from the currency menu, and
  // a country with one currency has no such menu.
  const CountryInfo* twoCurrencies = countryWithCurrencies(countries, 2);
  ASSERT_NE(twoCurrencies, nullptr);
  const CountryInfo kenya = countries.countryByCode("KE");

  // One step of the sequence: what names it in a failure, act performs it on the page, and holds
  // tells from the settings whether it arrived.
  struct Case {
    const char* what;
    std::function<void()> act;
    std::function<bool(const Settings&)> holds;
  };
  const std::vector<Case> cases{
      {"language row: en -> am", [&] { tap(dynamic_cast<AppListTile*>(page->row("language"))->surface()); },
       [](const Settings& s) { return s.preferredLanguage == "am"; }},
      {"language row: am -> en", [&] { tap(dynamic_cast<AppListTile*>(page->row("language"))->surface()); },
       [](const Settings& s) { return s.preferredLanguage == "en"; }},
      {"calendar row", [&] { tap(dynamic_cast<AppListTile*>(page->row("calendar"))->surface()); },
       [](const Settings& s) { return s.useEthiopianCalendar; }},
      {"country menu sets both currencies", [&] { menu<CountryInfo>(page, "country")->pick(kenya); },
       [](const Settings& s) {
         // Picking a country moves both codes, so KE gives KES and KES. The next case picks USD
         // from the exchange menu and must leave KES as the base with USD as the selected
         // currency.
         return s.selectedCountryCode == "KE" && s.baseCurrencyCode == "KES" && s.selectedCurrencyCode == "KES";
       }},
      {"exchange menu sets the display currency only",
       [&] { menu<CurrencyInfo>(page, "exchangeCurrency")->pick(CurrencyInfo{"USD", "United States dollar", "$"}); },
       [](const Settings& s) { return s.baseCurrencyCode == "KES" && s.selectedCurrencyCode == "USD"; }},
      {"second country", [&] { menu<CountryInfo>(page, "country")->pick(*twoCurrencies); },
       [&](const Settings& s) { return s.selectedCountryCode == twoCurrencies->code; }},
      {"currency menu sets both",
       [&] { menu<CurrencyInfo>(page, "currency")->pick(twoCurrencies->currencies[1]); },
       [&](const Settings& s) {
         // Both codes move to the second currency here, unlike the exchange menu, which moved the
         // selected one alone.
         return s.baseCurrencyCode == twoCurrencies->currencies[1].code &&
                s.selectedCurrencyCode == twoCurrencies->currencies[1].code;
       }},
      {"notifications switch", [&] { dynamic_cast<ToggleSwitch*>(page->control("notifications"))->toggle(); },
       [](const Settings& s) { return !s.notificationsEnabled; }},
      {"theme menu", [&] { menu<ThemeMode>(page, "theme")->pick(ThemeMode::dark); },
       [](const Settings& s) { return s.themeMode == ThemeMode::dark; }},
  };
  for (const Case& c : cases) {
    // The lambdas capture this variable by reference, so each action works on the page fetched in
    // its own round. The call also selects the tab and settles it first.
    page = w.settingsTab();
    ASSERT_NE(page->row("theme"), nullptr) << c.what;
    c.act();
    // The event may be handled after the click returns, so the state is polled. A failure is
    // reported under the case's name and the loop goes on.
    EXPECT_TRUE(w.app.waitFor([&] { return c.holds(w.now()); })) << c.what;
    w.frame();
  }
  // The controls show what the settings hold.
  page = w.settingsTab();
  // The calendar case turned the Ethiopian calendar on, so the pill has to read the text for "ec".
  EXPECT_EQ(dynamic_cast<CraftedButton*>(page->control("calendar"))->labelView()->text(), translate("ec"));
  EXPECT_EQ(menu<CurrencyInfo>(page, "currency")->selected()->code, twoCurrencies->currencies[1].code);
  EXPECT_FALSE(dynamic_cast<ToggleSwitch*>(page->control("notifications"))->isChecked());
  // Turning notifications off raises this message, and it is still the current one although the
  // theme case ran later.
  ASSERT_TRUE(w.app.waitFor([] { return CraftedFlush::current() != nullptr; }));
  EXPECT_EQ(CraftedFlush::current()->title(), translate("notificationsDisabled"));

  // A country with one currency shows it in a pill that opens nothing.
  menu<CountryInfo>(page, "country")->pick(kenya);
  ASSERT_TRUE(w.app.waitFor([&] { return w.now().selectedCountryCode == "KE"; }));
  w.frame();
  // Null means that the cast failed, not that the control is gone: the next line finds a button
  // under the same key.
  EXPECT_EQ(menu<CurrencyInfo>(page, "currency"), nullptr);
  auto* pill = dynamic_cast<CraftedButton*>(page->control("currency"));
  ASSERT_NE(pill, nullptr);
  EXPECT_EQ(pill->labelView()->text(), "KES");
}

// Builds the page by hand instead of taking the shell's tab, which lets hasRecordedAmounts answer
// true. The blocs still come from the running application, so a pick reaches the same SettingsBloc
// that w.now() reads. With amounts recorded, a pick opens a dialog first, and the answer decides
// whether nothing, the display currency or the base currency as well changes.
TEST(SettingsPage, ACurrencyChangeWithRecordsAsksAndCanChangeOnlyTheDisplayCurrency) {
  SettingsWorld w;
  ASSERT_TRUE(w.asLandlord());
  SettingsPageDeps deps;
  deps.settings = w.app.providers().lazy<SettingsBloc>();
  deps.auth = w.app.providers().lazy<AuthBloc>();
  deps.session = w.app.providers().userSession();
  deps.countries = w.app.registry().get<CountryCurrencyService>();
  deps.hasRecordedAmounts = [] { return true; };
  // Declared after w and so destroyed before it, while the application whose blocs the page uses
  // still exists.
  auto window = std::make_unique<QWidget>();
  window->resize(420, 820);
  auto* page = new SettingsPage(deps, false, window.get());
  page->resize(window->size());
  window->show();
  w.frame();
  const CountryInfo kenya = deps.countries->countryByCode("KE");
  // Kept from before the first pick, to show that the primary answer leaves the base currency as
  // it was.
  const std::string base = w.now().baseCurrencyCode;

  // Waits for the dialog and answers it. A negative action closes the route with an empty result,
  // as a dismissal does; 0 and 1 click the action button at that index. An ASSERT in here leaves
  // only the lambda, not the test.
  auto answer = [&](int action) {
    ASSERT_TRUE(w.app.waitFor([] { return ModalRoute::topmost() != nullptr; }));
    auto* dialog = ModalRoute::topmost()->findChild<AppDialog*>();
    ASSERT_NE(dialog, nullptr);
    if (action < 0) ModalRoute::topmost()->closeWith({});
    else QTest::mouseClick(dialog->actionButtons().at(action), Qt::LeftButton);
    w.frame();
  };
  // Dismissed: nothing changes.
  menu<CountryInfo>(page, "country")->pick(kenya);
  answer(-1);
  EXPECT_EQ(w.now().selectedCountryCode, "ET");
  // Primary answer: the country and display currency change, the stored amounts keep theirs.
  menu<CountryInfo>(page, "country")->pick(kenya);
  answer(0);
  ASSERT_TRUE(w.app.waitFor([&] { return w.now().selectedCountryCode == "KE"; }));
  EXPECT_EQ(w.now().selectedCurrencyCode, "KES");
  EXPECT_EQ(w.now().baseCurrencyCode, base);
  // The other answer declares the recorded amounts to be in the new currency.
  menu<CountryInfo>(page, "country")->pick(deps.countries->countryByCode("ET"));
  answer(1);
  ASSERT_TRUE(w.app.waitFor([&] { return w.now().selectedCountryCode == "ET"; }));
  EXPECT_EQ(w.now().baseCurrencyCode, "ETB");
}

// Checks an order, not just an end result: the user id has to be in the secure store by the time
// the bloc enters AuthLoading. A listener reads the store at that moment, and the test compares
// the value with the landlord's id.
TEST(SettingsPage, SignOutStoresTheUserIdBeforeTheLogoutAndShowsTheSigningOutView) {
  SettingsWorld w;
  ASSERT_TRUE(w.asLandlord());
  SettingsPage* page = w.settingsTab();
  ASSERT_NE(page, nullptr);
  auto auth = w.app.authBloc();
  // Clears the key first. A value left from an earlier step would let the check below pass without
  // the sign-out storing anything.
  ASSERT_TRUE(runTask(w.app.secureStore().remove(session_keys::lastLoggedInUserId)).ok());

  // Cancel changes nothing; a tap outside does not close the dialog.
  tap(page->signOutButton());
  ASSERT_TRUE(w.app.waitFor([] { return ModalRoute::topmost() != nullptr; }));
  auto* dialog = ModalRoute::topmost()->findChild<AppDialog*>();
  ASSERT_NE(dialog, nullptr);
  // The point (2, 2) is in the corner of the route, away from the dialog.
  QTest::mouseClick(ModalRoute::topmost(), Qt::LeftButton, {}, QPoint(2, 2));
  w.frame();
  ASSERT_NE(ModalRoute::topmost(), nullptr);
  QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
  w.frame();
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
  EXPECT_TRUE(std::holds_alternative<AuthSuccess>(auth->state()));

  // The outer optional tells whether the listener has met AuthLoading, the inner one whether the
  // store held an id then. A set outer value with an empty inner one means that the logout began
  // too early.
  std::optional<std::optional<std::string>> storedAtLoading;
  auto sub = auth->listen([&](const AuthState& s) {
    // Only the first AuthLoading is recorded, so a later one cannot replace the value with what
    // the store holds by then.
    if (std::holds_alternative<AuthLoading>(s) && !storedAtLoading)
      storedAtLoading = runTask(w.app.secureStore().read(session_keys::lastLoggedInUserId)).value();
  });
  tap(page->signOutButton());
  ASSERT_TRUE(w.app.waitFor([] { return ModalRoute::topmost() != nullptr; }));
  QTest::mouseClick(ModalRoute::topmost()->findChild<AppDialog*>()->confirmButton(), Qt::LeftButton);
  ASSERT_TRUE(w.app.waitFor([&] { return storedAtLoading.has_value(); }));
  ASSERT_TRUE(storedAtLoading.has_value());
  EXPECT_EQ(*storedAtLoading, std::optional<std::string>(w.app.landlord().userId));
  ASSERT_TRUE(w.app.waitFor([&] { return w.app.path() == "/login"; }));
}

// The language and calendar pills take a click as their row does; the page's own texts follow the
// switch in place (the same page, no rebuild) and read the new table, not the one before.
TEST(SettingsPage, PillsSwitchOnAClickAndTheTextsFollowInPlace) {
  SettingsWorld w;
  ASSERT_TRUE(w.asLandlord());
  SettingsPage* page = w.settingsTab();
  ASSERT_NE(page, nullptr);
  ASSERT_NE(page->control("language"), nullptr);
  ASSERT_NE(page->control("calendar"), nullptr);
  // This pointer and page are compared again after each switch. Equal pointers show that the
  // widgets were updated in place and not replaced.
  CraftedButton* edit = page->editProfileButton();
  ASSERT_NE(edit, nullptr);
  // Through the window, as a pointer does: the widget under the pointer takes the click.
  auto clickOn = [](QWidget* pill) {
    // Scrolls the nearest enclosing scroll area until the pill is in view. A pill without one is
    // clicked where it stands.
    for (QWidget* p = pill->parentWidget(); p; p = p->parentWidget())
      if (auto* area = qobject_cast<QScrollArea*>(p)) {
        area->ensureWidgetVisible(pill);
        break;
      }
    // Scrolling moves the pill, so pending events run before its position is mapped.
    drainEvents();
    QWidget* top = pill->window();
    // The click goes to the native window at the pill's centre. tap() hands it to the widget
    // directly and so would not notice another widget lying on top.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, pill->mapTo(top, pill->rect().center()));
  };
  // The page starts in English, so "am" comes first and "en" brings it back for the literal check
  // after the loop.
  for (const char* code : {"am", "en"}) {
    clickOn(page->control("language"));
    ASSERT_TRUE(w.app.waitFor([&] { return w.now().preferredLanguage == code; })) << code;
    ASSERT_TRUE(w.app.waitFor([&] { return edit->labelView()->text() == translate("edit"); })) << code;
    w.frame();
    EXPECT_EQ(w.settingsTab(), page);
    EXPECT_EQ(page->editProfileButton(), edit);
    // Checked again after frame(), because the wait above can also be met before the switch
    // reaches the texts: label and table then both still give the old word.
    EXPECT_EQ(edit->labelView()->text(), translate("edit")) << code;
    EXPECT_EQ(page->signOutButton()->labelView()->text(), translate("signOut")) << code;
  }
  // A fixed word, since comparing with translate() alone would also pass if both stayed in the
  // wrong language.
  EXPECT_EQ(edit->labelView()->text(), "Edit");
  clickOn(page->control("calendar"));
  ASSERT_TRUE(w.app.waitFor([&] { return w.now().useEthiopianCalendar; }));
  w.frame();
  EXPECT_EQ(dynamic_cast<CraftedButton*>(w.settingsTab()->control("calendar"))->labelView()->text(), translate("ec"));
}

// Draws the page in each theme, language and size, eight pictures in all. The loop itself sets no
// expectation on them.
TEST(SettingsPage, RendersInBothLayoutsThemesAndLanguages) {
  SettingsWorld w({420, 900});
  ASSERT_TRUE(w.asLandlord());
  SettingsPage* page = w.settingsTab();
  ASSERT_NE(page, nullptr);
  w.inEveryLook([&](bool light, AppLocale locale) {
    // The widths 420 and 900 lie on either side of 600, so both layouts are drawn.
    for (QSize size : {QSize(420, 1500), QSize(900, 720)}) {
      w.app.resize(size);
      w.app.settle();
      drainEvents();
      SettingsPage* shown = w.settingsTab();
      // The name follows the same limit as the layout: width 420 in the light theme gives a name
      // that starts with settings-narrow-light.
      renderToPng(shown, renderName(size.width() < 600 ? "settings-narrow" : "settings-wide", light, locale),
                  pageBackgroundColor());
    }
  });
}

}  // namespace
}  // namespace tenvora::test

/*
 * Drives the settings state holder with events and compares both the state it shows and the
 * settings it stores. Fixture joins a real repository and real use cases to in-memory preferences,
 * with lambdas standing for the account and the reminders, so an event travels the whole way down
 * to storage. Events are queued: a test adds them, drains the event loop and only then looks at
 * the outcome. Writes can be switched to fail, which separates the cases that keep the new value
 * from those that go back to the old one.
 */
#include <gtest/gtest.h>

#include "core/platform/Preferences.h"
#include "features/settings/data/SettingsRepositoryImpl.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "tests/support/EventLoop.h"

#include <QCoroTimer>

using namespace tenvora;

namespace {

// Preferences whose writes can be made to fail.
class FlakyPreferences final : public InMemoryPreferences {
 public:
  // Affects writes alone, so settings stored earlier can still be read while it is on.
  bool failWrites = false;
  VoidResult setValue(const std::string& key, Json value) override {
    // Returns before the base class is reached, so a failed write leaves the old value in place.
    if (failWrites) return Failure::cache("disk full");
    return InMemoryPreferences::setValue(key, std::move(value));
  }
};

// The order of the currencies matters: the first one becomes the country's currency, so ZW gives
// ZWL although USD is listed too. AQ has none and exercises the fallback to USD.
std::vector<CountryDataEntry> sampleCountries() {
  return {
      {"ET", "Ethiopia", "+2", {"51"}, "", {{"ETB", "Ethiopian birr", "Br"}}},
      {"TZ", "Tanzania", "+2", {"55"}, "", {{"TZS", "Tanzanian shilling", "Sh"}}},
      {"ZW", "Zimbabwe", "+2", {"63"}, "", {{"ZWL", "Zimbabwean dollar", "$"}, {"USD", "US Dollar", "$"}}},
      {"US", "United States", "+1", {"201"}, "", {{"USD", "US Dollar", "$"}}},
      {"AQ", "Antarctica", "", {}, "", {}},
  };
}

// Holds what the lambdas given to the bloc read and change. They capture this, so the fixture has
// to outlive each bloc it makes; the tests declare it first for that reason.
struct Fixture {
  std::shared_ptr<FlakyPreferences> prefs = std::make_shared<FlakyPreferences>();
  std::optional<std::string> signedIn;
  std::optional<std::string> lastId;
  int schedules = 0, cancels = 0;
  // Declared after prefs because its initializer uses it, and members are initialized in
  // declaration order.
  std::shared_ptr<SettingsRepositoryImpl> repo =
      std::make_shared<SettingsRepositoryImpl>(std::make_shared<SettingsLocalDataSourceImpl>(prefs));

  // Each call gives a new bloc over the same repository, so settings put there with store()
  // beforehand are what the bloc loads.
  std::shared_ptr<SettingsBloc> bloc(std::optional<std::string> country = std::nullopt) {
    SettingsAccountAccess account{
        [this] { return signedIn; },
        [this]() -> QCoro::Task<Result<std::optional<std::string>>> {
          const auto stored = lastId;  // a copy: co_return moves from a non-const lvalue
          co_return stored;
        },
        [this](std::string id) -> QCoro::Task<VoidResult> {
          lastId = id;
          co_return VoidResult{};
        }};
    // These finish without suspending and only count, which is enough where the order of
    // overlapping calls does not matter.
    ReminderControls reminders{[this]() -> QCoro::Task<> { ++schedules; co_return; },
                               [this]() -> QCoro::Task<> { ++cancels; co_return; }};
    return std::make_shared<SettingsBloc>(std::move(country),
                                          std::make_shared<CountryCurrencyService>(sampleCountries()),
                                          std::make_shared<GetSettingsUseCase>(repo),
                                          std::make_shared<SaveSettingsUseCase>(repo), account, reminders);
  }
  // Reads through the repository, not from the bloc, so it shows what was really saved.
  Settings stored() { return repo->getSettings().value(); }
  void store(Settings s) { ASSERT_TRUE(repo->saveSettings(s).ok()); }
};

// Theme, language and the other fields keep their defaults. The selected currency is the one
// shown, the base currency the one of the stored amounts.
Settings at(std::string country, std::string selected, std::string base) {
  Settings s;
  s.selectedCountryCode = std::move(country);
  s.selectedCurrencyCode = std::move(selected);
  s.baseCurrencyCode = std::move(base);
  return s;
}

}  // namespace

TEST(SettingsBloc, InitialStateFollowsTheGivenCountry) {
  Fixture f;
  EXPECT_EQ(f.bloc()->state(), (SettingsState{Settings{}, false, std::nullopt}));
  // The country alone decides both currencies: "TZ" gives TZS as selected and as base currency.
  EXPECT_EQ(f.bloc("TZ")->state().settings, at("TZ", "TZS", "TZS"));
  EXPECT_EQ(f.bloc("AQ")->state().settings, at("AQ", "USD", "USD"));  // no currencies: the default
}

TEST(SettingsBloc, LoadWithoutStoredSettingsGivesTheDefaults) {
  Fixture f;
  auto bloc = f.bloc();
  std::vector<SettingsState> seen;
  // Exactly two states are expected, the loading one and the result, so subscribing must not
  // deliver the current state by itself.
  auto sub = bloc->listen([&](const SettingsState& s) { seen.push_back(s); });
  bloc->add(LoadSettings{});
  test::drainEvents();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(seen[0].isLoading);
  EXPECT_EQ(seen[1], (SettingsState{Settings{}, false, std::nullopt}));
}

// The user-switch rule of LoadSettings, as a table.
TEST(SettingsBloc, LoadAdaptsCountryAndCurrencyToTheSignedInUser) {
  // One row of the table: who is signed in, who was last, the country code in the event and the
  // stored settings, followed by the settings and the remembered user that must result.
  struct Case {
    const char* name;
    std::optional<std::string> signedIn, lastId, country;
    Settings stored, expected;
    std::optional<std::string> expectedLastId;
  };
  // The dark theme marks these settings as the device's own: it must survive a user switch that
  // replaces country and currency.
  Settings darkKE = at("KE", "KES", "KES");
  darkKE.themeMode = ThemeMode::dark;
  Settings darkTZ = at("TZ", "TZS", "TZS");
  darkTZ.themeMode = ThemeMode::dark;
  // In the first row B signs in after A with code TZ. The stored KE/KES turns into TZ/TZS, the
  // dark theme stays and B is remembered. In the second row the user is still A and KE is not the
  // default, so the code US is ignored.
  const std::vector<Case> cases{
      {"another user takes their country, keeps the device's theme", "B", "A", "TZ", darkKE, darkTZ, "B"},
      {"the same user keeps a chosen country", "A", "A", "US", at("KE", "KES", "KES"), at("KE", "KES", "KES"), "A"},
      {"the same user still at the defaults follows the account", "A", "A", "ZW", Settings{},
       at("ZW", "ZWL", "ZWL"), "A"},
      {"no country code: stored settings, user remembered", "B", "A", std::nullopt, darkKE, darkKE, "B"},
      {"an empty country code counts as none", "B", "A", "", darkKE, darkKE, "B"},
      {"nobody signed in at the defaults follows the code", std::nullopt, "A", "TZ", Settings{},
       at("TZ", "TZS", "TZS"), "A"},
      {"a country without currencies uses USD", "B", std::nullopt, "AQ", Settings{}, at("AQ", "USD", "USD"), "B"},
  };
  for (const auto& c : cases) {
    // A new fixture for each row keeps stored settings and the remembered user from leaking into
    // the next one.
    Fixture f;
    f.signedIn = c.signedIn;
    f.lastId = c.lastId;
    f.store(c.stored);
    auto bloc = f.bloc();
    bloc->add(LoadSettings{c.country});
    test::drainEvents();
    EXPECT_EQ(bloc->state(), (SettingsState{c.expected, false, std::nullopt})) << c.name;
    // The result must be saved as well as shown, otherwise the next load would start from the old
    // settings.
    EXPECT_EQ(f.stored(), c.expected) << c.name;
    EXPECT_EQ(f.lastId, c.expectedLastId) << c.name;
  }
}

// Without a saved result the load falls back to the earlier settings and reports the error. The
// user is not remembered either, so a later load still sees a change of user and can adapt again.
TEST(SettingsBloc, AFailedSaveDuringLoadEndsInTheErrorState) {
  Fixture f;
  f.signedIn = "B";
  f.prefs->failWrites = true;
  auto bloc = f.bloc();
  bloc->add(LoadSettings{"TZ"});
  test::drainEvents();
  EXPECT_EQ(bloc->state(), (SettingsState{Settings{}, false, "disk full"}));
  EXPECT_EQ(f.lastId, std::nullopt);
}

TEST(SettingsBloc, ChangeEventsUpdateAndStore) {
  Fixture f;
  auto bloc = f.bloc();
  // Three events are queued before the loop runs. Each must build on the result of the one before
  // it, or the final state would lack some of the changes.
  bloc->add(ChangeThemeMode{ThemeMode::light});
  bloc->add(ChangeLanguage{"am"});
  bloc->add(ToggleCalendarType{});
  test::drainEvents();
  Settings expected;
  expected.themeMode = ThemeMode::light;
  expected.preferredLanguage = "am";
  expected.useEthiopianCalendar = true;
  EXPECT_EQ(bloc->state(), (SettingsState{expected, false, std::nullopt}));
  EXPECT_EQ(f.stored(), expected);

  // This event moves the selected currency only: the base stays ETB. ChangeCurrency below moves
  // the base too, and ChangeCountry replaces the country and both currencies.
  bloc->add(ChangeExchangeCurrency{"USD"});
  test::drainEvents();
  EXPECT_EQ(f.stored().selectedCurrencyCode, "USD");
  EXPECT_EQ(f.stored().baseCurrencyCode, "ETB");
  bloc->add(ChangeCurrency{"USD"});
  test::drainEvents();
  EXPECT_EQ(f.stored().baseCurrencyCode, "USD");
  bloc->add(ChangeCountry{"ZW"});
  test::drainEvents();
  EXPECT_EQ(f.stored().selectedCountryCode, "ZW");
  EXPECT_EQ(f.stored().selectedCurrencyCode, "ZWL");
  EXPECT_EQ(f.stored().baseCurrencyCode, "ZWL");
  bloc->add(ChangeCountry{"AQ"});
  test::drainEvents();
  // Starts from the earlier expectation because theme, language and calendar must come through the
  // country changes untouched.
  Settings antarctica = expected;
  antarctica.selectedCountryCode = "AQ";
  antarctica.selectedCurrencyCode = antarctica.baseCurrencyCode = "USD";
  EXPECT_EQ(bloc->state().settings, antarctica);
}

// An ordinary change stays visible when it cannot be stored, with the error beside it. The
// notification toggle behaves differently and goes back.
TEST(SettingsBloc, AFailedUpdateKeepsTheNewSettingsWithTheError) {
  Fixture f;
  auto bloc = f.bloc();
  f.prefs->failWrites = true;
  bloc->add(ChangeLanguage{"am"});
  test::drainEvents();
  EXPECT_EQ(bloc->state().settings.preferredLanguage, "am");
  EXPECT_EQ(bloc->state().error, "disk full");
  EXPECT_FALSE(bloc->state().isLoading);
  f.prefs->failWrites = false;
  bloc->add(ChangeLanguage{"en"});
  test::drainEvents();
  EXPECT_EQ(bloc->state().error, std::nullopt);  // the next update clears it
}

// Notifications are on by default, so the first toggle turns them off and cancels, and the second
// turns them on and schedules.
TEST(SettingsBloc, NotificationToggleSchedulesCancelsAndRollsBack) {
  Fixture f;
  auto bloc = f.bloc();
  bloc->add(ToggleNotifications{});
  test::drainEvents();
  EXPECT_FALSE(bloc->state().settings.notificationsEnabled);
  EXPECT_FALSE(f.stored().notificationsEnabled);
  EXPECT_EQ(f.cancels, 1);
  bloc->add(ToggleNotifications{});
  test::drainEvents();
  EXPECT_TRUE(f.stored().notificationsEnabled);
  EXPECT_EQ(f.schedules, 1);

  // The listener is added only now, so it records just the toggle that fails.
  f.prefs->failWrites = true;
  std::vector<SettingsState> seen;
  auto sub = bloc->listen([&](const SettingsState& s) { seen.push_back(s); });
  bloc->add(ToggleNotifications{});
  test::drainEvents();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FALSE(seen[0].settings.notificationsEnabled);  // shown off at once
  EXPECT_TRUE(seen[1].settings.notificationsEnabled);   // then back on
  EXPECT_EQ(seen[1].error, "Failed to update notification settings: disk full");
  EXPECT_EQ(f.cancels, 1);  // nothing cancelled after the failed store
}

// Checks that reminder calls are run one after another and that the last one matches the final
// setting, whatever was queued in between.
TEST(SettingsBloc, RemindersFollowTheSettingInForceOneCallAtATime) {
  // Each reminder call takes a turn of the event loop, as real scheduling does.
  std::vector<std::string> calls;
  int running = 0, overlapped = 0;
  auto slow = [&](std::string name) -> QCoro::Task<> {
    // A count above 1 on entry means that an earlier call is still suspended below.
    if (++running > 1) ++overlapped;
    // Even a sleep of zero suspends until the event loop runs again. That opens the gap in which
    // an unserialized second call would start and be counted.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    calls.push_back(name);
    --running;
  };
  Fixture f;
  auto repo = f.repo;
  // Built by hand because the fixture's reminder calls end at once and could never overlap.
  auto bloc = std::make_shared<SettingsBloc>(
      std::nullopt, std::make_shared<CountryCurrencyService>(sampleCountries()),
      std::make_shared<GetSettingsUseCase>(repo), std::make_shared<SaveSettingsUseCase>(repo),
      SettingsAccountAccess{}, ReminderControls{[&] { return slow("schedule"); }, [&] { return slow("cancel"); }});
  // on -> off, the page's own call, then off -> on and off again before anything finished.
  bloc->add(ToggleNotifications{});
  // Called directly, while the toggles wait in the event queue. Its task is kept so that it can be
  // run to its end after all the toggles are queued.
  auto pageCall = bloc->applyReminderSetting();
  bloc->add(ToggleNotifications{});
  bloc->add(ToggleNotifications{});
  test::runTask(std::move(pageCall));
  // Three toggles and the page's call make four. The setting goes on, off, on, off, so the last
  // call has to be a cancel.
  ASSERT_TRUE(test::waitUntil([&] { return calls.size() == 4; }));
  test::drainEvents();
  EXPECT_EQ(overlapped, 0);
  EXPECT_FALSE(bloc->state().settings.notificationsEnabled);
  EXPECT_EQ(calls.back(), "cancel");
}

// With the flag set, the country moves to TZ and the selected currency to TZS, but the base stays
// ETB, so amounts already stored keep their meaning. Without it, as with US below, the base
// follows the country.
TEST(SettingsBloc, ACountryChangeCanKeepTheCurrencyOfTheStoredAmounts) {
  Fixture f;
  auto bloc = f.bloc();
  bloc->add(ChangeCountry{"TZ", true});
  test::drainEvents();
  EXPECT_EQ(f.stored(), [] {
    Settings s = at("TZ", "TZS", "ETB");
    return s;
  }());
  bloc->add(ChangeCountry{"US"});
  test::drainEvents();
  EXPECT_EQ(f.stored().baseCurrencyCode, "USD");
}

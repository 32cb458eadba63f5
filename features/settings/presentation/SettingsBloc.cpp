/*
 * Holds the settings state and handles its events. Simple edits go through change(), which queues
 * an UpdateSettings event, so update() does the saving for them. Loading and the notification
 * switch take their own paths: load() may adopt the account's country, and toggleNotifications()
 * undoes the flag when saving fails and otherwise schedules or cancels reminders.
 */
#include "features/settings/presentation/SettingsBloc.h"

#include "core/foundation/AppLog.h"
#include "core/foundation/Overloaded.h"

namespace tenvora {
namespace {

// State before anything is loaded: the given country with its currency for both display and base,
// or ET with ETB when there is none.
SettingsState initialState(CountryCurrencyService& countries, const std::optional<std::string>& countryCode) {
  const std::string currency = countryCode ? SettingsBloc::currencyForCountry(countries, *countryCode) : "ETB";
  Settings settings;
  settings.selectedCountryCode = countryCode.value_or("ET");
  settings.selectedCurrencyCode = currency;
  settings.baseCurrencyCode = currency;
  return {settings, false, std::nullopt};
}

// Sets display and base currency together, so amounts are shown without conversion until one of
// them is changed alone.
Settings withCountry(Settings settings, const std::string& code, const std::string& currency) {
  settings.selectedCountryCode = code;
  settings.selectedCurrencyCode = currency;
  settings.baseCurrencyCode = currency;
  return settings;
}

}  // namespace

// The base class is initialised first, so countries is still valid in initialState and is moved
// into the member only afterwards.
SettingsBloc::SettingsBloc(std::optional<std::string> countryCode, std::shared_ptr<CountryCurrencyService> countries,
                           std::shared_ptr<GetSettingsUseCase> getSettings,
                           std::shared_ptr<SaveSettingsUseCase> saveSettings, SettingsAccountAccess account,
                           ReminderControls reminders)
    : Bloc(initialState(*countries, countryCode)), countries_(std::move(countries)),
      getSettings_(std::move(getSettings)), saveSettings_(std::move(saveSettings)), account_(std::move(account)),
      reminders_(std::move(reminders)) {}

std::string SettingsBloc::currencyForCountry(CountryCurrencyService& countries, const std::string& countryCode) {
  const CountryInfo country = countries.countryByCode(countryCode);
  const auto currency = CountryCurrencyService::currencyOf(country);
  return currency.ok() ? currency.value().code : country.defaultCurrencyCode;
}

QCoro::Task<> SettingsBloc::onEvent(SettingsEvent event) {
  const Settings current = state().settings;
  // The lambdas capture by reference and some are coroutines. That holds because the visitor and
  // the event outlive this whole co_await expression; keep the await in the same statement.
  co_await std::visit(
      Overloaded{
          [&](const LoadSettings& e) { return load(event, e.countryCode); },
          [&](const UpdateSettings& e) { return update(event, e.settings); },
          [&](const ToggleNotifications&) { return toggleNotifications(event); },
          [&](const ChangeThemeMode& e) -> QCoro::Task<> {
            change([&](Settings& s) { s.themeMode = e.themeMode; });
            co_return;
          },
          [&](const ChangeLanguage& e) -> QCoro::Task<> {
            change([&](Settings& s) { s.preferredLanguage = e.languageCode; });
            co_return;
          },
          [&](const ToggleCalendarType&) -> QCoro::Task<> {
            change([&](Settings& s) { s.useEthiopianCalendar = !current.useEthiopianCalendar; });
            co_return;
          },
          [&](const ChangeCountry& e) -> QCoro::Task<> {
            const std::string currency = currencyForCountry(*countries_, e.countryCode);
            // The base is remembered before withCountry overwrites it. With base ETB and a country
            // using TZS, keepBaseCurrency gives TZS for display and ETB as base; without it both
            // become TZS.
            change([&](Settings& s) {
              const std::string base = s.baseCurrencyCode;
              s = withCountry(s, e.countryCode, currency);
              if (e.keepBaseCurrency) s.baseCurrencyCode = base;
            });
            co_return;
          },
          [&](const ChangeCurrency& e) -> QCoro::Task<> {
            // Moves the base along with the display currency: stored amounts are relabelled, not
            // converted.
            change([&](Settings& s) { s.selectedCurrencyCode = s.baseCurrencyCode = e.currencyCode; });
            co_return;
          },
          [&](const ChangeExchangeCurrency& e) -> QCoro::Task<> {
            change([&](Settings& s) { s.selectedCurrencyCode = e.currencyCode; });
            co_return;
          },
      },
      event);
}

// Edits a copy of the current settings and queues it as a new event, so state changes and saving
// happen in update(), not here.
void SettingsBloc::change(const std::function<void(Settings&)>& edit) {
  Settings next = state().settings;
  edit(next);
  add(UpdateSettings{next});
}

// Ends in one of three ways: a different user takes over the given country, settings still at ET
// and ETB adopt it, or the stored settings are used as they are. Any failed step goes out as an
// error and stops the load.
QCoro::Task<> SettingsBloc::load(const SettingsEvent& event, std::optional<std::string> countryCode) {
  emitFor(event, state().copyWith(std::nullopt, true, std::optional<std::string>{}));
  const auto fail = [&](const std::string& error) {
    emitFor(event, state().copyWith(std::nullopt, false, std::optional<std::string>{error}));
  };

  const auto stored = (*getSettings_)();
  if (!stored.ok()) co_return fail(stored.failure().message);
  const Settings settings = stored.value();
  // An unset account callback counts as nobody signed in.
  const std::optional<std::string> userId = account_.signedInUserId ? account_.signedInUserId() : std::nullopt;
  std::optional<std::string> lastId;
  if (account_.lastLoggedInUserId) {
    auto last = co_await account_.lastLoggedInUserId();
    if (!last.ok()) co_return fail(last.failure().message);
    lastId = last.value();
  }
  const bool hasCountry = countryCode && !countryCode->empty();

  // An id never stored differs from any signed-in id, so a first sign-in with a country takes this
  // branch too.
  if (userId && userId != lastId && hasCountry) {
    // Another user on this device: their country and currency; the device's other choices stay.
    const Settings next = withCountry(settings, *countryCode, currencyForCountry(*countries_, *countryCode));
    // Settings are saved before the user id. If saving the id fails, the next load still sees a
    // different user and repeats the switch.
    if (auto saved = (*saveSettings_)(next); !saved.ok()) co_return fail(saved.failure().message);
    if (auto kept = co_await account_.saveLastLoggedInUserId(*userId); !kept.ok()) {
      co_return fail(kept.failure().message);
    }
    emitFor(event, state().copyWith(next, false));
    co_return;
  }
  // ET with ETB are the defaults, taken here to mean that no country was chosen yet. A signed-in
  // user reaching this point equals the stored id, so there is no id to save.
  if (hasCountry && settings.selectedCountryCode == "ET" && settings.baseCurrencyCode == "ETB") {
    const Settings next = withCountry(settings, *countryCode, currencyForCountry(*countries_, *countryCode));
    if (auto saved = (*saveSettings_)(next); !saved.ok()) co_return fail(saved.failure().message);
    emitFor(event, state().copyWith(next, false));
    co_return;
  }
  // Remembers the user so that the next load can tell whether someone else signed in.
  if (userId && account_.saveLastLoggedInUserId) {
    if (auto kept = co_await account_.saveLastLoggedInUserId(*userId); !kept.ok()) {
      co_return fail(kept.failure().message);
    }
  }
  emitFor(event, state().copyWith(settings, false));
}

// The new settings go out before the save, so listeners see the choice at once; the outcome
// follows in a second state.
QCoro::Task<> SettingsBloc::update(const SettingsEvent& event, Settings settings) {
  emitFor(event, state().copyWith(settings, true, std::optional<std::string>{}));
  if (auto saved = (*saveSettings_)(settings); !saved.ok()) {
    emitFor(event, state().copyWith(std::nullopt, false, std::optional<std::string>{saved.failure().message}));
    co_return;
  }
  emitFor(event, state().copyWith(std::nullopt, false));
}

// Shows the flipped flag first and saves afterwards. Reminders are touched only once the save
// succeeded.
QCoro::Task<> SettingsBloc::toggleNotifications(const SettingsEvent& event) {
  const bool old = state().settings.notificationsEnabled;
  Settings next = state().settings;
  next.notificationsEnabled = !old;
  emitFor(event, state().copyWith(next, std::nullopt));

  if (auto saved = (*saveSettings_)(next); !saved.ok()) {
    const std::string error = saved.failure().message;
    consoleLine("Error in notification toggle: " + error);
    // Puts only the flag back on the current settings, so other fields are not rolled back with
    // it.
    Settings back = state().settings;
    back.notificationsEnabled = old;
    emitFor(event, state().copyWith(back, std::nullopt,
                                    std::optional<std::string>{"Failed to update notification settings: " + error}));
    co_return;
  }
  co_await applyReminderSetting();
}

QCoro::Task<bool> SettingsBloc::applyReminderSetting() {
  // The guard lives to the end of the coroutine, so the lock also covers the awaited schedule or
  // cancel call.
  auto guard = co_await reminderLock_.acquire();
  // Read after the lock is held, not before. If the switch goes on and then off while a call
  // waits, that call sees off and cancels.
  const bool enabled = state().settings.notificationsEnabled;
  if (enabled) {
    consoleLine("Settings: Notifications enabled - scheduling notifications");
    if (reminders_.schedule) co_await reminders_.schedule();
  } else {
    consoleLine("Settings: Notifications disabled - cancelling all notifications");
    if (reminders_.cancel) co_await reminders_.cancel();
  }
  co_return enabled;
}

}  // namespace tenvora

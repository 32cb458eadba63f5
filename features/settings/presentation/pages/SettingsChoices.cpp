/*
 * Carries out the choices made on the settings page by turning them into events for the settings
 * and auth blocs. A country or currency pick first goes through recordsFollowChange, which asks
 * about recorded amounts if there are any, and its answer decides the event. Signing out asks for
 * confirmation, saves the user's id and then requests the logout. The page can be destroyed while
 * a dialog or a save is awaited, so the coroutines check a QPointer before they touch the page
 * again.
 */
#include "features/settings/presentation/pages/SettingsPage.h"

#include "core/l10n/Translate.h"
#include "core/platform/countries/CountryCurrencyService.h"
#include "core/platform/countries/CurrencyInfo.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/auth/domain/UserSession.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/AuthEvent.h"
#include "features/auth/presentation/widgets/AuthAssets.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/settings/presentation/SettingsEvent.h"

namespace tenvora {

void SettingsPage::chooseTheme(ThemeMode mode) {
  if (auto s = deps_.settings()) s->add(ChangeThemeMode{mode});
}

// Adds the toggle, then waits for applyReminderSetting and words the message from its result, not
// from the requested value: if enabled is true but the result is false, the user sees
// "notificationsDisabled".
QCoro::Task<> SettingsPage::toggleNotificationsFromSettings(bool enabled) {
  auto settings = deps_.settings();
  if (!settings) co_return;
  QPointer<SettingsPage> self(this);
  settings->add(ToggleNotifications{});
  // Scheduling runs after the bloc's own and follows the setting in force when its turn comes.
  const bool scheduled = co_await settings->applyReminderSetting();
  (void)enabled;
  if (!self) co_return;
  if (scheduled) CraftedFlush::show(this, translate("notificationsEnabled"));
  else CraftedFlush::show(this, translate("notificationsDisabled"), {.isInfo = true});
}

// Gives false for the display currency only, true for recorded amounts in the new currency, and
// nothing when the dialog ends without a result or the page is gone. Each button passes its answer
// to closeTopRoute, and showAppDialog hands it back as the awaited result.
QCoro::Task<std::optional<bool>> SettingsPage::askRecordsFollow() {
  QPointer<SettingsPage> self(this);
  // Primary: only the display currency changes, so stored amounts keep the currency they were entered in.
  QList<DialogAction> actions{
      {UiString("changeDisplayCurrencyOnly"), icons::payments(),
       [self] {
         if (self) closeTopRoute(self, QVariant(false));
       },
       true},
      {UiString("recordedAmountsInNewCurrency"), icons::account(),
       [self] {
         if (self) closeTopRoute(self, QVariant(true));
       },
       false}};
  auto* dialog = new AppDialog({.title = UiString("currencyChangeTitle"),
                                .message = "currencyChangeMessage",
                                .icon = icons::payments(),
                                .actions = actions});
  const DialogRouteOptions options{.dismissible = true};
  const auto result = co_await showAppDialog(this, dialog, options);
  if (!self || !result) co_return std::nullopt;
  co_return result->toBool();
}

QCoro::Task<std::optional<bool>> SettingsPage::recordsFollowChange() {
  // Without recorded amounts, or without a callback to ask, there is nothing the question could
  // affect, so the answer is true and no dialog appears.
  if (!deps_.hasRecordedAmounts || !deps_.hasRecordedAmounts()) co_return true;
  QPointer<SettingsPage> self(this);
  const auto follow = co_await askRecordsFollow();
  if (!self) co_return std::nullopt;
  // No answer means the callers add no event, so no new state comes from this pick; the controls
  // are refreshed from the state already shown instead.
  if (!follow) refreshControls(shown_, shown_, true);
  co_return follow;
}

QCoro::Task<> SettingsPage::chooseCountry(CountryInfo country) {
  auto settings = deps_.settings();
  if (!settings) co_return;
  const auto follow = co_await recordsFollowChange();
  if (!follow) co_return;
  // The event's flag is the reverse of the answer: "display currency only" gives follow = false
  // and so passes true, while "recorded amounts" passes false.
  settings->add(ChangeCountry{country.code, !*follow});
}

QCoro::Task<> SettingsPage::chooseCurrency(CurrencyInfo currency) {
  auto settings = deps_.settings();
  if (!settings) co_return;
  const auto follow = co_await recordsFollowChange();
  if (!follow) co_return;
  // When the records follow, the currency itself changes; otherwise only the exchange currency
  // does, through the same event that chooseExchangeCurrency adds without asking.
  if (*follow) settings->add(ChangeCurrency{currency.code});
  else settings->add(ChangeExchangeCurrency{currency.code});
}

void SettingsPage::chooseExchangeCurrency(const CurrencyInfo& currency) {
  if (auto s = deps_.settings()) s->add(ChangeExchangeCurrency{currency.code});
}

QCoro::Task<> SettingsPage::confirmSignOut() {
  QPointer<SettingsPage> self(this);
  auto* dialog = new AppDialog({.title = UiString("signOut"),
                                .message = "areYouSureYouWantToLogout",
                                .confirmLabel = "logout",
                                .cancelLabel = "cancel",
                                .onConfirm = [self] {
                                  if (self) closeTopRoute(self, QVariant(true));
                                },
                                .onCancel = [self] {
                                  if (self) closeTopRoute(self);
                                },
                                .icon = icons::logout()});
  const DialogRouteOptions options{.dismissible = false};
  const auto result = co_await showAppDialog(this, dialog, options);
  // Cancel closes the route without a value, so only an explicit true from the confirm button goes
  // on to the sign-out.
  if (!self || !result || !result->toBool()) co_return;
  co_await signOutFromSettings();
}

QCoro::Task<> SettingsPage::signOutFromSettings() {
  auto auth = deps_.auth ? deps_.auth() : nullptr;
  if (!auth) co_return;
  // The user is read and the id saved before LogoutRequested is added, while the session still
  // belongs to that user. With no session, user or save callback the logout is requested straight
  // away.
  const auto user = deps_.session ? deps_.session->user() : std::nullopt;
  if (user && deps_.saveLastLoggedInUserId) {
    const std::string id = user->userId;
    const auto saved = co_await deps_.saveLastLoggedInUserId(id);
    (void)saved;  // the store logs its own failure; the sign-out goes on
  }
  auth->add(LogoutRequested{false, std::nullopt});
}

}  // namespace tenvora

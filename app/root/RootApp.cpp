/*
 * Builds the application window and joins its parts. The constructor fills the page registry,
 * creates the router over it, puts the router's view inside the expiry guard and the theme
 * transition, and subscribes to session, settings and language changes. Session states drive the
 * app bar's phase, the settings reload and the update timer; settings states drive locale,
 * calendar, theme mode and title. Both listeners compare each state with the one kept from the
 * call before, so some steps run only on a change. The router starts last, when everything its
 * first navigation reaches is in place.
 */
#include "app/root/RootApp.h"

#include <QApplication>
#include <QLocale>
#include <QMouseEvent>
#include <QShortcut>
#include <QVBoxLayout>

#include "app/guards/SessionExpiryGuard.h"
#include "app/home/ShellPages.h"
#include "app/lifecycle/AppLifecycleHandler.h"
#include "app/providers/AppProviders.h"
#include "app/router/RegisterPages.h"
#include "app/theme/AppTheme.h"
#include "app/theme/ThemeSwitchTransition.h"
#include "core/backend/BackendClient.h"
#include "core/calendar/CalendarMode.h"
#include "core/foundation/AppLog.h"
#include "core/l10n/AppLocales.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/appbar/AppBarContext.h"
#include "core/ui/keyboard/FocusOrder.h"
#include "core/ui/text/UiText.h"
#include "core/ui/tour/TourHost.h"
#include "features/auth/data/InviteSessionRemoteSource.h"
#include "features/auth/domain/IncomingLinkSource.h"
#include "features/auth/domain/UserSession.h"
#include "features/auth/presentation/AuthBloc.h"
#include "features/auth/presentation/AuthRedirect.h"
#include "features/auth/presentation/InviteLinkHandler.h"
#include "features/settings/domain/SettingsUseCases.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/version/domain/CheckAppVersionUseCase.h"
#include "features/version/presentation/InAppUpdateChecker.h"

namespace tenvora {
namespace {
// A language other than "am" gives English, so "fr" is shown in English rather than refused.
AppLocale localeOf(const std::string& language) { return language == "am" ? AppLocale::am : AppLocale::en; }
}  // namespace

RootApp::RootApp(AppProviders& providers, QWidget* parent) : RootApp(providers, Options{}, parent) {}

RootApp::RootApp(AppProviders& providers, Options options, QWidget* parent)
    : QWidget(parent), providers_(providers), options_(std::move(options)) {
  auto& registry = providers_.registry();
  const auto auth = providers_.get<AuthBloc>();
  const auto session = providers_.userSession();
  applyStoredLanguageAndCalendar();

  registerShellPages();
  if (options_.extraPages) options_.extraPages(pages_);
  registerPages(pages_, providers_);

  AppRouter::Config config;
  config.pages = &pages_;
  config.redirect = [auth](std::string path) { return authRedirect(auth, std::move(path)); };
  // False while nobody is signed in. A signed-in user without a role counts as a landlord, so only
  // a known other role is kept from landlord-only pages.
  config.isLandlord = [session] { return session->user() && session->role().value_or(UserRole::landlord) == UserRole::landlord; };
  router_ = std::make_unique<AppRouter>(std::move(config));
  // The guard hears a new state before the router acts on it, so it still sees the page the
  // session ended on.
  guard_ = new SessionExpiryGuard(auth, router_->view(), [this] { return router_->currentPath(); });
  refresh_ = std::make_unique<AuthRefreshListenable>(auth, [this] { router_->refresh(); });

  // Invitation links go through the router; the link source comes with the account pages.
  std::shared_ptr<IncomingLinkSource> links =
      registry.isRegistered<IncomingLinkSource>() ? registry.get<IncomingLinkSource>() : nullptr;
  inviteLinks_ = std::make_shared<InviteLinkHandler>(
      auth, std::make_shared<InviteSessionRemoteSource>(registry.get<BackendClient>()), links,
      [this](const std::string& location, const std::optional<UserModel>& user) {
        router_->go(location, user ? RouteExtra(*user) : RouteExtra());
      });
  inviteLinks_->listenForInviteLinks();

  const auto settings = providers_.get<SettingsBloc>();
  // Without the option the theme goes onto the running QApplication. The cast gives null, and
  // nothing is applied, when the running instance is not one.
  auto applyThemeFn = options_.applyTheme ? options_.applyTheme : [](bool light) {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) applyTheme(*app, light);
  };
  theme_ = new ThemeSwitchTransition(guard_, settings->state().settings.themeMode, options_.isPlatformDark,
                                     applyThemeFn, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(theme_);
  // Above every route; hidden, and so out of the way of input, until a tour starts.
  new TourHost(this);

  // One shot, so a sign-in leads to one check; starting again while it waits restarts the second
  // instead of adding another check.
  updateTimer_.setSingleShot(true);
  updateTimer_.setInterval(kUpdateCheckDelay);
  connect(&updateTimer_, &QTimer::timeout, this, [this] { onUpdateTimer(); });

  // The pointer turns null when the window is destroyed, so a state delivered late is dropped
  // instead of reaching a dead object.
  QPointer<RootApp> self(this);
  authSubscription_ = auth->listen([self](const AuthState& s) {
    if (self) self->onAuthState(s);
  });
  settingsSubscription_ = settings->listen([self](const SettingsState& s) {
    if (self) self->onSettingsState(s);
  });
  languageSubscription_ = onUiTextsChanged([self] {
    if (self) self->applyTitle();
  });
  // The desktop's back gestures: Alt+Left and the mouse's back button pop the top page.
  auto* back = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Left), this);
  connect(back, &QShortcut::activated, this, [this] { goBack(); });
  // Installed on the application, the filter sees the back button before the page under the cursor
  // can use it up.
  QCoreApplication::instance()->installEventFilter(this);

  // The kept states are filled in before the first onAuthState call. A session that is already
  // signed in therefore counts as signed in before, and that call only sets the bar's phase: no
  // settings reload, no update timer.
  previousAuth_ = auth->state();
  previousSettings_ = settings->state();
  onAuthState(auth->state());
  applyTitle();
  router_->start();
}

// The filter goes first, so no event reaches a half-destroyed window. The router is destroyed with
// the members, before the QWidget base deletes the child widgets; it still looks at its view then,
// so this order matters.
RootApp::~RootApp() {
  QCoreApplication::instance()->removeEventFilter(this);
  authSubscription_.reset();
  settingsSubscription_.reset();
  // The link handler stops first, then the lifecycle observation.
  inviteLinks_.reset();
  AppLifecycleHandler::instance().dispose();
}

bool RootApp::focusNextPrevChild(bool next) {
  // Tab walks the page in reading order (a route keeps its own walk) and wraps.
  return moveFocusWithin(this, next);
}

// The first pages already count and name periods in the stored calendar and language.
void RootApp::applyStoredLanguageAndCalendar() {
  auto& registry = providers_.registry();
  if (!registry.isRegistered<GetSettingsUseCase>()) return;
  const auto stored = (*registry.get<GetSettingsUseCase>())();
  // A failed read is no reason to stop the start-up: locale and calendar stay as they are.
  if (!stored.ok()) return;
  LocaleController::instance().setLocale(localeOf(stored.value().preferredLanguage));
  setEthiopianCalendarEnabled(stored.value().useEthiopianCalendar);
}

void RootApp::registerShellPages() {
  const auto auth = providers_.get<AuthBloc>();
  ShellPageDeps deps;
  deps.signedIn = [auth] { return std::holds_alternative<AuthSuccess>(auth->state()); };
  deps.splashHold = options_.splashHold;
  // A pointer to the member, not a copy: pages registered after this call can be found through it
  // too.
  deps.pages = &pages_;
  deps.registry = &providers_.registry();
  deps.userSession = providers_.userSession();
  deps.logout = [auth] { auth->add(LogoutRequested{false, std::nullopt}); };
  // The qualifier is needed. Unqualified, the name would find this member function, which takes no
  // arguments, and hide the free one.
  tenvora::registerShellPages(pages_, std::move(deps));
}

void RootApp::onAuthState(const AuthState& state) {
  auto& bar = AppBarContext::instance();
  if (std::holds_alternative<AuthSuccess>(state)) bar.setAuthPhase(AppBarAuthPhase::success);
  else if (std::holds_alternative<AuthLoading>(state)) bar.setAuthPhase(AppBarAuthPhase::loading);
  else bar.setAuthPhase(AppBarAuthPhase::other);

  // Read before previousAuth_ is overwritten. Success after success is not a new sign-in, but
  // success, loading, success is one, because only the state directly before is kept.
  const bool wasSignedIn = previousAuth_ && std::holds_alternative<AuthSuccess>(*previousAuth_);
  previousAuth_ = state;
  const auto* success = std::get_if<AuthSuccess>(&state);
  if (!success || wasSignedIn) return;
  // A user without a country code brings no reload; the update timer starts either way.
  if (success->user.countryCode) providers_.get<SettingsBloc>()->add(LoadSettings{success->user.countryCode});
  updateTimer_.start();
}

void RootApp::onUpdateTimer() {
  QWidget* context = router_ ? router_->view() : nullptr;
  if (!context || !context->window()) {
    consoleLine("❌ Could not get a valid context to show the update dialog.");
    return;
  }
  auto& registry = providers_.registry();
  if (!registry.isRegistered<CheckAppVersionUseCase>()) return;
  auto checker = std::make_shared<InAppUpdateChecker>(registry.get<CheckAppVersionUseCase>());
  // The lambda captures nothing and takes the checker as a parameter. Parameters are moved into
  // the coroutine's frame and last until it ends, while captures would die with the temporary
  // lambda at the first suspension.
  [](std::shared_ptr<InAppUpdateChecker> c, QWidget* ctx) -> QCoro::Task<> { co_await c->check(ctx); }(checker, context);
}

void RootApp::onSettingsState(const SettingsState& state) {
  const Settings& next = state.settings;
  // Compared before the kept state is replaced. A state that differs only in theme mode leaves
  // locale and calendar alone, yet still runs the steps after the block.
  const bool changed = previousSettings_ && (previousSettings_->settings.preferredLanguage != next.preferredLanguage ||
                                             previousSettings_->settings.useEthiopianCalendar != next.useEthiopianCalendar);
  previousSettings_ = state;
  if (changed) {
    // An exception ends here, so the theme mode and the title below still follow the new settings.
    try {
      LocaleController::instance().setLocale(localeOf(next.preferredLanguage));
      setEthiopianCalendarEnabled(next.useEthiopianCalendar);
    } catch (const std::exception& e) {
      consoleLine(std::string("❌ Failed to apply settings change: ") + e.what());
    }
  }
  // The frame follows every settings state: theme mode, locale and title.
  QLocale::setDefault(toolkitLocale(localeOf(next.preferredLanguage)));
  theme_->setThemeMode(next.themeMode);
  applyTitle();
}

// The title comes from the table of the current locale, so callers that change the locale must do
// so before calling this.
void RootApp::applyTitle() { setWindowTitle(LocaleController::instance().currentTable().appTitle()); }

void RootApp::goBack() {
  if (router_ && router_->canPop()) router_->pop();
}

bool RootApp::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::BackButton) {
    // The application's filter also sees objects that are not widgets, such as the native window
    // that receives a click first. The cast gives null for those and the event travels on, so one
    // click counts once.
    auto* widget = qobject_cast<QWidget*>(watched);
    // Dialogs and other top-level windows have their own window() and keep their back button.
    // Returning true uses up the release, so neither the widget nor its parents act on it as well.
    if (widget && widget->window() == this) {
      goBack();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void RootApp::showEvent(QShowEvent*) {
  if (!firstShow_) return;
  firstShow_ = false;
}

void RootApp::resizeEvent(QResizeEvent*) {}

}  // namespace tenvora

#pragma once
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/router/AppRouter.h"
#include "app/router/AuthRefreshListenable.h"
#include "app/splash/SplashScreen.h"
#include "core/foundation/Broadcast.h"
#include "core/ui/navigation/PageRegistry.h"
#include "features/auth/presentation/AuthState.h"
#include "features/settings/presentation/SettingsState.h"

namespace tenvora {

class AppProviders;
class InviteLinkHandler;
class SessionExpiryGuard;
class ThemeSwitchTransition;

// The application window: the router with every page inside the session-expiry guard, the theme
// reveal, the title, the invitation links, and two listeners: after a sign-in the settings reload
// with the user's country and the update check runs a second later; a change of language or
// calendar in the settings reaches the text tables and the date helpers.
class RootApp : public QWidget {
 public:
  static constexpr std::chrono::seconds kUpdateCheckDelay{1};

  struct Options {
    std::chrono::milliseconds splashHold = SplashScreen::kHold;
    // The platform's brightness (true: dark), none when it reports none.
    std::function<std::optional<bool>()> isPlatformDark;
    // Installs the theme of a brightness (true: light); default the application-wide theme.
    std::function<void(bool light)> applyTheme;
    // Fills the registry with further pages before the features' own (tests add theirs).
    std::function<void(PageRegistry&)> extraPages;
  };

  explicit RootApp(AppProviders& providers, QWidget* parent = nullptr);
  RootApp(AppProviders& providers, Options options, QWidget* parent = nullptr);
  ~RootApp() override;

  AppRouter& router() { return *router_; }
  PageRegistry& pages() { return pages_; }
  ThemeSwitchTransition* themeTransition() const { return theme_; }
  SessionExpiryGuard* expiryGuard() const { return guard_; }
  std::shared_ptr<InviteLinkHandler> inviteLinks() const { return inviteLinks_; }

  // The listeners (also called by their subscriptions) and the update timer's handler.
  void onAuthState(const AuthState& state);
  void onSettingsState(const SettingsState& state);
  void onUpdateTimer();
  QTimer& updateTimer() { return updateTimer_; }
  // Alt+Left and the mouse's back button: pops the top page when there is one below.
  void goBack();

 protected:
  void showEvent(QShowEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent*) override;
  bool focusNextPrevChild(bool next) override;

 private:
  void registerShellPages();
  void applyStoredLanguageAndCalendar();
  void applyTitle();

  AppProviders& providers_;
  Options options_;
  PageRegistry pages_;
  std::unique_ptr<AppRouter> router_;
  std::unique_ptr<AuthRefreshListenable> refresh_;
  std::shared_ptr<InviteLinkHandler> inviteLinks_;
  SessionExpiryGuard* guard_ = nullptr;
  ThemeSwitchTransition* theme_ = nullptr;
  std::optional<AuthState> previousAuth_;
  std::optional<SettingsState> previousSettings_;
  QTimer updateTimer_;
  bool firstShow_ = true;
  Subscription authSubscription_;
  Subscription settingsSubscription_;
  Subscription languageSubscription_;
};

}  // namespace tenvora

/*
 * Registers the builders that create the splash, home and blocked pages from route arguments. They
 * share one copy of the dependencies, and both home routes go through the same lambda, which fills
 * HomeShell::Deps; they differ in the name of the tab argument and in whether screen parameters
 * are passed on.
 */
#include "app/home/ShellPages.h"

#include <QStringDecoder>

#include "app/guards/BlockedPage.h"
#include "app/home/HomeShell.h"
#include "app/registry/ServiceRegistry.h"
#include "app/splash/SplashScreen.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "features/auth/domain/UserSession.h"

namespace tenvora {
namespace {
constexpr const char* kDefaultBlockMessage = "Your account has been suspended.";
}

void registerShellPages(PageRegistry& pages, ShellPageDeps d) {
  // The builders hold this pointer, so the dependencies live on after this function has returned.
  auto deps = std::make_shared<ShellPageDeps>(std::move(d));
  pages.registerPage("/splash", [deps](RouteArgs&) {
    return new SplashScreen({.signedIn = deps->signedIn,
                             .go = [](const std::string& location) {
                               // The navigator is looked up when the splash moves on; with none,
                               // the call does nothing.
                               if (auto* nav = appNavigator()) nav->go(location);
                             },
                             .hold = deps->splashHold});
  });
  auto shell = [deps](int initialTab, ExtraMap screenParams) {
    HomeShell::Deps shellDeps;
    shellDeps.pages = deps->pages;
    if (deps->registry && deps->registry->isRegistered<ShowcaseFlags>()) shellDeps.showcase = deps->registry->get<ShowcaseFlags>();
    auto session = deps->userSession;
    // Reads the session on each call, so a later change of user is seen; with no session or user
    // the text is empty.
    shellDeps.userName = [session]() -> QString {
      if (!session || !session->user()) return {};
      const auto& u = *session->user();
      return QString::fromStdString(u.firstName + (u.lastName.empty() ? "" : " " + u.lastName));
    };
    shellDeps.userEmail = [session]() -> QString {
      if (!session || !session->user()) return {};
      return QString::fromStdString(session->user()->email.value_or(""));
    };
    shellDeps.logout = deps->logout;
    return new HomeShell(initialTab, std::move(screenParams), std::move(shellDeps));
  };
  pages.registerPage("/home", [shell](RouteArgs& args) { return shell(args.value<int>("initialTabIndex", 0), {}); });
  pages.registerPage("/bottomNav", [shell](RouteArgs& args) {
    return shell(args.value<int>("initialIndex", 0), args.value<ExtraMap>("screenParams", {}));
  });
  pages.registerPage("/blocked", [](RouteArgs& args) {
    // The reason arrives decoded once; bytes that are not text give the default sentence.
    QString message = kDefaultBlockMessage;
    if (const auto raw = args.queryValue("message")) {
      QStringDecoder utf8(QStringConverter::Utf8);
      const QString decoded = utf8(QByteArray::fromStdString(*raw));
      // The decoder works only when its result becomes a QString, so the error flag means
      // something only after that line.
      if (!utf8.hasError()) message = decoded;
    }
    return new BlockedPage(message);
  });
}

}  // namespace tenvora

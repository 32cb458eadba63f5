/*
 * Connects the account pages to the application: routes are registered with factories, and two
 * account entries open sheets. The factories share one context builder, which supplies the
 * services and a navigator adapter. That adapter turns the pages' Qt paths and QVariant extras
 * into the strings and RouteExtra that Navigator takes, and the factories read those values back
 * as page arguments.
 */
#include "features/auth/presentation/pages/RegisterAuthPages.h"

#include "core/ui/navigation/Navigator.h"
#include "features/auth/presentation/pages/AcceptInvitePage.h"
#include "features/auth/presentation/pages/AccountSheets.h"
#include "features/auth/presentation/pages/CreatePasswordPage.h"
#include "features/auth/presentation/pages/EmailVerificationPage.h"
#include "features/auth/presentation/pages/ForgotPasswordPage.h"
#include "features/auth/presentation/pages/LoginPage.h"
#include "features/auth/presentation/pages/SignUpPage.h"
#include "features/auth/presentation/widgets/AuthAssets.h"

namespace tenvora {

// A UserModel passes through whole and a QVariantMap is converted entry by entry; another type, or
// no extra, yields an empty RouteExtra.
RouteExtra routeExtraOf(const QVariant& extra) {
  if (extra.metaType() == QMetaType::fromType<UserModel>()) return extra.value<UserModel>();
  if (extra.metaType() != QMetaType::fromType<QVariantMap>()) return {};
  ExtraMap map;
  const QVariantMap values = extra.toMap();
  for (auto it = values.begin(); it != values.end(); ++it) {
    const QVariant& v = it.value();
    // Bools and ints keep their type, so a page asking for value<bool>("isPasswordReset") finds
    // one. The rest becomes text: a double 2.5 arrives as the string "2.5".
    if (v.metaType() == QMetaType::fromType<bool>()) map[it.key().toStdString()] = v.toBool();
    else if (v.metaType() == QMetaType::fromType<int>()) map[it.key().toStdString()] = v.toInt();
    else map[it.key().toStdString()] = v.toString().toStdString();
  }
  return map;
}

AuthNavigator appAuthNavigator() {
  // Builds one adapter for the three operations with the same signature; pop takes no arguments
  // and is written out separately.
  auto move = [](void (Navigator::*op)(const std::string&, RouteExtra)) {
    return [op](const QString& path, const QVariant& extra) {
      // The navigator is looked up at each call instead of being stored, and without one the call
      // does nothing.
      if (Navigator* nav = appNavigator()) (nav->*op)(path.toStdString(), routeExtraOf(extra));
    };
  };
  return {move(&Navigator::go), move(&Navigator::push), move(&Navigator::replace), [] {
            if (Navigator* nav = appNavigator()) nav->pop();
          }};
}

void registerAuthPages(PageRegistry& pages, AuthPageDeps deps) {
  // Holds its own copy of deps, because the factories run long after this function has returned.
  // Each call asks deps.bloc() again and builds fresh services.
  auto context = [deps] {
    AuthPageServices services{deps.bloc(),     appAuthNavigator(),    deps.appearance,
                              deps.countries, deps.countryByCode, deps.backendAddress};
    // canPop is a function, so the answer reflects the navigation stack when it is asked, not when
    // the context was built.
    return AuthPageContext{std::move(services), [] { return appNavigator() && appNavigator()->canPop(); }};
  };
  pages.registerPage("/login", [context](RouteArgs&) { return new LoginPage(context()); });
  pages.registerPage("/signup", [context](RouteArgs&) { return new SignUpPage(context()); });
  pages.registerPage("/email-verification", [context](RouteArgs& args) {
    // Missing arguments have defaults: empty texts, false for the reset flag and no password. The
    // login page depends on this, as it passes just the address and an empty first name.
    EmailVerificationArgs a{args.value<std::string>("email", ""), args.value<std::string>("firstName", ""),
                            args.value<bool>("isPasswordReset", false), args.optional<std::string>("password")};
    return new EmailVerificationPage(context(), std::move(a));
  });
  pages.registerPage("/accept-invite", [context](RouteArgs&) { return new AcceptInvitePage(context()); });
  // An invitation link hands no user record: the page then explains what to do.
  pages.registerPage("/create-password",
                     [context](RouteArgs& args) { return new CreatePasswordPage(context(), args.extraIf<UserModel>()); });
  pages.registerPage("/forgot-password", [context](RouteArgs&) { return new ForgotPasswordPage(context()); });
  pages.registerPage("/reset-password", [context](RouteArgs& args) {
    return new ResetPasswordPage(context(), args.value<std::string>("email", ""));
  });

  ensureAuthAssets();
  // The context is built when the entry is opened, not at registration, and the sheet receives the
  // host widget handed to the callback.
  pages.shell().addAccountEntry({"changeEmail", icons::mail(), [context](QWidget* host) {
                                   openChangeEmailSheet(context(), host);
                                 }});
  pages.shell().addAccountEntry({"changePassword", icons::key(), [context](QWidget* host) {
                                   openChangePasswordSheet(context(), host);
                                 }});
}

}  // namespace tenvora

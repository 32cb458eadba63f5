/*
 * Keeps the session phase shared by the bars and works out a bar's leading control from plain
 * arguments, so a bar has to ask again after authPhaseChanged.
 */
#include "core/ui/appbar/AppBarContext.h"

namespace tenvora {

AppBarContext& AppBarContext::instance() {
  static AppBarContext context;
  return context;
}

void AppBarContext::setAuthPhase(AppBarAuthPhase phase) {
  if (phase == phase_) return;
  phase_ = phase;
  Q_EMIT authPhaseChanged();
}

AppBarLeading appBarLeading(bool isFirst, bool showMenuButton, AppBarAuthPhase phase, const QString& location) {
  const bool onLogin = location == "/login";
  const bool menuVisible = phase == AppBarAuthPhase::success || (phase == AppBarAuthPhase::loading && !onLogin);
  AppBarLeading leading;
  // Depends on phase and location alone, so it can be true while kind is back or none: loading at
  // "/home" sets it.
  leading.menuDisabled = phase == AppBarAuthPhase::loading && !onLogin;
  leading.suppressAutomaticLeading = isFirst && !showMenuButton;
  if (!isFirst) leading.kind = AppBarLeading::Kind::back;
  else if (showMenuButton && menuVisible) leading.kind = AppBarLeading::Kind::menu;
  return leading;
}

}  // namespace tenvora

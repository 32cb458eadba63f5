#pragma once
#include <QScrollArea>
#include <QTest>

#include "app/home/HomeShell.h"
#include "app/providers/AppProviders.h"
#include "app/root/RootApp.h"
#include "app/theme/AppTheme.h"
#include "core/foundation/EnumNames.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/settings/presentation/pages/SettingsPage.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"
#include "tools/local_backend/LocalBackendHarness.h"

namespace tenvora::test {

// The application signed in on the stand-in (landlord, or a manager the landlord invited).
struct SettingsWorld {
  AppHarness app;
  local::LocalBackend::Account manager;

  explicit SettingsWorld(QSize size = {599, 820}, AppHarness::Options o = {}) : app(withSize(std::move(o), size)) {
    EXPECT_TRUE(app.start());
    app.passSplash();
  }
  ~SettingsWorld() {
    while (ModalRoute::topmost()) ModalRoute::topmost()->closeWith({});
    drainEvents();
  }
  static AppHarness::Options withSize(AppHarness::Options o, QSize size) {
    o.windowSize = size;
    return o;
  }
  bool asLandlord() { return app.signInAsLandlord(); }
  bool asManager() {
    manager = app.backend().staff("manager@example.com", app.landlord().userId, "manager");
    return app.signIn(manager.email, manager.password);
  }
  HomeShell* shell() { return app.find<HomeShell>(); }
  SettingsPage* settingsTab() {
    if (!shell()) return nullptr;
    shell()->selectPage(4);
    app.settle();
    drainEvents();
    return dynamic_cast<SettingsPage*>(shell()->page(4));
  }
  SettingsBloc& settings() { return *app.providers().get<SettingsBloc>(); }
  const Settings& now() { return settings().state().settings; }
  // Switches the language as a user does, through the settings, and waits for the new texts.
  void switchLanguage(AppLocale locale) {
    const std::string code = locale == AppLocale::am ? "am" : "en";
    if (now().preferredLanguage != code) settings().add(ChangeLanguage{code});
    EXPECT_TRUE(app.waitFor([&] { return LocaleController::instance().locale() == locale; }));
    frame();
  }
  // Runs draw(light, locale) in both themes and languages, then restores light English.
  template <class F>
  void inEveryLook(F draw) {
    for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
      switchLanguage(locale);
      for (bool light : {true, false}) {
        applyTheme(*qApp, light);
        drainEvents();
        draw(light, locale);
      }
    }
    switchLanguage(AppLocale::en);
    applyTheme(*qApp, true);
  }
  void frame() {
    app.settle();
    drainEvents();
    settleAnimations(&app.root());  // the theme switch's reveal would take the next click
    drainEvents();
  }
};

// Scrolls the widget into view inside its scroll area, then clicks it.
inline void tap(QWidget* widget) {
  for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(p)) {
      area->ensureWidgetVisible(widget);
      break;
    }
  drainEvents();
  QTest::mouseClick(widget, Qt::LeftButton);
}

inline QString renderName(const QString& base, bool light, AppLocale locale) {
  return QStringLiteral("%1-%2-%3").arg(base, light ? "light" : "dark",
                                       QString::fromUtf8(enumName(locale).data(), qsizetype(enumName(locale).size())));
}

}  // namespace tenvora::test

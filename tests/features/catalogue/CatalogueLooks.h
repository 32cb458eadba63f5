#pragma once
#include <QApplication>
#include <QString>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

#include "app/theme/AppTheme.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/theme/NeutralColors.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

namespace tenvora::test {

// One picture of what `shown` gives per theme and language: <name>-light-en.png, -dark-en, -light-am,
// -dark-am. `shown` runs after each switch, so it can build its widget in the look being drawn; the
// application is left light and English.
inline void renderCatalogueLooks(const QString& name, const std::function<QWidget*()>& shown) {
  for (const auto locale : {AppLocale::en, AppLocale::am}) {
    for (const bool light : {true, false}) {
      runTask(LocaleController::instance().switchLocale(locale));
      applyTheme(*qApp, light);
      drainEvents();
      QWidget* widget = shown();
      ASSERT_NE(widget, nullptr) << name.toStdString();
      settleAnimations(widget);
      dismissActiveToast();
      const QString suffix = QString("-%1-%2").arg(light ? "light" : "dark", locale == AppLocale::en ? "en" : "am");
      EXPECT_FALSE(renderToPng(widget, name + suffix, pageBackgroundColor(), 1.0).isNull());
    }
  }
  runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}

}  // namespace tenvora::test

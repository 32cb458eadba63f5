#pragma once
#include <QApplication>
#include <QWidget>

#include <functional>

#include "app/theme/AppTheme.h"
#include "core/foundation/EnumNames.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/theme/ThemeColors.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

namespace tenvora::test {

// Renders the widget light and dark, English and Amharic, as <name>-<theme>-<language>.png; the
// builder runs again for each so texts and colours are read fresh.
inline void renderFourWays(const QString& name, const std::function<QWidget*()>& build) {
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      QWidget* widget = build();
      drainEvents();
      renderToPng(widget, QStringLiteral("%1-%2-%3").arg(name, light ? "light" : "dark",
                                                        QString::fromUtf8(enumName(locale).data(), int(enumName(locale).size()))),
                  theme().surface);
    }
  }
  runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}

}  // namespace tenvora::test

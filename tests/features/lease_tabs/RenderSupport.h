#pragma once
#include <QApplication>
#include <QLayout>
#include <QWidget>

#include <functional>

#include <gtest/gtest.h>

#include "app/theme/AppTheme.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/theme/ThemeColors.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

namespace tenvora::test {

// Lays the view out at the given width and its full height, then writes the picture.
inline void renderAtWidth(QWidget* widget, const QString& name, int width) {
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  widget->show();
  widget->resize(width, 400);
  if (widget->layout()) widget->layout()->activate();
  drainEvents();
  widget->resize(width, std::max(widget->heightForWidth(width), widget->sizeHint().height()));
  const QImage image = renderToPng(widget, name, theme().surface, 1.0);
  EXPECT_FALSE(image.isNull()) << name.toStdString();
}

// Runs `draw` in light and dark, English and Amharic, with the name suffix of each; ends in light English.
inline void forEachLook(const std::function<void(const QString& suffix)>& draw) {
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      draw(QStringLiteral("-%1-%2").arg(light ? "light" : "dark", locale == AppLocale::en ? "en" : "am"));
    }
  }
  runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}

}  // namespace tenvora::test

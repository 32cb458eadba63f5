/*
 * Saves pictures of the tab view's frame alone, without page builders or a running application
 * around it. A new widget is built for each mix of theme and language after both have been set, so
 * nothing has to be redrawn or retranslated.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include <functional>

#include "app/theme/AppTheme.h"
#include "core/foundation/Enums.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/details/presentation/tabview/PropertyTabView.h"
#include "tests/support/EventLoop.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

// Renders one picture per theme and language: <name>-light-en.png and its siblings.
void renderAllWays(const QString& name, const std::function<QWidget*()>& build) {
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      // Takes ownership of what the builder returns and deletes it at the end of the pass, before
      // the next theme or language is set.
      std::unique_ptr<QWidget> widget(build());
      test::drainEvents();
      const QString file = QStringLiteral("%1-%2-%3").arg(name, light ? "light" : "dark",
                                                          QString::fromUtf8(enumName(locale).data(),
                                                                            qsizetype(enumName(locale).size())));
      EXPECT_FALSE(test::renderToPng(widget.get(), file, theme().surface).isNull()) << file.toStdString();
    }
  }
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}

}  // namespace

TEST(Renders, TabViewFrame) {
  // The builder sets the size itself, as the view has no parent or layout to give it one.
  renderAllWays("tabview-frame", [] {
    TabViewArgs args;
    args.initialTab = 1;
    auto* view = new PropertyTabView(args, {});
    view->resize(720, 420);
    return view;
  });
}

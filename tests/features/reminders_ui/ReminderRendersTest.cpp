/*
 * Draws the reminders page to PNG files for each pairing of two languages and two themes: the view
 * types, an empty month and a narrow window. The images are meant to be looked at, as the one
 * assertion is that the page opened. Each pass puts the period and the window size back, so the
 * next starts from the same state.
 */
#include "app/theme/AppTheme.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/theme/NeutralColors.h"
#include "features/reminders/presentation/page/ReminderHeader.h"
#include "tests/features/reminders_ui/ReminderAppFixture.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

class ReminderRenders : public test::ReminderApp {};

TEST_F(ReminderRenders, EveryViewWithDataAndEmptyInBothThemesAndLanguages) {
  ReminderPage* p = openRemindersTab();
  ASSERT_NE(p, nullptr);
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      const QString suffix = QStringLiteral("_%1_%2").arg(locale == AppLocale::en ? "en" : "am", light ? "light" : "dark");
      for (ReminderViewType view : kReminderViewTypes) {
        p->changeViewType(view);
        test::drainEvents();
        test::renderToPng(p, "reminders_" + viewTypeKey(view) + suffix, pageBackgroundColor(), 1.0);
      }
      // Empty: a month without due rent.
      p->changeViewType(ReminderViewType::monthly);
      p->stepPeriod(6);
      test::drainEvents();
      test::renderToPng(p, "reminders_empty" + suffix, pageBackgroundColor(), 1.0);
      p->stepPeriod(-6);
      // Narrow: the list of cards.
      app->resize({480, 900});
      test::drainEvents();
      test::renderToPng(p, "reminders_narrow" + suffix, pageBackgroundColor(), 1.0);
      app->resize({1000, 900});
    }
  }
  // Locale and theme belong to the whole process, so English and light are put back for tests that
  // run after this one.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
}

}  // namespace

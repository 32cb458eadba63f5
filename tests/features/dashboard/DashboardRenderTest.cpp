/*
 * Draws the dashboard page and its separate pieces to images, in two languages and in the light
 * and dark themes. Each widget is shown off screen, sized, given time to handle its events and
 * then rendered under a name that carries theme and language. The tests check that the pages
 * settle and that the images are not null; how they look is left to the eye. Language and theme
 * belong to the whole process, so they are switched before the widgets are built and put back at
 * the end.
 */
#include <QApplication>
#include <gtest/gtest.h>

#include "app/home/DashboardWiring.h"
#include "app/theme/AppTheme.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/cards/UnresolvedExpenseBadge.h"
#include "core/ui/images/ThumbnailPlaceholder.h"
#include "core/ui/stats/OverstayFeeText.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/ledger/LedgerStatusViews.h"
#include "features/finance/presentation/dashboard/ExpenseStatCard.h"
#include "features/finance/presentation/dashboard/IncomeExpenseChartCard.h"
#include "features/finance/presentation/dashboard/OverviewCards.h"
#include "tests/features/dashboard/DashboardAppFixture.h"
#include "tests/support/RenderToPng.h"

namespace tenvora {
namespace {

class DashboardRenders : public test::DashboardApp {
 protected:
  // Goes back to English and the light theme before the base class tears down, so the next test in
  // this process does not inherit the last combination drawn.
  void TearDown() override {
    test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
    test::DashboardApp::TearDown();
  }
  // Showing comes before resizing, and the events are drained before the picture is taken, so
  // layout changes have been applied. The backdrop is the canvas colour of the theme in force at
  // the call.
  static void render(QWidget* w, QSize size, const QString& name) {
    w->setAttribute(Qt::WA_DontShowOnScreen);
    w->show();
    w->resize(size);
    test::drainEvents();
    const QImage image = test::renderToPng(w, name, theme().canvas, 1.0);
    EXPECT_FALSE(image.isNull()) << name.toStdString();
  }
  // A page of its own on the application's holders, settled with its money texts and chart.
  void renderPage(QSize size, const QString& name) {
    DashboardPage page(dashboardDepsOf(app_.providers()));
    page.setAttribute(Qt::WA_DontShowOnScreen);
    page.show();
    page.resize(size);
    // The first card reads "..." until its amount has been formatted, and the chart loads
    // separately, so both are awaited. On a timeout the assertion returns before an unsettled page
    // is drawn.
    ASSERT_TRUE(app_.waitFor([&] {
      return page.shown() == DashboardPage::Shown::overview && page.moneyCard(0)->valueText() != "..." &&
             !page.chart()->isLoadingShown();
    }));
    render(&page, size, name);
  }
};

// Finishes without suspending and needs no currency settings: 12500 becomes "12500 Br".
FormatMoney birr() {
  return [](double amount) -> QCoro::Task<QString> { co_return QString::number(amount, 'f', 0) + " Br"; };
}

TEST_F(DashboardRenders, PageCardsChartAndViewPiecesInBothThemesAndLanguages) {
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      // The dark theme in the second language gives "-dark-am", so the four passes do not
      // overwrite each other's images.
      const QString suffix = QString("-%1-%2").arg(light ? "light" : "dark", locale == AppLocale::en ? "en" : "am");
      // The page is empty only because seed() runs after this whole loop.
      renderPage({1000, 1500}, "dashboard-empty-wide" + suffix);

      PropertiesOverviewCard properties;
      properties.setState(TotalSummaryLoaded{{1000, 12, 40, 1, 7, CountType::assets}});
      render(&properties, {420, 360}, "ring-properties" + suffix);
      RoomsOverviewCard rooms;
      DashboardTotals t;
      t.leasedRooms = 14;
      t.vacantRooms = 5;
      t.pendingRooms = 1;
      rooms.setTotals(t);
      render(&rooms, {420, 360}, "ring-rooms" + suffix);
      RoomsOverviewCard noRooms;
      noRooms.setTotals({});
      render(&noRooms, {420, 360}, "ring-rooms-empty" + suffix);

      ExpenseStatCard compact({.titleKey = "unresolvedExpenses", .icon = icons::warning(), .accent = QColor(0x673AB7),
                               .onTap = [] {}, .count = 5});
      compact.setValueText("5");
      render(&compact, {140, compact.sizeHint().height()}, "stat-card-compact" + suffix);

      LedgerEmptyView empty;
      // Frames count from zero, so this is the last one; fixing it keeps the image independent of
      // how far the animation has played.
      empty.animation()->showFrame(empty.animation()->frameCount() - 1);
      render(&empty, {360, 360}, "ledger-empty" + suffix);
      LedgerErrorView error("Failed to reach the server", [] {});
      render(&error, {360, 300}, "ledger-error" + suffix);
      ThumbnailPlaceholder thumb({.icon = icons::people()});
      render(&thumb, {92, 92}, "thumbnail-placeholder" + suffix);
      UnresolvedExpenseBadge badge(12500, 3, birr());
      test::drainEvents();
      render(&badge, {420, 100}, "unresolved-badge" + suffix);
      OverstayFeeText fee(1234.5, birr());
      test::drainEvents();
      render(&fee, {200, 60}, "overstay-fee" + suffix);
    }
  }
  // From here on the pages have data, and the same four combinations are drawn again at two
  // widths.
  seed();
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      const QString suffix = QString("-%1-%2").arg(light ? "light" : "dark", locale == AppLocale::en ? "en" : "am");
      renderPage({1280, 1500}, "dashboard-data-wide" + suffix);
      renderPage({480, 2700}, "dashboard-data-narrow" + suffix);
    }
  }
}

}  // namespace
}  // namespace tenvora

/*
 * Draws the yearly tax input, its summary and the expense dialog to pictures, once for each
 * pairing of two languages and two themes. The assertions only check that an image came out; the
 * layout is left for a person to look at. Language and theme are set before the widgets of a pass
 * are built, and the fixture's teardown puts both back.
 */
#include "tests/features/tax/TaxScreenFixture.h"

#include <QLayout>

#include "core/foundation/EnumNames.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/finance/presentation/tax/AdditionalExpenseDialog.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

class TaxRenders : public test::TaxScreenFixture {};

// Lays the view out at a sheet's width and its full height, then writes the picture.
void render(QWidget* widget, const QString& name) {
  // Showing the widget makes Qt polish it and lay it out, while this attribute keeps it off the
  // desktop.
  widget->setAttribute(Qt::WA_DontShowOnScreen);
  widget->show();
  widget->resize(720, 400);
  widget->layout()->activate();
  test::drainEvents();
  // The height depends on how text wraps at 720, so it is taken after the first layout.
  // heightForWidth gives -1 for a widget without such a rule, and then the size hint wins.
  widget->resize(720, std::max(widget->heightForWidth(720), widget->sizeHint().height()));
  const QImage image = test::renderToPng(widget, name, theme().surface, 1.0);
  EXPECT_FALSE(image.isNull()) << name.toStdString();
}

TEST_F(TaxRenders, InputSummaryAndExpenseDialogInBothThemesAndLanguages) {
  const std::vector<Payment> payments{test::paymentOn(DateTime::local(2024, 2, 1), 100000)};
  const std::vector<PropertyLog> logs{test::expenseLog(DateTime::local(2024, 5, 5), 20000)};
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      const QString suffix = QStringLiteral("-%1-%2").arg(light ? "light" : "dark",
                                                          QString::fromLatin1(enumName(locale).data(), qsizetype(enumName(locale).size())));
      const auto screen = [&] {
        return std::make_unique<TaxCalculationScreen>(TaxCalculationScreen::Options{
            .yearDate = DateTime::local(2024, 7, 1),
            .payments = payments,
            .propertyLogs = logs,
            .onGenerateReport = [](const TaxReportData&) {},
            .settings = settings.reader(),
            .clock = clock});
      };
      auto byDefault = screen();
      render(byDefault.get(), "tax-input-default" + suffix);

      // A country with a flat rate and no allowance: the chip and the notes.
      test::TaxSettings tanzania{.country = "TZ"};
      TaxCalculationScreen flat({.yearDate = DateTime::local(2024, 7, 1), .payments = payments,
                                 .propertyLogs = logs, .settings = tanzania.reader(), .clock = clock});
      render(&flat, "tax-input-flat-rate" + suffix);

      auto custom = screen();
      // The input view is fetched anew for each step, because a choice may rebuild it and leave a
      // held pointer stale.
      choose(custom->inputView()->modeToggle(), 1);
      choose(custom->inputView()->deductionToggle(), 0);
      type(custom->inputView()->bracketRows()[3].min, QStringLiteral("80000"));  // an overlap, shown under its row
      render(custom.get(), "tax-input-custom" + suffix);

      custom->calculateAndPreview();  // refused while the row overlaps
      type(custom->inputView()->bracketRows()[3].min, QStringLiteral("84000"));
      custom->calculateAndPreview();
      // Clears a toast left by the refused attempt before the summary is drawn.
      dismissActiveToast();
      render(custom.get(), "tax-summary" + suffix);

      AdditionalExpenseDialog dialog({.entry = AdditionalExpense{.id = "e", .description = "Roof repair", .amount = 4500},
                                      .currencyCode = "ETB"});
      render(&dialog, "tax-expense-dialog" + suffix);
      AdditionalExpenseDialog refused({.currencyCode = "ETB"});
      refused.save();  // both checks fail, shown under their fields
      render(&refused, "tax-expense-dialog-errors" + suffix);
    }
  }
}

}  // namespace

#include "core/calendar/DateArithmetic.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/fields/CraftedTextField.h"
#include "features/payments/presentation/EditTermFieldDialog.h"
#include "features/payments/presentation/PaymentConfirmationBody.h"
#include "features/payments/presentation/PaymentDateDialog.h"
#include "features/payments/presentation/PaymentsTable.h"
#include "tests/features/payments/WidgetFixture.h"
#include "tests/support/DisplayFormatter.h"
#include "tests/support/RenderToPng.h"

using namespace tenvora;

namespace {

class PaymentRenders : public test::WidgetFixture {};

std::vector<PaymentModel> sampleRows(DateTime start) {
  std::vector<PaymentModel> rows;
  for (int i = 0; i < 3; ++i) {
    PaymentModel p;
    p.paymentId = "p" + std::to_string(i);
    p.actualPayedDate = addMonths(start, i * 3);
    p.paidForCycle = 3;
    p.paidAmount = 4500;
    rows.push_back(p);
  }
  PaymentModel expected;
  expected.paidForCycle = 3;
  expected.paidAmount = 4500;
  rows.push_back(expected);
  return rows;
}

TEST_F(PaymentRenders, TablesAndSheetsInBothThemesAndLanguages) {
  const DateTime start = DateTime::local(2025, 3, 1);
  ContractModel open;
  open.contractId = "c1";
  open.contractStartDate = start;
  open.contractEndDate = DateTime::local(2026, 3, 1);
  ContractModel closed = open;
  closed.contractEndedOn = DateTime::local(2025, 12, 1);
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      const QString suffix = QStringLiteral("_%1_%2").arg(locale == AppLocale::en ? "en" : "am", light ? "light" : "dark");
      PaymentsTable table({.rows = sampleRows(start), .contract = open, .onRecordPayment = [] {},
                           .formatAmount = test::displayFormatter(), .clock = clock});
      table.resize(560, table.sizeHint().height());
      test::drainEvents();
      test::renderToPng(&table, "payments_table_open" + suffix, pageBackgroundColor());
      // The next cycle due today (the clock's day), narrow: its chip reads "Due Today".
      ContractModel dueToday = open;
      dueToday.contractStartDate = DateTime::local(2025, 12, 10);
      dueToday.contractEndDate = DateTime::local(2026, 12, 10);
      std::vector<PaymentModel> oneQuarter = sampleRows(dueToday.contractStartDate);
      oneQuarter.erase(oneQuarter.begin() + 1, oneQuarter.begin() + 3);
      PaymentsTable today({.rows = oneQuarter, .contract = dueToday, .onRecordPayment = [] {},
                           .formatAmount = test::displayFormatter(), .clock = clock});
      today.resize(360, today.sizeHint().height());
      test::drainEvents();
      test::renderToPng(&today, "payments_table_due_today" + suffix, pageBackgroundColor());
      PaymentsTable done({.rows = sampleRows(start), .contract = closed, .isOpen = false,
                          .formatAmount = test::displayFormatter(), .clock = clock});
      done.resize(560, done.sizeHint().height());
      test::drainEvents();
      test::renderToPng(&done, "payments_table_closed" + suffix, pageBackgroundColor());
      PaymentDateDialog date({.dueDate = DateTime::local(2026, 3, 1), .clock = clock});
      date.resize(480, date.sizeHint().height());
      test::renderToPng(&date, "payment_date_sheet" + suffix, cardSurfaceColor());
      PaymentConfirmationBody confirm({.cycleCount = 3,
                                       .amountText = "2,333 Br",
                                       .durationBreakdown = std::string("2 months 10 days"),
                                       .showBreakdown = true});
      confirm.resize(480, confirm.sizeHint().height());
      test::renderToPng(&confirm, "payment_confirmation" + suffix, cardSurfaceColor());
      EditTermFieldSheet rent("rentPrice", {}, "ETB", {});
      rent.resize(480, rent.sizeHint().height());
      test::renderToPng(&rent, "edit_term_sheet" + suffix, cardSurfaceColor());
      EditTermFieldSheet refused("rentPrice", "0", "ETB", {});
      refused.input()->validate();
      refused.resize(480, refused.sizeHint().height());
      test::renderToPng(&refused, "edit_term_sheet_refused" + suffix, cardSurfaceColor());
    }
  }
}

}  // namespace

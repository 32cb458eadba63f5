/*
 * Drives the tax sheet inside a started application, from a press on a page's button to the report
 * handed back. Records are saved in the local repository first, the sheet opens on them, and the
 * test then edits brackets and expenses through the widgets as a user would. A fake clock stands
 * in for the pause before the handover, so nothing waits in real time. The same steps are then cut
 * short by closing the sheet, to show that the pending handover goes with it.
 */
#include "tests/features/tax/TaxScreenFixture.h"

#include <QVBoxLayout>

#include "app/registry/ServiceRegistry.h"
#include "app/root/RootApp.h"
#include "core/data/repository/DataRepository.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/text/TextView.h"
#include "features/finance/data/tax/TaxLocalRecords.h"
#include "features/property/domain/VisibleProperties.h"
#include "features/finance/presentation/tax/AdditionalExpenseDialog.h"
#include "features/finance/presentation/tax/TaxSummaryView.h"
#include "tests/support/AppHarness.h"

using namespace tenvora;

namespace {

// A stand-in page with the reminders page's yearly "tax" entry, which opens the sheet as that entry
// does: the page's payments and the local store's expense logs.
QWidget* remindersStandIn(test::AppHarness& app, std::function<void(const TaxReportData&)> onReport) {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  auto* tax = new CraftedButton({.label = translate(QStringLiteral("tax"))});
  tax->setObjectName(QStringLiteral("yearlyTax"));
  // The records are read at the press, not when the page is built, so whatever was stored in
  // between is included. The application is captured by reference and has to outlive the page.
  tax->setOnPressed([&app, tax, onReport] {
    auto visible = app.registry().get<VisibleProperties>();
    // Any day of the year would do here: 1 July 2024 selects the 2024 period.
    openYearlyTaxSheet(tax, DateTime::local(2024, 7, 1), localPayments(*visible).value(), *visible, onReport);
  });
  column->addWidget(tax);
  column->addStretch(1);
  return page;
}

// The property id has to match the room saved by the test, or the payment would be left out of the
// visible records.
Payment storedPayment(const std::string& id, const DateTime& paid, double amount, const std::string& owner) {
  Payment p = test::paymentOn(paid, amount);
  p.paymentId = id;
  p.agreementId = "agreement-1";
  p.propertyId = "room-1";
  p.userId = owner;
  return p;
}

PropertyLog storedExpense(const std::string& id, const DateTime& resolved, double amount, const std::string& owner) {
  PropertyLog log = test::expenseLog(resolved, amount);
  log.logId = id;
  log.propertyId = "room-1";
  log.userId = owner;
  log.title = "Roof";
  log.createdAt = resolved;
  return log;
}

class TaxApp : public test::TaxScreenFixture {
 protected:
  // Looks only under the topmost route, and gives null when there is no route or it holds no tax
  // screen. The test uses that null as the sign that the sheet has closed.
  static TaxCalculationScreen* openedScreen() {
    ModalRoute* route = ModalRoute::topmost();
    return route ? route->findChild<TaxCalculationScreen*>() : nullptr;
  }
  // The running application's clock: message timers count on it while it runs.
  static void finishWait(test::FakeClock& appClock, TaxCalculationScreen* screen) {
    // The clock has to move before the poll, as the timer only finds its delay elapsed then.
    // Draining the events afterwards lets work queued by the handover run before the test checks
    // its result.
    appClock.advance(TaxCalculationScreen::kHandoverDelay);
    screen->handoverTimer()->poll();
    test::drainEvents();
  }
};

TEST_F(TaxApp, YearlyEntryOpensTheSheetOnStoredRecordsAndHandsOverOneReport) {
  // Declared before the application so that it is destroyed after it; the page's callback keeps a
  // reference to this list.
  std::vector<Json> reports;
  test::AppHarness app;
  ASSERT_TRUE(app.start());
  // Over the real reminders page: the stand-in hands the report to the test instead of writing a PDF.
  app.root().pages().registerPage("/reminders", [&](RouteArgs&) {
    return remindersStandIn(app, [&](const TaxReportData& data) { reports.push_back(data.toJson()); });
  });
  app.passSplash();
  ASSERT_TRUE(app.signInAsLandlord());

  auto repository = app.registry().get<DataRepository>();
  const std::string owner = app.landlord().userId;
  Property room;  // the landlord's: the records of properties the account does not hold stay out
  room.propertyId = "room-1";
  room.userId = owner;
  room.propertyName = "101";
  room.propertyType = PropertyType::room;
  ASSERT_TRUE(repository->upsertLocalOnly(room).ok());
  // The first two payments make the income of 100,000. The second is late on the last day of 2024
  // and still counts, while the one on 2 January 2025 stays out.
  for (const auto& payment : {storedPayment("p-1", DateTime::local(2024, 3, 1), 70000, owner),
                              storedPayment("p-2", DateTime::local(2024, 12, 31, 22, 0), 30000, owner),
                              storedPayment("p-3", DateTime::local(2025, 1, 2), 5000, owner)})
    ASSERT_TRUE(repository->upsertLocalOnly(payment).ok());
  ASSERT_TRUE(repository->upsertLocalOnly(storedExpense("l-1", DateTime::local(2024, 6, 1), 20000, owner)).ok());

  app.push("/reminders");
  ASSERT_TRUE(app.settle());
  click(app.currentPage()->findChild<CraftedButton*>(QStringLiteral("yearlyTax")));
  TaxCalculationScreen* screen = openedScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->formatTaxMoney(1000), QStringLiteral("1,000 Br"));  // the settings' base currency
  TaxInputView* input = screen->inputView();
  EXPECT_EQ(input->incomeField()->lineEdit()->text(), QStringLiteral("100,000"));
  EXPECT_EQ(input->expensesField()->lineEdit()->text(), QStringLiteral("20,000"));

  choose(input->modeToggle(), 1);
  // The input view is asked for again after each change to the mode or the number of rows, so that
  // no later step rests on a pointer taken before it.
  input = screen->inputView();
  type(input->bracketRows()[1].max, QStringLiteral("60000"));
  EXPECT_EQ(input->bracketRows()[2].min->lineEdit()->text(), QStringLiteral("60,000"));
  // The new row goes in at index 5, just before the open last row. Removing that same index brings
  // back the six rows, so the formula checked below depends only on the changed maximum.
  click(input->addBracketButton());
  input = screen->inputView();
  ASSERT_EQ(input->bracketRows().size(), 7u);
  click(input->bracketRows()[5].removeButton);
  input = screen->inputView();
  ASSERT_EQ(input->bracketRows().size(), 6u);

  click(input->addExpenseButton());
  ASSERT_NE(openDialog(), nullptr);
  type(openDialog()->descriptionField(), QStringLiteral("Paint"));
  type(openDialog()->amountField(), QStringLiteral("2000"));
  click(openDialog()->saveButton());
  test::drainEvents();
  ASSERT_EQ(openDialog(), nullptr);
  // Editing replaces the amount: the total becomes 2,500, not 4,500.
  click(screen->inputView()->expenseRows().at(0).editButton);
  ASSERT_NE(openDialog(), nullptr);
  type(openDialog()->amountField(), QStringLiteral("2500"));
  click(openDialog()->saveButton());
  test::drainEvents();
  EXPECT_EQ(screen->inputView()->additionalTotalText()->text(), QStringLiteral("- 2,500 Br"));

  click(screen->previewButton());
  ASSERT_TRUE(screen->showsSummary());
  auto* summary = qobject_cast<TaxSummaryView*>(screen->summaryView());
  ASSERT_NE(summary, nullptr);
  // 77,500 taxable: 36,000 at 15 % (24,000 to 60,000), then 17,500 at 20 %.
  EXPECT_EQ(summary->formulaText()->text(), QStringLiteral("(36,000 Br * 15.0%) + (17,500 Br * 20.0%)"));

  // Two presses within one pause must still give a single report.
  click(screen->generateButton());
  click(screen->generateButton());
  finishWait(app.clock(), screen);
  ASSERT_EQ(reports.size(), 1u);
  // 36,000 at 15 % is 5,400 and 17,500 at 20 % is 3,500, together 8,900.
  EXPECT_EQ(reports[0]["calculatedTax"], 8900.0);
  EXPECT_EQ(reports[0]["taxCountryConfig"]["countryCode"], "ET");
  EXPECT_EQ(openedScreen(), nullptr);

  // Opened again and closed during the pause: nothing is handed over.
  click(app.currentPage()->findChild<CraftedButton*>(QStringLiteral("yearlyTax")));
  screen = openedScreen();
  ASSERT_NE(screen, nullptr);
  click(screen->previewButton());
  click(screen->generateButton());
  ModalRoute::topmost()->closeWith({});
  finishWait(app.clock(), screen);
  // The count is still the one from the first run.
  EXPECT_EQ(reports.size(), 1u);
}

}  // namespace

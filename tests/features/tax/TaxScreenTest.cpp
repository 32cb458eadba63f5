/*
 * Drives the yearly tax sheet from opening to the handover of its report, using clicks and typed
 * text. Payments and expense logs fill the input view, the preview button checks it and switches
 * to the summary, and the generate button starts a wait that ends in the report callback. Many
 * choices rebuild the input view, so the tests fetch it again after them. Time moves only through
 * the fixture's fake clock.
 */
#include "tests/features/tax/TaxScreenFixture.h"

#include <QSlider>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/text/TextView.h"
#include "features/finance/presentation/tax/AdditionalExpenseDialog.h"
#include "features/finance/presentation/tax/TaxSummaryView.h"
#include "features/property/domain/VisibleProperties.h"
#include "tests/support/ShownToasts.h"

using namespace tenvora;

namespace {

class TaxScreen : public test::TaxScreenFixture {
 protected:
  // The two payments add up to 100,000, and the second, late on 31 December, checks that the
  // year's last evening still counts. The sheet owns the returned screen, so the pointer is good
  // only until the sheet closes.
  TaxCalculationScreen* open(std::function<void(const TaxReportData&)> onReport = {}) {
    std::vector<Payment> payments{test::paymentOn(DateTime::local(2024, 2, 1), 60000),
                                  test::paymentOn(DateTime::local(2024, 12, 31, 21, 0), 40000)};
    std::vector<PropertyLog> logs{test::expenseLog(DateTime::local(2024, 5, 5), 20000)};
    auto* screen = showTaxCalculationSheet(&window, DateTime::local(2024, 7, 1), payments, logs, std::move(onReport));
    test::drainEvents();
    return screen;
  }
  void finishWait(TaxCalculationScreen* screen) {
    clock->advance(TaxCalculationScreen::kHandoverDelay);
    // Moving the fake clock does not fire the timer by itself; the poll makes it compare the time
    // and act.
    screen->handoverTimer()->poll();
    test::drainEvents();
  }
};

TEST_F(TaxScreen, OpensWithTheYearsTotalsAndTheDefaultScaleLocked) {
  auto* screen = open();
  TaxInputView* input = screen->inputView();
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->incomeField()->lineEdit()->text(), QStringLiteral("100,000"));
  EXPECT_EQ(input->expensesField()->lineEdit()->text(), QStringLiteral("20,000"));
  // 100,000 of income less 20,000 of expenses.
  EXPECT_EQ(input->taxableText()->text(), QStringLiteral("80,000 Br"));
  EXPECT_EQ(input->ownerToggle()->selected(), 0);
  EXPECT_EQ(input->deductionToggle()->selected(), 0);
  EXPECT_EQ(input->methodToggle()->selected(), 0);
  EXPECT_EQ(input->modeToggle()->selected(), 0);
  ASSERT_EQ(input->bracketRows().size(), 6u);
  // On the default scale the rows are for reading only, so they have no slider either.
  for (const auto& row : input->bracketRows()) {
    EXPECT_FALSE(row.min->lineEdit()->isEnabled());
    EXPECT_FALSE(row.max->lineEdit()->isEnabled());
    EXPECT_FALSE(row.rate->lineEdit()->isEnabled());
    EXPECT_EQ(row.slider, nullptr);
  }
  EXPECT_EQ(input->bracketRows()[5].max->lineEdit()->text(), QStringLiteral("∞"));
  EXPECT_EQ(input->addBracketButton(), nullptr);

  click(screen->previewButton());
  ASSERT_TRUE(screen->showsSummary());
  auto* summary = qobject_cast<TaxSummaryView*>(screen->summaryView());
  ASSERT_NE(summary, nullptr);
  // 80,000 * 20% = 16,000, less 6,000 gives 10,000 of tax. Net is 100,000 - 20,000 - 10,000 =
  // 70,000.
  EXPECT_EQ(summary->formulaText()->text(), QStringLiteral("(80,000 Br * 20.0%) - 6,000 Br"));
  EXPECT_EQ(summary->taxText()->text(), QStringLiteral("10,000 Br"));
  EXPECT_EQ(summary->netText()->text(), QStringLiteral("70,000 Br"));
  EXPECT_EQ(screen->generateButton(), nullptr);  // no report callback: no PDF
  ASSERT_NE(screen->editButton(), nullptr);
}

TEST_F(TaxScreen, CorporateAndTanzaniaShowTheirOwnBlocks) {
  // Set before the sheet opens, since the country decides which method is preselected.
  settings.country = "TZ";
  installTaxSettingsReader(settings.reader());
  auto* screen = open();
  TaxInputView* input = screen->inputView();
  EXPECT_EQ(input->methodToggle()->selected(), 1);
  ASSERT_NE(input->flatRateField(), nullptr);
  // The rule holds the rate as 0.1; the field shows it as a percentage.
  EXPECT_EQ(input->flatRateField()->lineEdit()->text(), QStringLiteral("10"));
  EXPECT_NE(input->itemizedOnlyChip(), nullptr);
  EXPECT_EQ(input->deductionToggle(), nullptr);

  choose(input->ownerToggle(), 1);
  // Switching the owner swaps whole blocks, so pointers from the earlier view must not be used any
  // more.
  input = screen->inputView();
  EXPECT_EQ(input->methodToggle(), nullptr);
  EXPECT_EQ(input->itemizedOnlyChip(), nullptr);
  ASSERT_NE(input->corporateRateField(), nullptr);
  // Here 150 stays in the field with an error that blocks the preview, whereas a bracket's rate is
  // cut to 100 while typing.
  type(input->corporateRateField(), QStringLiteral("150"));
  EXPECT_EQ(input->corporateRateField()->errorText(), QStringLiteral("Exceeds 100%"));
  click(screen->previewButton());
  EXPECT_FALSE(screen->showsSummary());
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->title(), QStringLiteral("Flat Tax Rate: Exceeds 100%"));
}

TEST_F(TaxScreen, CustomBracketsExpensesPreviewAndOneHandover) {
  std::vector<Json> reports;
  auto* screen = open([&](const TaxReportData& data) { reports.push_back(data.toJson()); });
  // Turns null when the screen is deleted, which is how the end of the test sees that the sheet is
  // really gone.
  QPointer<TaxCalculationScreen> alive(screen);

  choose(screen->inputView()->modeToggle(), 1);
  TaxInputView* input = screen->inputView();
  ASSERT_TRUE(input->bracketRows()[1].max->lineEdit()->isEnabled());
  // Even on a custom scale the outer ends stay fixed: the first bracket's start and the last one's
  // open end. The first row cannot be removed either.
  EXPECT_FALSE(input->bracketRows()[0].min->lineEdit()->isEnabled());
  EXPECT_FALSE(input->bracketRows()[5].max->lineEdit()->isEnabled());
  EXPECT_EQ(input->bracketRows()[0].removeButton, nullptr);
  EXPECT_NE(input->bracketRows()[1].removeButton, nullptr);

  // Moving the end of a bracket pulls the start of the next one along, so no gap opens.
  type(input->bracketRows()[1].max, QStringLiteral("60000"));
  EXPECT_EQ(input->bracketRows()[1].max->lineEdit()->text(), QStringLiteral("60,000"));
  EXPECT_EQ(input->bracketRows()[2].min->lineEdit()->text(), QStringLiteral("60,000"));
  // The tax within this bracket alone: (60,000 - 24,000) * 15% = 5,400.
  EXPECT_EQ(input->bracketRows()[1].lastField->lineEdit()->text(), QStringLiteral("5,400 Br"));

  type(input->bracketRows()[2].rate, QStringLiteral("150"));
  EXPECT_EQ(input->bracketRows()[2].rate->lineEdit()->text(), QStringLiteral("100"));
  // The slider's value is a position and not the percentage itself.
  EXPECT_EQ(input->bracketRows()[2].slider->value(), 12);
  type(input->bracketRows()[2].rate, QStringLiteral("20"));

  click(input->addBracketButton());
  input = screen->inputView();
  ASSERT_EQ(input->bracketRows().size(), 7u);
  // The open last bracket began at 168,000. Adding one splits it there: a new row runs from
  // 168,000 and the open one now starts 50,000 higher, at 218,000.
  EXPECT_EQ(input->bracketRows()[5].min->lineEdit()->text(), QStringLiteral("168,000"));
  EXPECT_EQ(input->bracketRows()[6].min->lineEdit()->text(), QStringLiteral("218,000"));
  click(input->bracketRows()[5].removeButton);
  input = screen->inputView();
  ASSERT_EQ(input->bracketRows().size(), 6u);
  // Removing the inserted row gives its range back to the open bracket, which starts at 168,000
  // again.
  EXPECT_EQ(input->bracketRows()[5].min->lineEdit()->text(), QStringLiteral("168,000"));

  // An overlapping edit is shown under its row and refuses the preview.
  type(input->bracketRows()[3].min, QStringLiteral("50000"));
  EXPECT_TRUE(input->bracketRows()[3].error->isVisibleTo(input));
  click(screen->previewButton());
  EXPECT_FALSE(screen->showsSummary());
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->title(), QStringLiteral("Bracket 4 starts below the end of bracket 3"));
  type(input->bracketRows()[3].min, QStringLiteral("84000"));
  EXPECT_FALSE(input->bracketRows()[3].error->isVisibleTo(input));

  // Add an expense through its sheet: an empty save shows both errors and keeps the sheet.
  click(input->addExpenseButton());
  AdditionalExpenseDialog* dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  click(dialog->saveButton());
  // The very same dialog must still be open, not a new one in its place.
  ASSERT_EQ(openDialog(), dialog);
  EXPECT_EQ(dialog->amountField()->errorText(), QStringLiteral("Amount cannot be empty"));
  EXPECT_EQ(dialog->descriptionField()->errorText(), QStringLiteral("Description cannot be empty"));
  // Zero is a readable number but no valid expense, so the message differs from the one for an
  // empty field.
  type(dialog->amountField(), QStringLiteral("0"));
  click(dialog->saveButton());
  EXPECT_EQ(dialog->amountField()->errorText(), QStringLiteral("Invalid amount"));
  // The spaces around the text are trimmed on save.
  type(dialog->descriptionField(), QStringLiteral("  Paint  "));
  type(dialog->amountField(), QStringLiteral("5000"));
  click(dialog->saveButton());
  test::drainEvents();
  EXPECT_EQ(openDialog(), nullptr);
  ASSERT_EQ(screen->worksheet().additionalExpenses().size(), 1u);
  EXPECT_EQ(screen->worksheet().additionalExpenses()[0].description, QStringLiteral("Paint"));
  // A copy, because the edit below replaces the stored expense.
  const std::string firstId = screen->worksheet().additionalExpenses()[0].id;

  // Edit it: the same place, a new id.
  input = screen->inputView();
  ASSERT_EQ(input->expenseRows().size(), 1u);
  click(input->expenseRows()[0].editButton);
  dialog = openDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->amountField()->lineEdit()->text(), QStringLiteral("5,000"));
  type(dialog->amountField(), QStringLiteral("6000"));
  click(dialog->saveButton());
  test::drainEvents();
  ASSERT_EQ(screen->worksheet().additionalExpenses().size(), 1u);
  EXPECT_DOUBLE_EQ(screen->worksheet().additionalExpenses()[0].amount, 6000);
  EXPECT_NE(screen->worksheet().additionalExpenses()[0].id, firstId);
  EXPECT_EQ(screen->inputView()->additionalTotalText()->text(), QStringLiteral("- 6,000 Br"));

  click(screen->previewButton());
  ASSERT_TRUE(screen->showsSummary());
  ASSERT_NE(screen->generateButton(), nullptr);

  // Two quick presses hand over one map, after the pause and after the sheet has closed.
  click(screen->generateButton());
  click(screen->generateButton());
  EXPECT_TRUE(screen->isGenerating());
  // The first press only starts the wait; nothing is handed over before it ends.
  EXPECT_TRUE(reports.empty());
  finishWait(screen);
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
  EXPECT_EQ(reports[0]["isPiecewiseCalculation"], true);
  EXPECT_EQ(reports[0]["taxBrackets"][1]["max"], 60000.0);
  // 20,000 from the log plus the edited expense of 6,000.
  EXPECT_EQ(reports[0]["totalYearlyExpenses"], 26000.0);
  EXPECT_EQ(reports[0]["additionalExpenses"][0]["description"], "Paint");
  test::drainEvents();
  EXPECT_TRUE(alive.isNull());
}

TEST_F(TaxScreen, ClosingDuringTheWaitHandsOverNothing) {
  int reports = 0;
  auto* screen = open([&](const TaxReportData&) { ++reports; });
  click(screen->previewButton());
  click(screen->generateButton());
  ASSERT_TRUE(screen->isGenerating());
  PausableTimer* timer = screen->handoverTimer();
  // Closing may delete the timer along with the sheet. The wait is played out only if it survived;
  // otherwise the screen pointer must not be touched.
  QPointer<PausableTimer> timerAlive(timer);
  ModalRoute::topmost()->closeWith({});
  if (timerAlive) finishWait(screen);
  test::drainEvents();
  // Passes the delay once more, so a handover still pending anywhere would show up in the count.
  clock->advance(TaxCalculationScreen::kHandoverDelay);
  test::drainEvents();
  EXPECT_EQ(reports, 0);
}

}  // namespace

namespace {

// A store that cannot be read.
class UnreadableStore final : public VisibleProperties {
 public:
  // The failure's text is what the toast must carry to the user.
  Result<WhoseRows> rule() const override { return Failure::cache("disk I/O error"); }
};

TEST_F(TaxScreen, AnUnreadableStoreShowsTheErrorInsteadOfNoExpenses) {
  test::ShownToasts toasts;
  const UnreadableStore store;
  // No sheet at all is the right answer: one opened without the logs would look like a year
  // without expenses and overstate the tax.
  EXPECT_EQ(openYearlyTaxSheet(&window, DateTime::local(2024, 7, 1), {}, store), nullptr);
  test::drainEvents();
  EXPECT_TRUE(toasts.contains(QStringLiteral("disk I/O error"), ToastKind::error));
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
}

}  // namespace

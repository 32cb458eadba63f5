/*
 * Drives a payment adjustment sheet through its widgets and the two text controllers it shares
 * with the test. The controllers hold the state: tapping an option card writes that card's amount
 * and cycle into them, and editing them decides which cards count as selected. Amounts on the
 * cards come from an asynchronous formatter, so the event loop is drained before they are read.
 * The last test renders the sheet once for each look.
 */
#include <gtest/gtest.h>

#include <QCoroTask>
#include <cmath>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/TextController.h"
#include "features/payments/presentation/AdjustmentOptionCard.h"
#include "features/payments/presentation/PaymentAdjustmentSheet.h"
#include "tests/support/DisplayFormatter.h"
#include "tests/support/EventLoop.h"

using namespace tenvora;

namespace {

AmountFormatter birr() { return test::displayFormatter(); }
// Completes without suspending and gives the same dashes for every amount, so a test can tell text
// that went through the formatter from text that did not.
AmountFormatter failingConversion() {
  return [](double, bool) -> QCoro::Task<QString> { co_return QStringLiteral("---"); };
}

// Owns what the sheet only borrows. The controllers are declared before the sheet, so they are
// destroyed after it and its pointers to them stay valid. The confirm callback captures this, so a
// fixture has to stay where it was built.
struct SheetFixture {
  TextController amount;
  TextController cycle;
  int confirmed = 0;
  std::unique_ptr<PaymentAdjustmentSheet> sheet;

  explicit SheetFixture(PaymentAdjustmentSheet::Options o, AmountFormatter money = birr()) {
    // Both controllers start on the adjusted terms, which is why the sheet opens with the adjusted
    // card selected.
    amount.setText(amountFieldText(o.adjustedAmount));
    cycle.setText(QString::number(o.adjustedCycle));
    o.amountController = &amount;
    o.cycleController = &cycle;
    o.onConfirm = [this] { ++confirmed; };
    o.formatAmount = std::move(money);
    sheet = std::make_unique<PaymentAdjustmentSheet>(o);
    // The formatter is a coroutine, so the card amounts may arrive only once pending events have
    // run.
    test::drainEvents();
  }
  void tap(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};

PaymentAdjustmentSheet::Options shortLastCycle() {
  return {.adjustedCycle = 1, .standardCycle = 3, .standardAmount = 1500, .adjustedAmount = 750};
}

TEST(AdjustmentSheet, OpensOnTheAdjustedTermsAndATapMovesTheSelection) {
  SheetFixture f(shortLastCycle());
  EXPECT_EQ(f.amount.text(), "750");
  EXPECT_EQ(f.sheet->amountEditor()->lineEdit()->text(), "750");
  EXPECT_TRUE(f.sheet->adjustedCard()->isSelected());
  EXPECT_FALSE(f.sheet->standardCard()->isSelected());
  EXPECT_EQ(f.sheet->standardCard()->amountText(), "1,500 Br");
  EXPECT_EQ(f.sheet->adjustedCard()->amountText(), "750 Br");

  // One tap has to change both controllers. Amount 1,500 with the old cycle of 1 would match
  // neither card.
  f.tap(f.sheet->standardCard());
  EXPECT_EQ(f.amount.text(), "1,500");
  EXPECT_EQ(f.cycle.text(), "3");
  EXPECT_TRUE(f.sheet->standardCard()->isSelected());
  EXPECT_FALSE(f.sheet->adjustedCard()->isSelected());
  EXPECT_EQ(f.sheet->cycleField()->shownValue(), "3 Months");

  f.tap(f.sheet->adjustedCard());
  EXPECT_EQ(f.amount.text(), "750");
  EXPECT_EQ(f.cycle.text(), "1");
  EXPECT_TRUE(f.sheet->adjustedCard()->isSelected());

  f.tap(f.sheet->confirmButton());
  EXPECT_EQ(f.confirmed, 1);
}

TEST(AdjustmentSheet, SelectionFollowsTheTypedAmountAndCycle) {
  struct Case {
    QString amount, cycle;
    bool standard, adjusted;
  };
  // The options are 750 for 1 and 1,500 for 3. An amount matches when it is less than one away:
  // 749.5 and 750.99 still select the adjusted card, while 748 is 2 off and selects nothing. The
  // cycle must match as well, so 1,500 with cycle 1 leaves both cards unselected, as does text
  // that is empty or not a number.
  const Case cases[] = {
      {"749.5", "1", false, true},  {"748", "1", false, false},    {"750.99", "1", false, true},
      {"1,500", "3", true, false},  {"1,500", "1", false, false},  {"abc", "1", false, false},
      {"", "1", false, false},      {"750", "", false, false},     {"1,499.2", "3", true, false},
  };
  SheetFixture f(shortLastCycle());
  for (const Case& c : cases) {
    // The two texts change one after the other, so the sheet passes through a mixed state. Only
    // the state after both is checked.
    f.amount.setText(c.amount);
    f.cycle.setText(c.cycle);
    EXPECT_EQ(f.sheet->standardCard()->isSelected(), c.standard) << c.amount.toStdString() << " / " << c.cycle.toStdString();
    EXPECT_EQ(f.sheet->adjustedCard()->isSelected(), c.adjusted) << c.amount.toStdString() << " / " << c.cycle.toStdString();
  }
}

TEST(AdjustmentSheet, TwoOptionsLessThanOneApartWithOneCycleAreBothSelected) {
  // The amounts are 0.5 apart and the cycles equal, so the opening text lies within the tolerance
  // of both options. Selection is worked out for each card by itself and is not exclusive.
  SheetFixture f({.adjustedCycle = 1, .standardCycle = 1, .standardAmount = 1000, .adjustedAmount = 999.5});
  EXPECT_TRUE(f.sheet->standardCard()->isSelected());
  EXPECT_TRUE(f.sheet->adjustedCard()->isSelected());
}

TEST(AdjustmentSheet, CycleFieldTakesOneToTwentyFourOnly) {
  SheetFixture f(shortLastCycle());
  QLineEdit* edit = f.sheet->cycleEditor()->lineEdit();
  struct Case {
    const char* typed;
    const char* kept;
  };
  // Whole edits, as a paste makes them: a rejected one keeps the previous text.
  for (const Case c : {Case{"24", "24"}, Case{"25", "1"}, Case{"0", "1"}, Case{"7a", "1"}, Case{"07", "7"}}) {
    // Going back to 1 before each case makes a rejected edit visible: 25, 0 and 7a must leave
    // exactly this 1 behind, not the result of the case before.
    f.cycle.setText("1");
    edit->setText("1");
    edit->selectAll();
    // insert() replaces the selection and goes through the line edit's validation, which setText()
    // skips. The accepted 07 reaches the controller as 7, without its leading zero.
    edit->insert(QString::fromLatin1(c.typed));
    EXPECT_EQ(f.cycle.text(), c.kept) << c.typed;
  }
}

TEST(AdjustmentSheet, SubtitlesUseThePluralOnlyForTheFullCycle) {
  SheetFixture single({.adjustedCycle = 2, .standardCycle = 1, .standardAmount = 1000, .adjustedAmount = 600});
  const auto standardTexts = single.sheet->standardCard()->findChildren<QLabel*>();
  // The subtitle is found among all labels of the card by its whole text, so the order of the
  // labels does not matter, but a change of a single character does.
  QStringList all;
  for (QLabel* l : standardTexts) all << l->text();
  EXPECT_TRUE(all.contains("1 Month")) << all.join('|').toStdString();
  QStringList adjusted;
  for (QLabel* l : single.sheet->adjustedCard()->findChildren<QLabel*>()) adjusted << l->text();
  EXPECT_TRUE(adjusted.contains("2 Month")) << adjusted.join('|').toStdString();

  // With a breakdown given, the card shows that text and adds the rounded cycle behind an
  // approximation sign. The adjusted cycle keeps the singular word even for 2.
  SheetFixture broken({.adjustedCycle = 2, .standardCycle = 3, .standardAmount = 1500, .adjustedAmount = 1100,
                       .durationBreakdown = QStringLiteral("2 Months & 5 Days")});
  QStringList withBreakdown;
  for (QLabel* l : broken.sheet->adjustedCard()->findChildren<QLabel*>()) withBreakdown << l->text();
  EXPECT_TRUE(withBreakdown.contains("2 Months & 5 Days"));
  EXPECT_TRUE(withBreakdown.contains("≈ 2 Month"));
}

// A display currency whose rate cannot be fetched: the cards say so, but the field keeps base amounts.
TEST(AdjustmentSheet, FailedConversionNeverReachesTheAmountField) {
  SheetFixture f(shortLastCycle(), failingConversion());
  EXPECT_EQ(f.sheet->standardCard()->amountText(), "---");
  f.tap(f.sheet->standardCard());
  EXPECT_EQ(f.amount.text(), "1,500");
  EXPECT_TRUE(f.sheet->standardCard()->isSelected());
}

}  // namespace

#include "tests/features/lease_tabs/RenderSupport.h"

namespace {

TEST(AdjustmentSheetRenders, BothThemesAndLanguages) {
  test::forEachLook([](const QString& suffix) {
    // A new sheet for each look, so no state carries over from the look before. The options
    // include a fractional amount and a breakdown, which puts the longer texts into the picture.
    SheetFixture f({.adjustedCycle = 2, .standardCycle = 3, .standardAmount = 15000, .adjustedAmount = 11250.5,
                    .durationBreakdown = QStringLiteral("2 Months & 5 Days")});
    test::renderAtWidth(f.sheet.get(), "adjustment-sheet" + suffix, 560);
  });
}

}  // namespace

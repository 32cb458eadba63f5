// A unit kept for decades: one contract with hundreds of payments on the ledger.
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/widgets/LazyRows.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/payments/presentation/PaymentChips.h"
#include "features/payments/presentation/PaymentsTable.h"
#include "features/payments/presentation/ledger/ContractHistoryPage.h"
#include "features/payments/presentation/ledger/LedgerTab.h"
#include "tests/features/lease_tabs/LeaseTabsFixture.h"
#include "tests/features/lease_tabs/RenderSupport.h"

using namespace tenvora;

namespace {

// Rows 0 to 599 are paid and rows 600 to 719 are expected, which leaves 120 unpaid months.
constexpr int kPaid = 600;
constexpr int kMonths = 720;  // the contract's length: the rest are expected rows
// 720 months are 60 years, so the contract ends on 1 January 2036 and its last row is December
// 2035.
const DateTime kStart = DateTime::utc(1976, 1, 1);

QWidget* topRoute() { return ModalRoute::topmost(); }

// Seeds one unit with one very long contract. The tests reach rows by index, where row i is the
// month i after the start, so the payments must stay one per month without gaps.
class LongLedger : public test::LeaseTabsApp {
 protected:
  void SetUp() override {
    startApp();
    storeProperty("unit-long", "Room Long");
    storeTenant(tenantRecord("t-long", "Almaz", "unit-long"));
    Contract c = test::sampleContract(owner, "c-long", "unit-long", "t-long");
    c.contractStartDate = kStart;
    c.contractEndDate = addMonths(kStart, kMonths);
    storeContract(c);
    // Writes the agreement and its 600 payments as one batch. The first failure is returned from
    // the callback, which stops the loop and fails the assertion.
    ASSERT_TRUE(data->localOnlyBatch([&]() -> VoidResult {
      Agreement a = test::sampleAgreement(owner, "a-long", "c-long", "unit-long");
      if (auto r = data->upsertLocalOnly(a); !r.ok()) return r.failure();
      for (int i = 0; i < kPaid; ++i) {
        Payment p = test::samplePayment(owner, "p-" + std::to_string(i), "a-long", "unit-long");
        // Payment i falls on the 5th of month i: the first on 5 January 1976, the last on 5
        // December 2025. The amounts differ as well, so row 597 holds 1597.
        p.actualPayedDate = addMonths(kStart, i).addDays(4);
        p.paidAmount = 1000 + i;
        p.paidForCycle = 1;
        if (auto r = data->upsertLocalOnly(p); !r.ok()) return r.failure();
      }
      return VoidResult{};
    }).ok());
  }

  // The ledger route as the unit's menu opens it, in a window of this size.
  void open(QSize size) {
    app->resize(size);
    app->push("/ledger", ExtraMap{{"propertyId", std::string("unit-long")}, {"propertyType", PropertyType::room}});
    ASSERT_TRUE(app->settle());
    tab = app->find<LedgerTab>();
    ASSERT_NE(tab, nullptr);
    // Waits for the table as well as for the content view, because the tests use the table as soon
    // as this returns.
    ASSERT_TRUE(app->waitFor([&] { return tab->view() == LedgerTab::View::content && table(); }, 15000));
    test::drainEvents();
  }
  // Looked up on each call and not kept, since a reload can replace the table. It is null while
  // there is no page or no table.
  PaymentsTable* table() const { return tab->page() ? tab->page()->findChild<PaymentsTable*>() : nullptr; }
  QScrollBar* bar() const { return tab->page()->list()->verticalScrollBar(); }
  // Scrolls the page so that row `index` of the table stands near the top of the view.
  void scrollToRow(int index) {
    LazyRows* rows = table()->rowColumn();
    // Turns the row's top into a position within the scrolled content and stops 40 pixels above
    // it. Near the end the bar clamps the value, so the row then stands lower in the view.
    bar()->setValue(rows->mapTo(tab->page()->list()->widget(), QPoint(0, rows->rowTop(index))).y() - 40);
    // Rows are created only near the view, so the row may not exist until the scroll has been
    // handled.
    ASSERT_TRUE(app->waitFor([&] { return table()->rowView(index) != nullptr; }));
  }
  static QStringList textsOf(QWidget* row) {
    QStringList out;
    for (QLabel* label : row->findChildren<QLabel*>())
      if (label->isVisibleTo(row)) out << label->text();
    return out;
  }

  LedgerTab* tab = nullptr;
};

TEST_F(LongLedger, OnlyTheRowsNearTheViewAreBuiltAndScrollingToTheEndShowsTheLastOnes) {
  open({800, 900});
  PaymentsTable* t = table();
  // The data covers all 720 months; only the widgets are limited to the neighbourhood of the view.
  ASSERT_EQ(t->shownRows().size(), std::size_t(kMonths));
  EXPECT_LT(t->rowViews().size(), 80u) << "a screen and its margins, not every row";
  ASSERT_NE(t->rowView(0), nullptr);
  EXPECT_TRUE(t->rowView(0)->isPaid());
  EXPECT_TRUE(textsOf(t->rowView(0)).join(' ').contains("1976")) << textsOf(t->rowView(0)).join('|').toStdString();

  // The last paid row carries the delete chip; the first expected one after it its due chip.
  scrollToRow(kPaid - 1);
  EXPECT_NE(dynamic_cast<PaidDeleteChip*>(t->rowView(kPaid - 1)->statusChip()), nullptr);
  EXPECT_EQ(dynamic_cast<PaidDeleteChip*>(t->rowView(kPaid - 2)->statusChip()), nullptr);
  ASSERT_NE(t->rowView(kPaid), nullptr);
  EXPECT_FALSE(t->rowView(kPaid)->isPaid());

  bar()->setValue(bar()->maximum());
  ASSERT_TRUE(app->waitFor([&] { return t->rowView(kMonths - 1) != nullptr; }));
  EXPECT_EQ(t->rowView(0), nullptr) << "rows far above are dropped";
  EXPECT_LT(t->rowViews().size(), 80u);
  auto* due = dynamic_cast<StatusChip*>(t->rowView(kMonths - 1)->statusChip());
  ASSERT_NE(due, nullptr);
  EXPECT_EQ(due->textKey(), "due");
  EXPECT_TRUE(textsOf(t->rowView(kMonths - 1)).join(' ').contains("2035"));
  // Nothing is left undrawn: every row of the view exists once the page settled.
  const QRect seen = t->rowColumn()->visibleRegion().boundingRect();
  // Steps down the visible part one row height at a time, so each probe lands on a different row
  // and a gap shows up as a missing child.
  for (int y = seen.top(); y < seen.bottom(); y += kPaymentRowHeight)
    EXPECT_NE(t->rowColumn()->childAt(10, y), nullptr) << y;
}

TEST_F(LongLedger, AnInlineAmountEditFarDownIsSavedAndTheRowShowsIt) {
  open({800, 900});
  scrollToRow(kPaid - 3);
  PaymentRow* row = table()->rowView(kPaid - 3);
  // Editing is a coroutine that lasts as long as its dialog is open. It is started here without
  // waiting for it, so the test can go on to fill in and save that dialog.
  QCoro::connect(row->editAmount(), qApp, [] {});
  ASSERT_TRUE(app->waitFor([] { return topRoute() && topRoute()->findChild<QLineEdit*>(); }));
  auto* field = topRoute()->findChild<QLineEdit*>();
  // Selects the old amount so that typing replaces it instead of adding to it.
  field->selectAll();
  QTest::keyClicks(field, "4321");
  CraftedButton* save = nullptr;
  for (CraftedButton* b : topRoute()->findChildren<CraftedButton*>())
    if (b->isFilled()) save = b;
  ASSERT_NE(save, nullptr);
  save->press();
  const std::string id = "p-" + std::to_string(kPaid - 3);
  ASSERT_TRUE(app->waitFor([&] {
    auto stored = data->get<Payment>({Condition::eq("paymentId", id)});
    return stored.ok() && !stored.value().empty() && stored.value().front().paidAmount == 4321.0;
  }, 15000));
  // The reloaded ledger shows the new amount where the user left it.
  ASSERT_TRUE(app->waitFor([&] {
    // The table and row are fetched again on each try because the reload may have rebuilt them. No
    // scrolling happens here, so finding row 597 also shows that the position was kept.
    PaymentRow* shown = table() ? table()->rowView(kPaid - 3) : nullptr;
    return shown && shown->amountText().contains("4,321");
  }, 15000));
}

TEST_F(LongLedger, AReloadKeepsTheSectionItDidNotChangeAndANewPaymentRebuildsOnlyItsOwn) {
  open({800, 900});
  const auto reload = [&] {
    // Remembers the current data before asking, so that the wait ends on the new load and not on
    // the one already shown.
    const auto before = tab->lastLoaded()->data;
    ledger()->add(FetchLedgerEvent{std::string("unit-long")});
    ASSERT_TRUE(app->waitFor([&] { return tab->lastLoaded() && tab->lastLoaded()->data != before; }));
    test::drainEvents();
  };
  QWidget* section = tab->page()->sectionOf("c-long");
  PaymentsTable* before = table();
  ASSERT_NE(section, nullptr);
  reload();
  EXPECT_EQ(tab->page()->sectionOf("c-long"), section) << "the same rows: the section stays";
  EXPECT_EQ(table(), before);

  Payment p = test::samplePayment(owner, "p-new", "a-long", "unit-long");
  // Dated in the first unpaid month, January 2026, so it follows directly on the 600 payments
  // already there.
  p.actualPayedDate = addMonths(kStart, kPaid).addDays(4);
  p.paidAmount = 777;
  ASSERT_TRUE(data->upsertLocalOnly(p).ok());
  reload();
  // The old pointer is only compared, not followed, as its table may be gone by now.
  ASSERT_NE(table(), before);
  EXPECT_NE(table()->rowView(0), nullptr) << "the new table builds the rows in view";
  std::size_t paid = 0;
  // Expected rows have no payment date, so counting the dates counts the paid rows: 600 and the
  // new one.
  for (const PaymentModel& row : table()->shownRows()) paid += row.actualPayedDate ? 1 : 0;
  EXPECT_EQ(paid, std::size_t(kPaid + 1));
}

TEST_F(LongLedger, ALanguageAndACalendarSwitchRedrawTheRowsInViewWhereTheyStand) {
  open({800, 900});
  scrollToRow(kPaid);
  const int at = bar()->value();
  test::runTask(LocaleController::instance().switchLocale(AppLocale::am));
  ASSERT_TRUE(app->waitFor([&] {
    PaymentRow* row = table() ? table()->rowView(kPaid) : nullptr;
    // The chip is compared with the translation of its own key, so the check holds whichever key
    // the first unpaid row carries.
    auto* chip = row ? dynamic_cast<StatusChip*>(row->statusChip()) : nullptr;
    return chip && textsOf(chip).contains(translate(chip->textKey()));
  })) << (table() && table()->rowView(kPaid) ? textsOf(table()->rowView(kPaid)).join('|').toStdString() : "no row")
      << " want " << translate("due").toStdString();
  // Makes sure the translations really changed; if they were still English, the chip check above
  // would pass without a switch.
  EXPECT_NE(translate("overdueSingular"), "Overdue");
  EXPECT_EQ(bar()->value(), at);

  setEthiopianCalendarEnabled(true);
  // 1976-01-05 Gregorian falls in the Ethiopian year 1968.
  scrollToRow(0);
  ASSERT_TRUE(app->waitFor([&] {
    PaymentRow* row = table() ? table()->rowView(0) : nullptr;
    return row && textsOf(row).join(' ').contains("1968");
  }));
  // Calendar and language are global settings that outlive this test, so both are put back for the
  // tests that follow.
  setEthiopianCalendarEnabled(false);
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
}

TEST_F(LongLedger, RendersOfTheLongLedger) {
  open({1100, 900});
  for (int width : {420, 1100}) {
    test::forEachLook([&](const QString& suffix) {
      app->resize({width, 900});
      test::drainEvents();
      // Scrolls after the resize, because a new width can move the rows. Starting at row 594 puts
      // the last six paid rows and the first expected ones into the same picture.
      scrollToRow(kPaid - 6);
      test::drainEvents();
      test::renderToPng(tab, QStringLiteral("ledger-long-%1").arg(width) + suffix, theme().surface, 1.0);
    });
  }
}

}  // namespace

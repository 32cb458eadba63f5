#include <QCoroTask>
#include <QLineEdit>

#include "app/theme/AppTheme.h"
#include "core/calendar/DateArithmetic.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Contrast.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/payments/domain/DueEntry.h"
#include "features/payments/presentation/ContractPaymentsPanel.h"
#include "features/payments/presentation/PaymentChips.h"
#include "features/payments/presentation/PaymentConfirmationBody.h"
#include "features/payments/presentation/PaymentDateDialog.h"
#include "features/payments/presentation/PaymentsTable.h"
#include "features/payments/presentation/PaymentValueDialog.h"
#include "tests/features/payments/WidgetFixture.h"
#include "tests/support/DisplayFormatter.h"

using namespace tenvora;

namespace {

class PaymentWidgets : public test::WidgetFixture {};

PaymentModel paidOn(DateTime date, std::int64_t months, double amount, std::string id) {
  PaymentModel p;
  p.paymentId = std::move(id);
  p.actualPayedDate = date;
  p.paidForCycle = months;
  p.paidAmount = amount;
  return p;
}

ContractModel contractOf(DateTime start, std::optional<DateTime> end, std::optional<DateTime> endedOn = {}) {
  ContractModel c;
  c.contractId = "c1";
  c.contractStartDate = start;
  c.contractEndDate = end;
  c.contractEndedOn = endedOn;
  return c;
}

// An edit dialog that answers at once with a fixed text.
EditValueOpener answering(std::optional<QString> text, QString* seenTitle = nullptr) {
  return [text, seenTitle](QWidget*, QString title, QString) -> QCoro::Task<std::optional<QString>> {
    if (seenTitle) *seenTitle = title;
    co_return text;
  };
}

TEST_F(PaymentWidgets, DateDialogStartsOnTodayAndFollowsTilesAndPicks) {
  const DateTime due = DateTime::local(2026, 3, 1, 0, 0);
  std::optional<DateTime> reported;
  PaymentDateDialog dialog({.dueDate = due, .onConfirm = [&](const DateTime& d) { reported = d; }, .clock = clock});
  EXPECT_TRUE(dialog.todayTileSelected());
  EXPECT_FALSE(dialog.dueTileSelected());
  dialog.confirm();
  EXPECT_EQ(reported, clock->now());

  dialog.tapDueTile();
  EXPECT_TRUE(dialog.dueTileSelected());
  EXPECT_EQ(dialog.selectedDate(), due);

  // Picking the due day keeps the custom card as it was; any other day opens it and selects no tile.
  dialog.pickDate(DateTime::local(2026, 3, 1, 15, 0));
  EXPECT_TRUE(dialog.dueTileSelected());
  EXPECT_FALSE(dialog.customExpanded());
  dialog.pickDate(DateTime::local(2026, 4, 20));  // after today: reported unchanged
  EXPECT_TRUE(dialog.customExpanded());
  EXPECT_FALSE(dialog.dueTileSelected());
  EXPECT_FALSE(dialog.todayTileSelected());
  dialog.confirm();
  EXPECT_EQ(reported, DateTime::local(2026, 4, 20));

  dialog.tapTodayTile();
  EXPECT_FALSE(dialog.customExpanded());
  EXPECT_TRUE(dialog.todayTileSelected());
}

TEST_F(PaymentWidgets, DateDialogSelectsBothTilesWhenDueToday) {
  PaymentDateDialog dialog({.dueDate = DateTime::local(2026, 3, 10, 0, 0), .clock = clock});
  EXPECT_TRUE(dialog.dueTileSelected());
  EXPECT_TRUE(dialog.todayTileSelected());
}

// By the due day, seen at noon: due today all day, overdue from the day after.
TEST_F(PaymentWidgets, DueChipByTheDueDay) {
  struct Case {
    int hours;
    const char* key;
    QColor color;
  };
  const Case cases[] = {{-13, "overdueSingular", paymentColors::red()},
                        {-1, "dueToday", paymentColors::orange()},
                        {11, "dueToday", paymentColors::orange()},
                        {13, "due", paymentColors::blue()}};
  for (const Case& c : cases) {
    std::unique_ptr<StatusChip> chip(dueStatusChip(clock->now().add(std::chrono::hours(c.hours)), clock->now()));
    EXPECT_EQ(chip->textKey(), c.key) << c.hours;
    EXPECT_EQ(chip->color(), c.color) << c.hours;
  }
}

// The chips' darker shade of their colour was unreadable on the dark theme's rows.
TEST_F(PaymentWidgets, StatusChipTextsReadOnTheirFillsInBothThemes) {
  for (const bool light : {true, false}) {
    applyTheme(*qApp, light);
    const std::pair<const char*, std::unique_ptr<StatusChip>> chips[] = {
        {"overdue", std::unique_ptr<StatusChip>(dueStatusChip(clock->now().add(std::chrono::hours(-13)), clock->now()))},
        {"due today", std::unique_ptr<StatusChip>(dueStatusChip(clock->now().add(std::chrono::hours(-1)), clock->now()))},
        {"due", std::unique_ptr<StatusChip>(dueStatusChip(clock->now().add(std::chrono::hours(25)), clock->now()))},
        {"paid", std::unique_ptr<StatusChip>(paidStatusChip())}};
    for (const auto& [name, chip] : chips) {
      const QColor fill = laidOver(withOpacity(chip->color(), 0.18), cardSurfaceColor());
      EXPECT_GE(contrastRatio(chip->label()->currentColor(), fill), kTextContrast)
          << name << (light ? " light" : " dark");
    }
  }
  applyTheme(*qApp, true);
}

TEST_F(PaymentWidgets, TableBannerFollowsPaidMonthsAndOpenness) {
  const DateTime start = DateTime::local(2025, 1, 1);
  const DateTime end = DateTime::local(2026, 1, 1);  // 12 months
  struct Case {
    bool closed;
    std::vector<std::int64_t> paid;
    std::optional<ContractBannerKind> banner;  // none: the record footer
  };
  const Case cases[] = {
      {false, {3, 3}, std::nullopt},
      {false, {6, 6}, ContractBannerKind::actionRequired},
      {true, {6}, ContractBannerKind::terminatedOn},
      {true, {6, 6}, ContractBannerKind::finishedOn},
      {true, {6, 7}, ContractBannerKind::finishedOn},
      {true, {6, 8}, ContractBannerKind::terminatedOn},
  };
  for (const Case& c : cases) {
    std::vector<PaymentModel> rows;
    for (std::size_t i = 0; i < c.paid.size(); ++i)
      rows.push_back(paidOn(addMonths(start, int(i)), c.paid[i], 1000, "p" + std::to_string(i)));
    PaymentModel expected;  // an expected slot: shown only while open
    expected.paidForCycle = 3;
    rows.push_back(expected);
    const auto contract = contractOf(start, end, c.closed ? std::optional(end) : std::nullopt);
    PaymentsTable table({.rows = rows, .contract = contract, .isOpen = !c.closed, .onRecordPayment = [] {}});
    EXPECT_EQ(table.shownRows().size(), c.closed ? c.paid.size() : c.paid.size() + 1);
    if (c.banner) {
      ASSERT_NE(table.banner(), nullptr);
      EXPECT_EQ(table.banner()->kind(), *c.banner);
      EXPECT_EQ(table.recordFooter(), nullptr);
    } else {
      EXPECT_EQ(table.banner(), nullptr);
      EXPECT_NE(table.recordFooter(), nullptr);
    }
  }
}

TEST_F(PaymentWidgets, OnlyTheLastPaidRowCarriesTheDeleteChip) {
  const DateTime start = DateTime::local(2025, 1, 1);
  const auto contract = contractOf(start, DateTime::local(2026, 1, 1));
  PaymentModel expected;
  expected.paidForCycle = 1;
  PaymentsTable none({.rows = {expected}, .contract = contract});
  EXPECT_EQ(none.lastPaidIndex(), -1);
  EXPECT_EQ(dynamic_cast<PaidDeleteChip*>(none.rowViews()[0]->statusChip()), nullptr);

  std::string deleted;
  PaymentsTable table({.rows = {paidOn(start, 1, 10, "a"), paidOn(start, 1, 10, "b"), expected},
                       .contract = contract,
                       .onDelete = [&](const std::string& id) { deleted = id; }});
  ASSERT_EQ(table.rowViews().size(), 3u);
  EXPECT_EQ(dynamic_cast<PaidDeleteChip*>(table.rowViews()[0]->statusChip()), nullptr);
  auto* chip = dynamic_cast<PaidDeleteChip*>(table.rowViews()[1]->statusChip());
  ASSERT_NE(chip, nullptr);
  // The expected row after two one-month payments stands for the third month.
  EXPECT_EQ(dynamic_cast<StatusChip*>(table.rowViews()[2]->statusChip())->textKey(), "overdueSingular");

  table.setParent(&window);
  chip->requestDelete();
  test::drainEvents();
  ASSERT_NE(ModalRoute::topmost(), nullptr);
  EXPECT_TRUE(deleted.empty());
  closeRoutes();  // dismissed: nothing deleted
  EXPECT_TRUE(deleted.empty());
  chip->requestDelete();
  test::drainEvents();
  auto* dialog = topContent<AppDialog>();
  ASSERT_NE(dialog, nullptr);
  click(dialog->confirmButton());
  EXPECT_EQ(deleted, "b");
}

TEST_F(PaymentWidgets, RowEditsSendOnlyChangedReadableValues) {
  struct AmountCase {
    std::optional<QString> saved;
    std::optional<double> sent;
  };
  const AmountCase amounts[] = {{QStringLiteral("1,250.50 Br"), 1250.5},
                                {QStringLiteral("1000"), std::nullopt},  // unchanged
                                {QStringLiteral("1.2.3"), std::nullopt},  // does not read
                                {QStringLiteral(""), 0.0},               // emptied: 0
                                {std::nullopt, std::nullopt}};           // cancelled
  for (const AmountCase& c : amounts) {
    std::optional<double> sent;
    QString title;
    PaymentRow row({.payment = paidOn(clock->now(), 2, 1000, "p1"),
                    .onChangeAmount = [&](const std::string& id, double v) { EXPECT_EQ(id, "p1"); sent = v; },
                    .editValue = answering(c.saved, &title)});
    test::runTask(row.editAmount());
    EXPECT_EQ(title, "rentPrice");
    EXPECT_EQ(sent, c.sent) << (c.saved ? c.saved->toStdString() : "none");
  }
  struct CycleCase {
    QString saved;
    std::optional<std::int64_t> sent;
  };
  const CycleCase cycles[] = {{"3", 3}, {"2", std::nullopt}, {"x", std::nullopt}};
  for (const CycleCase& c : cycles) {
    std::optional<std::int64_t> sent;
    PaymentRow row({.payment = paidOn(clock->now(), 2, 1000, "p1"),
                    .onChangeCycles = [&](const std::string&, std::int64_t v) { sent = v; },
                    .editValue = answering(c.saved)});
    test::runTask(row.editCycles());
    EXPECT_EQ(sent, c.sent) << c.saved.toStdString();
  }
}

TEST_F(PaymentWidgets, RowShowsZeroCyclesWhenUnsetAndFollowsANewAmount) {
  PaymentModel p = paidOn(clock->now(), 1, 1500, "p1");
  p.paidForCycle.reset();
  PaymentRow row({.payment = p, .formatAmount = test::displayFormatter()});
  test::drainEvents();
  EXPECT_EQ(row.findChild<CraftedButton*>("cyclesCell")->labelView()->text(), "0");
  EXPECT_EQ(row.amountText(), "1,500");
  p.paidAmount = 2500;
  row.setPayment(p);
  test::drainEvents();
  EXPECT_EQ(row.amountText(), "2,500");
}

TEST_F(PaymentWidgets, ConfirmationShowsDurationAndIgnoresPressesWhileBusy) {
  int confirmed = 0;
  PaymentConfirmationBody one({.cycleCount = 1, .amountText = "500"});
  EXPECT_EQ(one.durationText(), QStringLiteral(" ≈ 1 Month"));
  PaymentConfirmationBody body({.cycleCount = 3,
                                .amountText = "2,333 Br",
                                .durationBreakdown = std::string("2 months 10 days"),
                                .onConfirm = [&] { ++confirmed; },
                                .isLoading = true,
                                .showBreakdown = true});
  EXPECT_EQ(body.durationText(), QStringLiteral("2 months 10 days ≈ 3 Months"));
  body.setParent(&window);
  body.show();
  click(body.recordButton());
  EXPECT_EQ(confirmed, 0);
  body.setLoading(false);
  click(body.recordButton());
  EXPECT_EQ(confirmed, 1);
}

TEST_F(PaymentWidgets, PanelAsksTheDateAndHandsItOnOrOffersCompletion) {
  const DateTime start = DateTime::local(2025, 6, 1);
  AgreementModel agreement;
  agreement.agreementId = "a1";
  agreement.paymentCycle = 3;
  agreement.rentPrice = 3000;
  std::optional<DateTime> recordedOn;
  int completed = 0;
  auto* panel = new ContractPaymentsPanel(
      {.payments = {paidOn(start, 3, 3000, "p1")},
       .onRecordWithDate = [&](const DateTime& d) { recordedOn = d; },
       .agreement = agreement,
       .startDate = start,
       .contract = contractOf(start, DateTime::local(2026, 6, 1)),
       .onContractCompleted = [&](QWidget*, const DueEntry&) { ++completed; },
       .clock = clock},
      &window);
  panel->onRecordPayment();
  test::drainEvents();
  auto* dialog = topContent<PaymentDateDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QWidget*>("dueTile")->isVisible(), true);
  dialog->tapDueTile();  // due = start + 3 months
  click(dialog->recordButton());
  EXPECT_EQ(recordedOn, DateTime::local(2025, 9, 1));
  EXPECT_EQ(ModalRoute::topmost(), nullptr);

  panel->setPayments({paidOn(start, 12, 12000, "p1")});
  panel->onRecordPayment();
  test::drainEvents();
  EXPECT_EQ(completed, 1);
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
}

TEST(PaymentTermUpdates, CarryTheChangedAgreementAndItsId) {
  ContractModel contract;
  contract.contractId = "c1";
  AgreementModel agreement;
  agreement.agreementId = "a1";
  agreement.rentPrice = 100;
  agreement.paymentCycle = 1;
  const UpdateLeaseEvent rent = updateRentPrice(contract, agreement, 250);
  EXPECT_EQ(rent.agreement.rentPrice, 250.0);
  EXPECT_EQ(rent.agreement.paymentCycle, 1);
  EXPECT_EQ(rent.payment.agreementId, "a1");
  EXPECT_FALSE(rent.payment.paidAmount.has_value());
  EXPECT_EQ(updatePaymentCycle(contract, agreement, 3).agreement.paymentCycle, 3);
}

}  // namespace

// Return in the edit-value dialog ("Rent Price") submits it, as in every other form.
TEST_F(PaymentWidgets, ReturnInTheEditValueDialogSubmitsIt) {
  auto shown = showPaymentValueDialog(&window, "rentPrice", "1000");
  test::drainEvents();
  ModalRoute* route = ModalRoute::topmost();
  ASSERT_NE(route, nullptr);
  auto* field = route->findChild<QLineEdit*>();
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, "1250");
  QTest::keyClick(field, Qt::Key_Return);
  test::drainEvents();
  EXPECT_EQ(ModalRoute::topmost(), nullptr);
  const std::optional<QString> value = test::runTask(std::move(shown));
  EXPECT_EQ(value, std::optional<QString>("1250"));
}

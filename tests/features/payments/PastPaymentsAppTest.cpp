// Past payments recorded at once, and the completion options of a fully paid contract, through the running
// application: the reminders page's due entries and the ledger page's payments panel.
#include <QListView>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "app/theme/AppTheme.h"
#include "core/data/repository/DataRepository.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/NeutralColors.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/payments/presentation/ledger/ContractHistoryPage.h"
#include "features/payments/presentation/ledger/LedgerTab.h"
#include "features/payments/presentation/ContractCompletion.h"
#include "features/payments/presentation/ContractPaymentsPanel.h"
#include "features/payments/presentation/ExtendContractDialog.h"
#include "features/payments/presentation/PaymentAdjustmentSheet.h"
#include "features/payments/presentation/PaymentDateDialog.h"
#include "features/payments/domain/PastPayments.h"
#include "features/reminders/presentation/page/ReminderPage.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RenderToPng.h"
#include "tools/local_backend/LocalBackendHarness.h"

using namespace tenvora;

namespace {

Property unitRecord(const std::string& id, const std::string& owner) {
  Property p;
  p.propertyId = id;
  p.userId = owner;
  p.propertyName = "Room " + id;
  p.propertyType = PropertyType::room;
  p.updatedAt = DateTime::utc(2025, 1, 1);
  return p;
}

// The clock at 10 June 2026, 09:00 local. Three running contracts, each on its own room:
//   "c-five": monthly 1,000 from 15 January, nothing paid: five cycles past (15 January to 15 May);
//   "c-cut": monthly 3,000 from 1 November 2025 to 16 March 2026, nothing paid: four full cycles and
//            a final one from 1 March cut short by the end;
//   "c-paid": three months from 1 January (by its duration), all three paid.
class PastPaymentsApp : public ::testing::Test {
 protected:
  // The clock is set before the application starts, so whatever it works out from the current date
  // sees 10 June 2026 from the first page on. Signing in comes before the leases, because each
  // record needs the landlord's id as its owner.
  void SetUp() override {
    app = std::make_unique<test::AppHarness>(test::AppHarness::Options{.windowSize = {1000, 900}});
    app->clock().set(DateTime::local(2026, 6, 10, 9, 0));
    ASSERT_TRUE(app->start());
    app->passSplash();
    ASSERT_TRUE(app->signInAsLandlord());
    ASSERT_TRUE(app->waitFor([&] { return app->path() == "/home"; }, 15000));
    ASSERT_TRUE(app->settle());
    data = app->registry().get<DataRepository>();
    owner = app->landlord().userId;
    // With the clock at 10 June, the cycles due on 15 January, February, March, April and May are
    // past, and the one due on 15 June is still five days away.
    lease("c-five", "room-5", "Abebe", DateTime::local(2026, 1, 15), DateTime::local(2027, 1, 15), 1, 1000, 0);
    // The cycles from 1 November, December, January and February are full months; the one from 1
    // March would run to 1 April but the contract ends on 16 March.
    lease("c-cut", "room-cut", "Sara", DateTime::local(2025, 11, 1), DateTime::local(2026, 3, 16), 1, 3000, 0);
    // One payment row covers the whole contract: a three-month cycle at 4,500 with three paid
    // months reaches from 1 January to the end on 1 April.
    lease("c-paid", "room-paid", "Kebede", DateTime::local(2026, 1, 1), DateTime::local(2026, 4, 1), 3, 4500, 3, true);
    watch(app->providers().get<LeaseBloc>());
  }
  // Counts the writes a lease holder starts.
  void watch(const std::shared_ptr<LeaseBloc>& bloc) {
    // LeaseLoading marks the start of a write, so an attempt counts even if it fails later. The
    // one leaseWatch field is overwritten by each call: after openLedger() the counters follow the
    // ledger page's own bloc, and they keep the values reached before.
    leaseWatch = bloc->listen([this](const LeaseState& s) {
      if (const auto* loading = std::get_if<LeaseLoading>(&s)) {
        if (loading->action == LeaseAction::bulkRecord) ++bulkWrites;
        if (loading->action == LeaseAction::recordPayment) ++singleWrites;
      }
    });
  }
  // Routes and the subscription go before the application they depend on. Locale and theme are
  // process-wide and outlive the harness, so they are put back for the next test; the render test
  // leaves them on Amharic and dark.
  void TearDown() override {
    dismissActiveToast();
    closeRoutes();
    leaseWatch.reset();
    app.reset();
    test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
    applyTheme(*qApp, true);
  }

  // Stores a room, its tenant, the contract, its agreement and, if months are paid, one payment,
  // linked by ids made from the contract id: "c-five" gives "t-c-five", "a-c-five" and "p-c-five".
  // A failing ASSERT returns from this helper alone, so SetUp goes on with the next lease, but
  // googletest then skips the test body.
  void lease(const std::string& id, const std::string& room, const std::string& first, DateTime start, DateTime end,
             std::int64_t cycle, double rent, std::int64_t paidMonths, bool byDuration = false) {
    ASSERT_TRUE(data->upsertLocalOnly(unitRecord(room, owner)).ok());
    Tenant t;
    t.tenantId = "t-" + id;
    t.userId = owner;
    t.tenantFirstName = first;
    t.tenantLastName = "Tesfaye";
    t.propertyId = room;
    t.updatedAt = DateTime::utc(2025, 1, 1);
    ASSERT_TRUE(data->upsertLocalOnly(t).ok());
    Contract c;
    c.contractId = id;
    c.userId = owner;
    c.tenantId = t.tenantId;
    c.propertyId = room;
    c.propertyType = PropertyType::room;
    c.contractStartDate = start;
    c.contractEndDate = end;
    c.isDurationPreferred = byDuration;
    c.updatedAt = DateTime::utc(2025, 1, 1);
    ASSERT_TRUE(data->upsertLocalOnly(c).ok());
    Agreement a;
    a.agreementId = "a-" + id;
    a.contractId = id;
    a.paymentCycle = cycle;
    a.rentPrice = rent;
    a.userId = owner;
    a.propertyId = room;
    a.updatedAt = DateTime::utc(2025, 1, 1);
    ASSERT_TRUE(data->upsertLocalOnly(a).ok());
    // Without paid months no payment row may exist, since the tests count the rows of an agreement
    // from zero.
    if (paidMonths == 0) return;
    Payment p;
    p.paymentId = "p-" + id;
    p.agreementId = a.agreementId;
    p.actualPayedDate = start;
    p.paidAmount = rent;
    // The number of months covered stands in this field, not in the number of rows, so "c-paid"
    // counts as three months paid with a single payment.
    p.paidForCycle = paidMonths;
    p.userId = owner;
    p.propertyId = room;
    p.updatedAt = DateTime::utc(2025, 1, 1);
    ASSERT_TRUE(data->upsertLocalOnly(p).ok());
  }

  // Reads the repository directly, so a write shows up here before any page reloads. A failed read
  // looks the same as no payments. Sorting by date makes index i the i-th cycle for the tests; it
  // dereferences actualPayedDate, which therefore has to be set on every row compared.
  std::vector<Payment> stored(const std::string& agreementId) {
    auto rows = data->get<Payment>({Condition::eq("agreementId", agreementId)});
    std::vector<Payment> out = rows.ok() ? rows.value() : std::vector<Payment>{};
    std::sort(out.begin(), out.end(), [](const Payment& a, const Payment& b) {
      return a.actualPayedDate->microsecondsSinceEpoch() < b.actualPayedDate->microsecondsSinceEpoch();
    });
    return out;
  }
  // A failed read and an unknown id both give nullopt.
  std::optional<Contract> storedContract(const std::string& id) {
    auto rows = data->get<Contract>({Condition::eq("contractId", id)});
    if (!rows.ok() || rows.value().empty()) return std::nullopt;
    return rows.value().front();
  }

  // Leaves the page on its overdue view with all three contracts listed, the fully paid one
  // included. The waits are EXPECTs and do not stop the test, so a page that did not appear is
  // returned as null for the caller to assert on.
  ReminderPage* openReminders() {
    NavigationService::instance().switchTab(app->currentPage(), NavigationService::kRemindersTab);
    auto page = [] {
      // The service hands out an untyped pointer, so this cast relies on the owner being a
      // ReminderPage. The lookup is repeated on each poll because the page may not exist until the
      // tab switch has taken effect.
      return static_cast<ReminderPage*>(const_cast<void*>(NavigationService::instance().reminderPageOwner()));
    };
    EXPECT_TRUE(app->waitFor([&] { return page() && page()->hasLedger(); }, 10000));
    ReminderPage* p = page();
    if (!p) return nullptr;
    p->changeViewType(ReminderViewType::overdue);
    // One entry per contract from SetUp; a test that adds a lease has to change this number or the
    // wait runs out.
    EXPECT_TRUE(app->waitFor([&] { return p->shownEntries().size() == 3; }));
    test::drainEvents();
    return p;
  }
  // Returns a copy, so a test can go on using the entry after the page has reloaded its list.
  static std::optional<DueEntry> entryOf(ReminderPage* page, const std::string& contractId) {
    for (const DueEntry& e : page->shownEntries())
      if (e.contract.contractId == contractId) return e;
    return std::nullopt;
  }
  // Pushes a new ledger route for the room and waits until its tab has finished loading and holds
  // a page. Null means that the tab or the page is missing.
  ContractHistoryPage* openLedger(const std::string& room) {
    app->push("/ledger", ExtraMap{{"propertyId", room}, {"propertyType", PropertyType::room}});
    EXPECT_TRUE(app->settle());
    auto* tab = app->find<LedgerTab>();
    if (!tab) return nullptr;
    EXPECT_TRUE(app->waitFor([&] { return tab->view() != LedgerTab::View::loading && tab->page(); }));
    test::drainEvents();
    // The panels of this page record through the page's own lease holder, so the counters have to
    // listen there instead of on the application's shared one.
    if (tab->page()) watch(tab->page()->leaseBloc());
    return tab->page();
  }

  template <class T>
  static T* onTop() {
    // Looks inside the topmost route and nowhere else, so a dialog covered by another one counts
    // as absent. Null also stands for no open route.
    ModalRoute* route = ModalRoute::topmost();
    return route ? route->findChild<T*>() : nullptr;
  }
  template <class T>
  bool waitOnTop() {
    return app->waitFor([] { return onTop<T>() != nullptr; });
  }
  static void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    // The press goes through Qt's mouse handling at the widget's centre, and the events it posts
    // are run before returning. The widget may be gone by then, so callers look dialogs up again
    // after a click.
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    test::drainEvents();
  }
  static void closeRoutes() {
    // An empty result is how a dismissal reaches the code that opened the route. Events are run
    // after each close so that it can take effect before the next route on top is looked up.
    while (ModalRoute* route = ModalRoute::topmost()) {
      route->closeWith({});
      test::drainEvents();
    }
  }
  static void typeInto(CraftedTextField* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    // Replaces the whole text, including a prefilled value, through the field's controller instead
    // of by key presses.
    field->controller()->setText(text);
    test::drainEvents();
  }
  // The offer's question, answered.
  void answer(bool yes) {
    // The object name is checked before the click, so that another dialog of the same type is not
    // answered by mistake.
    ASSERT_TRUE(waitOnTop<AppDialog>());
    auto* dialog = onTop<AppDialog>();
    ASSERT_EQ(dialog->objectName(), "recordPastPaymentsDialog");
    click(yes ? dialog->confirmButton() : dialog->cancelButton());
  }

  std::unique_ptr<test::AppHarness> app;
  std::shared_ptr<DataRepository> data;
  std::string owner;
  Subscription leaseWatch;
  // Both counters run through a whole test without being reset, so an expected value covers
  // everything recorded since SetUp.
  int bulkWrites = 0;
  int singleWrites = 0;
};

TEST_F(PastPaymentsApp, FivePastCyclesAreOfferedAndYesRecordsThemInOneBulkWrite) {
  ReminderPage* page = openReminders();
  ASSERT_NE(page, nullptr);
  const auto entry = entryOf(page, "c-five");
  ASSERT_TRUE(entry);

  // The backend is down: the write is local and queued as always.
  app->backend().failNext("/rest", local::FaultRule::Action::respond, -1, 503);
  page->recordPayment(*entry);
  ASSERT_TRUE(waitOnTop<AppDialog>());
  EXPECT_EQ(onTop<AppDialog>()->messageView()->text(),
            "We found 5 past payments due. Would you like to automatically record them?");
  answer(true);
  // The wait looks at the stored rows, because the write finishes some time after the click. The
  // counters below then tell one write of five rows from five single writes.
  ASSERT_TRUE(app->waitFor([&] { return stored("a-c-five").size() == 5u; }));
  EXPECT_EQ(bulkWrites, 1);
  EXPECT_EQ(singleWrites, 0);
  const auto payments = stored("a-c-five");
  for (int i = 0; i < 5; ++i) {
    const Payment& p = payments[size_t(i)];
    // Index 0 is January and index 4 is May, thanks to the sorting in stored(). The dates are
    // turned to local time first, since the due day is a local calendar day.
    EXPECT_EQ(p.actualPayedDate->toLocal().month(), 1 + i);  // each cycle on its own due date
    EXPECT_EQ(p.actualPayedDate->toLocal().day(), 15);
    EXPECT_DOUBLE_EQ(p.paidAmount.value_or(0), 1000.0);
    EXPECT_EQ(p.paidForCycle.value_or(0), 1);
    EXPECT_EQ(p.propertyId, std::optional<std::string>("room-5"));
  }
  // The page's ledger then holds them: the contract's next due date is 15 June.
  ASSERT_TRUE(app->waitFor([&] {
    // 15 June lies after the clock's 10 June, so the contract may leave the overdue view
    // altogether; a missing entry is accepted as well as one moved to June.
    const auto reloaded = entryOf(page, "c-five");
    return !reloaded || reloaded->dueDate.toLocal().month() == 6;
  }));
}

TEST_F(PastPaymentsApp, NoOrADismissedQuestionHandsOverToTheSinglePayment) {
  ReminderPage* page = openReminders();
  ASSERT_NE(page, nullptr);
  const auto entry = entryOf(page, "c-five");
  ASSERT_TRUE(entry);
  // Two ways to decline: the cancel button, and the route closing without an answer. The second
  // round gets its question only if the first offer, which ended without a write, no longer holds
  // the contract back.
  for (bool dismiss : {false, true}) {
    page->recordPayment(*entry);
    if (dismiss) {
      ASSERT_TRUE(waitOnTop<AppDialog>());
      ModalRoute::topmost()->closeWith({});
      test::drainEvents();
    } else {
      answer(false);
    }
    ASSERT_TRUE(waitOnTop<PaymentDateDialog>()) << dismiss;
    // The date dialog is closed unanswered, so nothing is recorded in the loop and the count of
    // one row further down comes from the last recording alone.
    closeRoutes();
  }
  // Then the single recording itself: the first unpaid cycle on the chosen date.
  page->recordPayment(*entry);
  answer(false);
  ASSERT_TRUE(waitOnTop<PaymentDateDialog>());
  auto* date = onTop<PaymentDateDialog>();
  // Takes the due date as the payment date, 15 January for the first unpaid cycle, which is why
  // the stored month is 1 and not the clock's June.
  date->tapDueTile();
  click(date->recordButton());
  ASSERT_TRUE(app->waitFor([&] { return stored("a-c-five").size() == 1u; }));
  EXPECT_EQ(bulkWrites, 0);
  EXPECT_EQ(singleWrites, 1);
  EXPECT_EQ(stored("a-c-five")[0].actualPayedDate->toLocal().month(), 1);
}

TEST_F(PastPaymentsApp, TheCutFinalCycleIsAdjustedInItsSheetAndRecordedLastInTheSameWrite) {
  ReminderPage* page = openReminders();
  ASSERT_NE(page, nullptr);
  const auto entry = entryOf(page, "c-cut");
  ASSERT_TRUE(entry);
  // This points into the bloc's current state, which a later load can replace, so the plan is
  // worked out before anything is recorded.
  const auto* ledger = std::get_if<LedgerLoaded>(&app->providers().get<LedgerBloc>()->state());
  ASSERT_TRUE(ledger);
  const PastPaymentsPlan plan = planPastPayments(entry->agreement, entry->contract, ledger->agreements(),
                                                 ledger->payments(), app->clock().now());
  // Four full cycles plus the cut one make the five that the question names below.
  ASSERT_EQ(plan.payments.size(), 4u);
  ASSERT_TRUE(plan.finalPayment);

  // Dismissing the sheet records neither the final cycle nor the full ones; a zero amount is refused.
  page->recordPayment(*entry);
  EXPECT_EQ(onTop<AppDialog>()->messageView()->text(),
            "We found 5 past payments due. Would you like to automatically record them?");
  answer(true);
  ASSERT_TRUE(waitOnTop<PaymentAdjustmentSheet>());
  auto* sheet = onTop<PaymentAdjustmentSheet>();
  EXPECT_EQ(sheet->objectName(), "finalPaymentAdjustmentSheet");
  // The sheet opens on the plan's own figures, one month at the planned amount, so confirming
  // without typing means accepting the plan.
  EXPECT_TRUE(sheet->isOptionSelected(1, *plan.finalPayment->paidAmount));  // the planned cut cycle prefilled
  typeInto(sheet->amountEditor(), "0");
  click(sheet->confirmButton());
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->title(), translate("invalidAmount"));
  // The same sheet is still on top: a refused amount shows a toast and leaves the user to correct
  // the entry, without closing or reopening anything.
  EXPECT_EQ(onTop<PaymentAdjustmentSheet>(), sheet);
  dismissActiveToast();
  closeRoutes();
  test::drainEvents();
  // The full cycles wait for the final one's answer, so dismissing the sheet after a yes drops all
  // five and not just the last.
  EXPECT_TRUE(stored("a-c-cut").empty());
  EXPECT_EQ(bulkWrites, 0);

  // Confirmed with a typed amount: one write, oldest first, the adjusted cycle last on its own due date.
  page->recordPayment(*entry);
  answer(true);
  ASSERT_TRUE(waitOnTop<PaymentAdjustmentSheet>());
  sheet = onTop<PaymentAdjustmentSheet>();
  // The comma is a grouping mark, so this has to be read as 1234.5 and not stop at 1.
  typeInto(sheet->amountEditor(), "1,234.5");
  typeInto(sheet->cycleEditor(), "1");
  click(sheet->confirmButton());
  ASSERT_TRUE(app->waitFor([&] { return stored("a-c-cut").size() == 5u; }));
  EXPECT_EQ(bulkWrites, 1);
  const auto payments = stored("a-c-cut");
  for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(payments[size_t(i)].paidAmount.value_or(0), 3000.0) << i;
  // The final cycle is due on 1 March, after the full ones from 1 November to 1 February, so
  // sorting by date puts it at index 4.
  EXPECT_DOUBLE_EQ(payments[4].paidAmount.value_or(0), 1234.5);
  EXPECT_EQ(payments[4].paidForCycle.value_or(0), 1);
  EXPECT_EQ(payments[4].actualPayedDate->toLocal().month(), 3);
  EXPECT_EQ(payments[4].actualPayedDate->toLocal().day(), 1);
}

// Confirms the prefilled sheet untouched and compares the stored row with a plan computed here
// from the same ledger and clock. This one starts from the ledger page's panel, where the test
// above starts from the reminders page.
TEST_F(PastPaymentsApp, AnUnchangedFinalSheetRecordsThePlannedAmountExactly) {
  ContractHistoryPage* page = openLedger("room-cut");
  ASSERT_NE(page, nullptr);
  const auto* ledger = std::get_if<LedgerLoaded>(&app->providers().get<LedgerBloc>()->state());
  ASSERT_TRUE(ledger);
  // The room has a single contract, so the first row is "c-cut". It is copied, which keeps it
  // usable whatever the page does with its rows.
  const ContractModel contract = page->visibleContractRows().front().contract;
  const PastPaymentsPlan plan = planPastPayments(agreementOf(contract, ledger->agreements()), contract,
                                                 ledger->agreements(), ledger->payments(), app->clock().now());
  ASSERT_TRUE(plan.finalPayment);
  ContractPaymentsPanel* panel = page->panelOf("c-cut");
  ASSERT_NE(panel, nullptr);
  panel->onRecordPayment();
  answer(true);
  ASSERT_TRUE(waitOnTop<PaymentAdjustmentSheet>());
  click(onTop<PaymentAdjustmentSheet>()->confirmButton());
  ASSERT_TRUE(app->waitFor([&] { return stored("a-c-cut").size() == 5u; }));
  const auto payments = stored("a-c-cut");
  // The optionals are compared without a tolerance, unlike the typed amount in the previous test:
  // an amount read back from rounded field text would fail here.
  EXPECT_EQ(payments[4].paidAmount, plan.finalPayment->paidAmount);
  EXPECT_EQ(payments[4].paidForCycle, plan.finalPayment->paidForCycle);
}

TEST_F(PastPaymentsApp, ThePanelOffersToo_AndASecondPressWhileTheBulkRunsIsIgnored) {
  ContractHistoryPage* page = openLedger("room-5");
  ASSERT_NE(page, nullptr);
  ContractPaymentsPanel* panel = page->panelOf("c-five");
  ASSERT_NE(panel, nullptr);
  // A press while the lease holder runs the bulk write: nothing opens.
  QPointer<ContractPaymentsPanel> pressed(panel);
  bool pressedWhileRunning = false;
  // A second listener beside leaseWatch. It refers to local variables, so it is declared after
  // them and is destroyed first.
  Subscription again = page->leaseBloc()->listen([&](const LeaseState& s) {
    const auto* loading = std::get_if<LeaseLoading>(&s);
    // Only the start of the bulk write counts. The press then happens inside that notification, at
    // the earliest moment when the write is running.
    if (!loading || loading->action != LeaseAction::bulkRecord || !pressed) return;
    pressed->onRecordPayment();
    pressedWhileRunning = true;
  });
  panel->onRecordPayment();
  answer(true);
  ASSERT_TRUE(app->waitFor([&] { return stored("a-c-five").size() == 5u; }));
  test::drainEvents();
  // Without this flag the checks below would also pass if the second press had not happened at
  // all.
  EXPECT_TRUE(pressedWhileRunning);
  EXPECT_EQ(onTop<AppDialog>(), nullptr);
  EXPECT_EQ(onTop<PaymentDateDialog>(), nullptr);
  EXPECT_EQ(bulkWrites, 1);
  EXPECT_EQ(stored("a-c-five").size(), 5u);
}

// Runs once with the question open and once with the final sheet open. In both rounds the page is
// destroyed underneath the modal, and the modal is then confirmed as if the user had not noticed.
TEST_F(PastPaymentsApp, ClosingThePageWhileTheQuestionOrTheSheetIsOpenSendsNothing) {
  for (bool atSheet : {false, true}) {
    ContractHistoryPage* page = openLedger("room-cut");
    ASSERT_NE(page, nullptr);
    QPointer<ContractHistoryPage> alive(page);
    page->panelOf("c-cut")->onRecordPayment();
    ASSERT_TRUE(waitOnTop<AppDialog>());
    // The button may go away together with the page, so it is held weakly and clicked only if it
    // survived.
    QPointer<QWidget> confirm;
    if (atSheet) {
      answer(true);
      ASSERT_TRUE(waitOnTop<PaymentAdjustmentSheet>());
      confirm = onTop<PaymentAdjustmentSheet>()->confirmButton();
    } else {
      confirm = onTop<AppDialog>()->confirmButton();
    }
    // Deleting the tab takes the page with it while the modal route is still up, which the check
    // on the weak page pointer confirms.
    delete app->find<LedgerTab>();
    test::drainEvents();
    ASSERT_FALSE(alive);
    if (confirm) click(confirm);
    // A yes to an orphaned question could still bring up the final sheet, so that is confirmed as
    // well before anything is checked.
    if (ModalRoute::topmost() && onTop<PaymentAdjustmentSheet>()) click(onTop<PaymentAdjustmentSheet>()->confirmButton());
    closeRoutes();
    // Removes the ledger route that openLedger() pushed, so the second round starts from the same
    // place.
    app->pop();
    test::drainEvents();
    EXPECT_TRUE(stored("a-c-cut").empty()) << atSheet;
    EXPECT_EQ(bulkWrites, 0) << atSheet;
  }
}

// All three months up to the end on 1 April are paid, so pressing record finds no cycle to record
// and opens the completion options in place of the date dialog.
TEST_F(PastPaymentsApp, AFullyPaidContractOnTheRemindersPageLeadsToTheCompletionOptions) {
  ReminderPage* page = openReminders();
  ASSERT_NE(page, nullptr);
  const auto entry = entryOf(page, "c-paid");
  ASSERT_TRUE(entry);
  page->recordPayment(*entry);
  ASSERT_TRUE(waitOnTop<ContractCompletionOptions>());
  EXPECT_EQ(onTop<PaymentDateDialog>(), nullptr);
  click(onTop<ContractCompletionOptions>()->extendButton());
  ASSERT_TRUE(waitOnTop<ExtendContractDialog>());
  auto* extend = onTop<ExtendContractDialog>();
  // One year on top of the end date of 1 April 2026 gives a date in 2027, the year awaited below.
  extend->wheel()->chooseYears(1);
  test::drainEvents();
  click(extend->extendButton());
  ASSERT_TRUE(app->waitFor([&] {
    const auto c = storedContract("c-paid");
    return c->contractEndDate && c->contractEndDate->toLocal().year() == 2027;
  }));
  // The extension changes the contract and must not start a payment write of either kind.
  EXPECT_EQ(singleWrites, 0);
  EXPECT_EQ(bulkWrites, 0);
}

TEST_F(PastPaymentsApp, EveryDueCardLiesInsideTheListAtEveryWidth) {
  ReminderPage* page = openReminders();
  ASSERT_NE(page, nullptr);
  // The window shrinks step by step, so the list has to lay its cards out again from a wider
  // arrangement each time.
  for (int width : {1000, 980, 940, 900, 820, 700}) {
    app->resize({width, 900});
    test::drainEvents();
    QListView* list = page->dueList();
    for (int row = 0; row < list->model()->rowCount(); ++row) {
      // The rectangle is in viewport coordinates: the right edge shows a card cut off at the side,
      // the bottom edge one that lies below the list's own height.
      const QRect cell = list->visualRect(list->model()->index(row, 0));
      EXPECT_LE(cell.bottom(), list->height()) << width << " row " << row;
      EXPECT_LE(cell.right(), list->viewport()->width()) << width << " row " << row;
    }
  }
}

// Each of the four locale and theme passes writes five pictures, twenty in all, with names kept
// apart by a suffix such as "_en_light". Apart from the helpers' own checks, the appearance is
// left to whoever looks at the pictures.
TEST_F(PastPaymentsApp, RendersOfTheQuestionAndTheFinalSheet) {
  ReminderPage* page = openReminders();
  ASSERT_NE(page, nullptr);
  const auto entry = entryOf(page, "c-cut");
  const auto paid = entryOf(page, "c-paid");
  ASSERT_TRUE(entry && paid);
  const std::shared_ptr<Clock> clock = app->registry().get<Clock>();
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    // Switching the locale is a task, so it is run to its end before any text is built in the new
    // language.
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      const QString suffix =
          QStringLiteral("_%1_%2").arg(locale == AppLocale::en ? "en" : "am", light ? "light" : "dark");
      page->recordPayment(*entry);
      ASSERT_TRUE(waitOnTop<AppDialog>());
      test::drainEvents();
      test::renderToPng(ModalRoute::topmost(), "past_payments_question" + suffix, pageBackgroundColor(), 1.0);
      answer(true);
      ASSERT_TRUE(waitOnTop<PaymentAdjustmentSheet>());
      test::drainEvents();
      test::renderToPng(ModalRoute::topmost(), "past_payments_final_sheet" + suffix, pageBackgroundColor(), 1.0);
      // The sheet is dismissed rather than confirmed, so no pass records anything and the entries
      // fetched before the loops stay true for the next one.
      closeRoutes();
      // The completion steps of a fully paid contract: the options sheet, the options wrapped when narrow,
      // and the renewal's start-date sheet.
      page->recordPayment(*paid);
      ASSERT_TRUE(waitOnTop<ContractCompletionOptions>());
      test::drainEvents();
      test::renderToPng(ModalRoute::topmost(), "completion_options_sheet" + suffix, pageBackgroundColor(), 1.0);
      closeRoutes();
      ContractCompletionOptions narrow({.durationPreferred = true,
                                        .durationMonths = 3,
                                        .startDate = paid->contract.contractStartDate,
                                        .endDate = *paid->contract.contractEndDate,
                                        .showHeader = true},
                                       clock);
      // Qt gives -1 as the height for a width when a widget does not derive one from the other;
      // the size hint then serves instead.
      narrow.resize(340, narrow.heightForWidth(340) > 0 ? narrow.heightForWidth(340) : narrow.sizeHint().height());
      test::renderToPng(&narrow, "completion_options_narrow" + suffix, cardSurfaceColor());
      RenewalStartSheet renewal(paid->contract, clock, std::make_shared<RenewalStartChoice>());
      renewal.resize(480, renewal.sizeHint().height());
      test::drainEvents();
      test::renderToPng(&renewal, "renewal_start_sheet" + suffix, cardSurfaceColor());
    }
  }
  // Four yes answers followed by four dismissed sheets must leave the contract as unpaid as it
  // was.
  EXPECT_TRUE(stored("a-c-cut").empty());
}

}  // namespace

/*
 * Drives the reminders page inside a running app: the tests click chips, card buttons and sheets,
 * then read back the shown entries, the ledger, the scheduled reminders or the launched addresses.
 * They build on RemindersTab, which adds ledger lookups to the seeded fixture, and the expected
 * names and totals follow from the fixture's dates and its fixed clock. Work that ends later, such
 * as recording a payment or loading the ledger, is awaited with waitFor() before it is checked.
 * Fades and other timed changes are moved by hand with setCurrentTime(), so the checks on their
 * halfway values do not hang on real time.
 */
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QListView>
#include <QPlainTextEdit>

#include <algorithm>
#include <set>

#include "app/providers/AppProviders.h"
#include "app/root/RootApp.h"
#include "core/calendar/format/BottomPadding.h"
#include "core/l10n/LocaleController.h"
#include "core/ui/animated/ScrollToTopButton.h"
#include "core/ui/animated/ScrollToTopFloat.h"
#include "core/l10n/Translate.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dialogs/SendMessageDialog.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/navigation/HomeTabVisibility.h"
#include "core/ui/search/AppSearchField.h"
#include "core/ui/text/TextView.h"
#include "features/finance/presentation/tax/TaxCalculationScreen.h"
#include "features/reports/presentation/ExportSheetParts.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/reminders/notifications/NotificationService.h"
#include "features/settings/presentation/SettingsBloc.h"
#include "features/payments/presentation/PaymentAdjustmentSheet.h"
#include "features/payments/presentation/PaymentConfirmationBody.h"
#include "features/payments/presentation/PaymentDateDialog.h"
#include "features/reminders/presentation/page/DueCards.h"
#include "features/reminders/presentation/page/HistoryViews.h"
#include "features/reminders/presentation/page/ReminderHeader.h"
#include "features/settings/presentation/pages/SettingsDrawer.h"
#include "tests/features/reminders_ui/ReminderAppFixture.h"
#include "tests/support/FakeClock.h"
#include "tools/local_backend/LocalBackendHarness.h"
#include "tests/support/RenderToPng.h"
#include "app/theme/AppTheme.h"
#include "core/ui/theme/NeutralColors.h"

using namespace tenvora;

namespace {

using Names = std::vector<std::string>;

// The ledger lookups read the bloc's state afresh at each call, so they can serve as waitFor()
// conditions while a reload is under way.
class RemindersTab : public test::ReminderApp {
 protected:
  template <class T>
  static T* sheet() {
    return test::WidgetFixture::topContent<T>();
  }
  bool ledgerReady() {
    auto ledger = app->providers().get<LedgerBloc>();
    // get_if gives null for a state other than LedgerLoaded, so a ledger still loading counts as
    // not ready. Four is the number of seeded leases.
    const auto* loaded = std::get_if<LedgerLoaded>(&ledger->state());
    return loaded && loaded->occupancy.leases().size() == 4;
  }
  // Payments of one agreement in the ledger the page holds.
  std::vector<PaymentModel> paymentsOf(const std::string& agreementId) {
    // Copies, so a result outlives the ledger state it came from. While no ledger is loaded the
    // result is empty, which keeps a wait for a count going.
    std::vector<PaymentModel> out;
    auto ledger = app->providers().get<LedgerBloc>();
    if (const auto* loaded = std::get_if<LedgerLoaded>(&ledger->state()))
      for (const auto& p : loaded->payments())
        if (p.agreementId == agreementId) out.push_back(p);
    return out;
  }
};

// The steps build on one another: the year chosen through the parameters, the search filter and
// the last tapped chip carry over into later checks, so their order matters.
TEST_F(RemindersTab, ParametersChooseThePeriodThenViewsAndSearchChooseTheCards) {
  ASSERT_NE(openRemindersTab(), nullptr);
  ASSERT_TRUE(ledgerReady());
  NavigationParams params;
  params.initialViewType = ReminderViewType::yearly;
  params.initialSelectedYear = DateTime::local(2025, 1, 1);
  NavigationService::instance().switchTab(app->currentPage(), NavigationService::kRemindersTab, params);
  test::drainEvents();
  ReminderPage* p = page();
  EXPECT_EQ(p->viewType(), ReminderViewType::yearly);
  EXPECT_EQ(p->selectedYear(), DateTime::local(2025, 1, 1));
  // The seeded due dates all fall in January 2026, so 2025 has no card.
  EXPECT_TRUE(p->shownEntries().empty());
  EXPECT_TRUE(p->emptyState()->isVisible());
  EXPECT_EQ(p->emptyState()->text(), translate("noActivityForYear"));

  // A view change makes the search keep to the view; with the filter off it runs over every due entry.
  click(p->searchAction());
  ASSERT_TRUE(p->header()->searchField()->isVisible());
  EXPECT_TRUE(p->searchFollowsView());
  p->header()->searchField()->pressFilterToggle();
  test::drainEvents();
  EXPECT_FALSE(p->searchFollowsView());
  // Blanks around the text and its case do not count. The match is on the site above the rooms;
  // Kebede's room has no parent and stays out.
  p->searchController().setText("  SUNRISE ");
  test::drainEvents();
  EXPECT_EQ(shownTenants(p), (Names{"Abebe", "Sara", "Meron"}));
  p->searchController().setText("kebede");
  EXPECT_EQ(shownTenants(p), (Names{"Kebede"}));

  p->searchController().clear();
  struct ViewCase {
    ReminderViewType view;
    Names tenants;
  };
  // Names stand in due order: Kebede 1 January, Abebe 15, Sara 17, Meron 20. With today at the
  // 15th, allDue drops the overdue Kebede, and dueSoon takes the 17th but not the 20th.
  const ViewCase views[] = {{ReminderViewType::monthly, {"Kebede", "Abebe", "Sara", "Meron"}},
                            {ReminderViewType::yearly, {}},  // still 2025
                            {ReminderViewType::allDue, {"Abebe", "Sara", "Meron"}},
                            {ReminderViewType::overdue, {"Kebede"}},
                            {ReminderViewType::dueToday, {"Abebe"}},
                            {ReminderViewType::dueSoon, {"Sara"}}};
  for (const ViewCase& c : views) {
    click(p->header()->chip(c.view));
    EXPECT_EQ(p->viewType(), c.view);
    EXPECT_EQ(shownTenants(p), c.tenants) << viewTypeKey(c.view).toStdString();
  }
  // Once a chip was tapped the search keeps to the view; the filter toggle lets it reach every date again.
  EXPECT_TRUE(p->searchFollowsView());
  // The last view of the loop, dueSoon, is still chosen, so only Sara's room under the site
  // remains.
  p->searchController().setText("sunrise");
  EXPECT_EQ(shownTenants(p), (Names{"Sara"}));
  p->header()->searchField()->pressFilterToggle();
  test::drainEvents();
  EXPECT_FALSE(p->searchFollowsView());
  EXPECT_EQ(shownTenants(p), (Names{"Abebe", "Sara", "Meron"}));
  p->searchController().setText("nobody");
  EXPECT_EQ(p->emptyState()->text(), translate("noSearchResults"));
  click(p->searchAction());  // hidden: the text goes
  EXPECT_TRUE(p->searchController().text().isEmpty());

  // The month has a collected payment: its summary, with the month's count and total.
  click(p->header()->chip(ReminderViewType::monthly));
  // Only Abebe's second payment, 5,000 on 2 January 2026, falls in this month; the other seeded
  // payments date from 2025.
  EXPECT_EQ(p->monthlyTotals(), (CollectionTotals{5000.0, 1}));
  ASSERT_NE(p->summaryCard(), nullptr);
  click(p->header()->nextButton());
  // February has neither a payment nor a due entry, so both the summary and the cards go.
  EXPECT_EQ(p->selectedMonth().month(), 2);
  EXPECT_EQ(p->summaryCard(), nullptr);
  EXPECT_EQ(shownTenants(p), (Names{}));
}

TEST_F(RemindersTab, APaymentFromACutCycleGoesThroughDateAdjustmentAndConfirmation) {
  ReminderPage* p = openRemindersTab();
  ASSERT_NE(p, nullptr);
  click(p->header()->chip(ReminderViewType::allDue));
  const int meron = rowOf(p, "Meron");
  ASSERT_GE(meron, 0);
  // Meron's next cycle would run three months from 20 January, but the contract ends on 5
  // February, so the entry carries a pro-rated amount.
  ASSERT_TRUE(p->shownEntries()[meron].proRatedAmount.has_value());
  // Copied now, because the list is rebuilt from the new ledger once the payment is recorded.
  const double adjusted = *p->shownEntries()[meron].proRatedAmount;

  // A dismissed date sheet records nothing.
  clickCard(p, meron, DueCardAction::record);
  ASSERT_NE(sheet<PaymentDateDialog>(), nullptr);
  test::WidgetFixture::closeRoutes();
  EXPECT_EQ(paymentsOf("a-c4").size(), 1u);

  clickCard(p, meron, DueCardAction::record);
  auto* date = sheet<PaymentDateDialog>();
  ASSERT_NE(date, nullptr);
  // Takes the due date, 20 January, instead of today, the 15th; the check of the day further down
  // depends on it.
  date->tapDueTile();
  click(date->recordButton());
  auto* adjust = sheet<PaymentAdjustmentSheet>();
  ASSERT_NE(adjust, nullptr);
  click(adjust->confirmButton());
  auto* confirm = sheet<PaymentConfirmationBody>();
  ASSERT_NE(confirm, nullptr);
  click(confirm->recordButton());
  // Recording runs on after the click, so the count is awaited: one seeded payment plus the new
  // one.
  ASSERT_TRUE(app->waitFor([&] { return paymentsOf("a-c4").size() == 2u; }));
  const auto recorded = paymentsOf("a-c4");
  // Relies on the ledger listing the new payment after the seeded one.
  const PaymentModel& last = recorded.back();
  EXPECT_DOUBLE_EQ(last.paidAmount.value_or(-1), adjusted);  // the exact amount, not a rounded one
  EXPECT_EQ(last.actualPayedDate->day(), 20);
  // After the reload the list shows the new ledger, not an empty one.
  ASSERT_TRUE(app->waitFor([&] { return p->processingContracts().empty() && !p->shownEntries().empty(); }));
}

TEST_F(RemindersTab, APaymentReachesWhatHoldsPaymentsAndLeavesTheUnitsAlone) {
  // The catalogue built once and hidden behind the reminders page, as after a walk through the tabs.
  NavigationService::instance().switchTab(app->currentPage(), NavigationService::kCatalogueTab);
  ASSERT_TRUE(app->settle());
  ReminderPage* p = openRemindersTab();
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(ledgerReady());
  auto service = app->registry().get<NotificationService>();
  ASSERT_TRUE(service->initialize());
  app->clock().set(DateTime::local(2026, 1, 15, 8, 0));  // before the day's reminders show
  test::runTask(app->registry().get<ReminderControls>()->schedule());
  ASSERT_EQ(service->pending().size(), 4u);
  const auto leases = app->providers().get<LeaseBloc>();
  // The lease list must be loaded before the payment, so that there is a list to take it in and
  // the later comparison has a LeasesLoaded state to read.
  leases->add(GetLeasesEvent{});
  ASSERT_TRUE(app->waitFor([&] { return std::holds_alternative<LeasesLoaded>(leases->state()); }));
  // The counters come before the subscriptions whose callbacks refer to them, so they are
  // destroyed after them.
  int unitReads = 0, leaseReads = 0;
  auto units = app->providers().get<PropertyBloc>()->listen([&](const PropertyState& s) {
    unitReads += std::holds_alternative<PropertyLoading>(s);
  });
  auto leaseWatch = leases->listen([&](const LeaseState& s) { leaseReads += std::holds_alternative<LeasesLoaded>(s); });

  click(p->header()->chip(ReminderViewType::overdue));
  ASSERT_EQ(shownTenants(p), (Names{"Kebede"}));
  // A copy: the event below needs the entry, while the wait after it expects the shown list to
  // become empty.
  const DueEntry kebede = p->shownEntries().front();
  PaymentModel paid;
  paid.actualPayedDate = app->clock().now();
  paid.paidAmount = kebede.amount;
  // Paid up to 1 January, a further 3 months move the due date to 1 April, so the entry leaves the
  // overdue view.
  paid.paidForCycle = kebede.agreement.paymentCycle;
  leases->add(RecordPaymentEvent{kebede.contract, kebede.agreement, paid, *kebede.contract.contractId});
  ASSERT_TRUE(app->waitFor([&] { return p->shownEntries().empty(); })) << "paid up: no longer overdue";
  ASSERT_TRUE(app->settle());
  EXPECT_EQ(unitReads, 0) << "a payment changes no unit";
  ASSERT_GE(leaseReads, 1);
  // Compares the list held by the bloc with one read through the repository, so an update in place
  // that strays from the stored data fails here.
  EXPECT_EQ(std::get<LeasesLoaded>(leases->state()).leases,
            test::runTask(app->registry().get<LeaseRepository>()->getLeases(false)).value())
      << "the lease list takes the payment in as a full read would";

  // The paid contract's reminders were decided again, the others left: all as a whole new run decides them.
  const auto afterPayment = service->pending();
  test::runTask(app->registry().get<ReminderControls>()->schedule());
  EXPECT_EQ(afterPayment, service->pending());

  // The hidden catalogue shows the ledger of now once it shows.
  NavigationService::instance().switchTab(app->currentPage(), NavigationService::kCatalogueTab);
  ASSERT_TRUE(app->settle());
  auto ledger = app->providers().get<LedgerBloc>();
  const auto* loaded = std::get_if<LedgerLoaded>(&ledger->state());
  ASSERT_TRUE(loaded);
  // Five seeded payments, two of them Abebe's, plus the one recorded.
  EXPECT_EQ(loaded->payments().size(), 6u);
}

TEST_F(RemindersTab, APaymentMovesOnlyItsCardOfTheList) {
  ReminderPage* p = openRemindersTab();
  ASSERT_NE(p, nullptr);
  click(p->header()->chip(ReminderViewType::allDue));
  ASSERT_TRUE(app->settle());
  ASSERT_EQ(shownTenants(p), (Names{"Abebe", "Sara", "Meron"}));
  QAbstractItemModel* model = p->dueList()->model();
  int resets = 0, moved = 0;
  // A model reset would mean that the list was rebuilt, while a moved card shows as one
  // rowsRemoved signal.
  QObject::connect(model, &QAbstractItemModel::modelReset, p, [&] { ++resets; });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, p, [&] { ++moved; });
  const DueEntry abebe = p->shownEntries().front();
  PaymentModel paid;
  paid.actualPayedDate = app->clock().now();
  paid.paidAmount = abebe.amount;
  paid.paidForCycle = abebe.agreement.paymentCycle;
  app->providers().get<LeaseBloc>()->add(
      RecordPaymentEvent{abebe.contract, abebe.agreement, paid, *abebe.contract.contractId});
  // One more month moves Abebe from 15 January to 15 February, so Abebe can no longer stand first;
  // Sara and Meron stay due and keep the list from being empty.
  ASSERT_TRUE(app->waitFor([&] { return p->shownEntries().front().tenant.tenantFirstName != "Abebe"; }));
  ASSERT_TRUE(app->settle());
  EXPECT_EQ(resets, 0) << "the list follows the payment in place";
  EXPECT_EQ(moved, 1) << "only the paid card moved";
  // The signal counts alone would not catch a card left with old data, so the model's entries are
  // compared one by one with the page's.
  const auto& cards = static_cast<DueEntryModel*>(model)->items();
  ASSERT_EQ(cards.size(), p->shownEntries().size());
  for (std::size_t i = 0; i < cards.size(); ++i) EXPECT_EQ(cards[i].entry, p->shownEntries()[i]) << i;
}

TEST_F(RemindersTab, AReadOfTheSameLedgerLeavesTheCardsAndTheSummaryAsTheyAre) {
  ReminderPage* p = openRemindersTab();
  ASSERT_NE(p, nullptr);
  click(p->header()->chip(ReminderViewType::yearly));
  ASSERT_TRUE(app->settle());
  // The pointer is kept to tell whether the same card widget is still there after the fetch, not
  // merely an equal one. The payment of 2 January gives 2026 its summary.
  CollectionSummaryCard* card = p->summaryCard();
  ASSERT_NE(card, nullptr);
  int resets = 0;
  QObject::connect(p->dueList()->model(), &QAbstractItemModel::modelReset, p, [&] { ++resets; });
  auto ledger = app->providers().get<LedgerBloc>();
  // Another page's fetch with nothing changed: the page sees it load and answer the same ledger.
  bool loading = false, answered = false;
  // A loaded state counts only once a loading one was seen, so the answer belongs to this fetch
  // and not to an earlier one.
  Subscription seen = ledger->listen([&](const LedgerState& s) {
    if (std::holds_alternative<LedgerLoading>(s)) loading = true;
    else if (loading && std::holds_alternative<LedgerLoaded>(s)) answered = true;
  });
  ledger->add(FetchLedgerEvent{});
  ASSERT_TRUE(app->waitFor([&] { return answered; }));
  ASSERT_TRUE(app->settle());
  EXPECT_EQ(p->summaryCard(), card);
  EXPECT_EQ(resets, 0);
}

TEST_F(RemindersTab, ASecondRecordingWithinTwoSecondsOnlyWarns) {
  ReminderPage* p = openRemindersTab();
  click(p->header()->chip(ReminderViewType::dueSoon));
  ASSERT_EQ(shownTenants(p), (Names{"Sara"}));
  // The stand-in fails the sync: the payment is written locally and shown at once, the request queued.
  app->backend().failNext("/rest", local::FaultRule::Action::respond, -1, 503);
  // Copied, since the first recording changes Sara's due date and the list, while the second round
  // must offer the same entry again.
  const DueEntry sara = p->shownEntries()[0];
  // Both rounds must reach the date sheet, so the warning does not take the sheet's place.
  for (int i = 0; i < 2; ++i) {
    p->recordPayment(sara);
    test::drainEvents();
    auto* date = sheet<PaymentDateDialog>();
    ASSERT_NE(date, nullptr);
    click(date->recordButton());
  }
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->title().toStdString(), translate("pleaseWaitBeforeRecording").toStdString());
  // One seeded payment plus the first recording. The second look, after drainEvents(), catches a
  // late third.
  ASSERT_TRUE(app->waitFor([&] { return paymentsOf("a-c2").size() == 2u; }));
  test::drainEvents();
  EXPECT_EQ(paymentsOf("a-c2").size(), 2u);
}

TEST_F(RemindersTab, CallAndTextOpenTelAndSmsLinks) {
  ReminderPage* p = openRemindersTab();
  click(p->header()->chip(ReminderViewType::dueToday));
  ASSERT_EQ(shownTenants(p), (Names{"Abebe"}));
  clickCard(p, 0, DueCardAction::call);
  auto* dialog = sheet<AppDialog>();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->messageView()->text(), "Call +251 911 000111?");
  click(dialog->confirmButton());
  ASSERT_EQ(launcher->launched.size(), 1u);
  EXPECT_EQ(launcher->launched[0].scheme(), "tel");
  // The number is passed on as stored, with its blanks encoded as %20.
  EXPECT_EQ(launcher->launched[0].toString(QUrl::FullyEncoded), "tel:+251%20911%20000111");

  clickCard(p, 0, DueCardAction::message);
  auto* message = sheet<SendMessageDialog>();
  ASSERT_NE(message, nullptr);
  const QString text = message->editor()->toPlainText();
  EXPECT_TRUE(text.startsWith("Hi Abebe,")) << text.toStdString();
  EXPECT_TRUE(text.contains("5,000 Birr")) << text.toStdString();
  // Chosen for the encoding: the outer blanks are trimmed, and & and ? must become %26 and %3F, as
  // a bare & would start another query item.
  message->editor()->setPlainText("  Pay & thanks?  ");
  click(message->sendButton());
  ASSERT_EQ(launcher->launched.size(), 2u);
  EXPECT_EQ(launcher->launched[1].toString(QUrl::FullyEncoded), "sms:+251%20911%20000111?body=Pay%20%26%20thanks%3F");

  // No program handles the address: a toast says so.
  launcher->handled = false;
  clickCard(p, 0, DueCardAction::call);
  click(sheet<AppDialog>()->confirmButton());
  ASSERT_NE(activeToast(), nullptr);
  EXPECT_EQ(activeToast()->title(), "Could not open this address");

  // A tenant without a phone has neither button.
  click(p->header()->chip(ReminderViewType::dueSoon));
  // clickCard() asserts that the rectangle is not empty, so a missing button cannot be tested
  // through it and the delegate is asked directly.
  const QRect item = p->dueList()->visualRect(p->dueList()->model()->index(0, 0));
  EXPECT_TRUE(p->dueDelegate()->actionRect(item, 0, DueCardAction::call).isEmpty());
}

TEST_F(RemindersTab, TrailChipsOpenTheCatalogueAndACardItsUnit) {
  ReminderPage* p = openRemindersTab();
  click(p->header()->chip(ReminderViewType::dueToday));
  clickCard(p, 0, DueCardAction::trail, 0);  // the site
  ASSERT_TRUE(app->waitFor([&] { return HomeTabVisibility::instance().index() == NavigationService::kCatalogueTab; }));

  NavigationService::instance().switchTab(app->currentPage(), NavigationService::kRemindersTab);
  test::drainEvents();
  // page() is asked again instead of reusing p, so the click goes to the page that the service
  // names now.
  clickCard(page(), 0, DueCardAction::open);
  EXPECT_TRUE(app->waitFor([&] { return app->path() == "/tabview"; }));
}

TEST_F(RemindersTab, TheRouteOpensOnItsViewAndTheYearCardOpensTheTaxSheet) {
  // The view travels as a route parameter here, where the first test hands it over through
  // switchTab().
  app->push("/reminders", ExtraMap{{"initialViewType", ReminderViewType::overdue}});
  ASSERT_TRUE(app->waitFor([&] { return page() && page()->hasLedger() && !page()->shownEntries().empty(); }));
  ReminderPage* p = page();
  EXPECT_EQ(shownTenants(p), (Names{"Kebede"}));
  click(p->header()->chip(ReminderViewType::yearly));
  ASSERT_NE(p->summaryCard(), nullptr);
  EXPECT_EQ(p->yearlyTotals().count, 1);  // 2026's one payment so far
  // The export reads the expense logs when it is asked for, then opens its sheet.
  click(p->summaryCard()->exportButton());
  ASSERT_TRUE(app->waitFor([] { return ModalRoute::topmost() && ModalRoute::topmost()->findChild<ExportSheetPanel*>(); }));
  closeTopRoute(ModalRoute::topmost());
  // The export sheet must be gone first, so that the topmost route checked below can only be the
  // one the tax button opened.
  ASSERT_TRUE(app->waitFor([] { return ModalRoute::topmost() == nullptr; }));
  click(p->summaryCard()->taxButton());
  ASSERT_NE(ModalRoute::topmost(), nullptr);
  EXPECT_NE(ModalRoute::topmost()->findChild<TaxCalculationScreen*>(), nullptr);
}

}  // namespace

namespace {

TEST_F(RemindersTab, BelowSixHundredPixelsTheBarOpensTheDrawerAndTheChipsScroll) {
  ReminderPage* p = openRemindersTab();
  ASSERT_NE(p, nullptr);
  // At 1,000 wide there is no menu button, so the one found after the resize stems from the narrow
  // layout.
  EXPECT_EQ(p->appBar()->menuButton(), nullptr);
  app->resize({520, 900});
  test::drainEvents();
  ASSERT_NE(p->appBar()->menuButton(), nullptr);
  // The view chips keep their labels whole; the row scrolls instead.
  for (ReminderViewType view : kReminderViewTypes) {
    QWidget* chip = p->header()->chip(view);
    // A chip narrower than its size hint would have to cut its label.
    EXPECT_GE(chip->width(), chip->sizeHint().width()) << viewTypeKey(view).toStdString();
  }
  p->appBar()->menuButton()->press();
  ASSERT_TRUE(app->waitFor([] { return ModalRoute::topmost() && ModalRoute::topmost()->findChild<SettingsDrawer*>(); }));
  test::WidgetFixture::closeRoutes();
  app->resize({1000, 900});
  test::drainEvents();
  EXPECT_NE(p->appBar()->leading().kind, AppBarLeading::Kind::menu);
  // The bar's title follows the language.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::am));
  test::drainEvents();
  bool titled = false;
  // translate() answers in the language of the moment, so the comparison has to run before the
  // switch back; the outcome is kept and checked once the language is restored.
  for (TextView* t : p->appBar()->findChildren<TextView*>()) titled = titled || t->text() == translate("reminders");
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  EXPECT_TRUE(titled);
}

TEST_F(RemindersTab, TheListFadesInOnEachViewOrPeriodChangeAndTheTopButtonFloatsPastAHundred) {
  ReminderPage* p = openRemindersTab();
  ASSERT_NE(p, nullptr);
  QVariantAnimation* fade = p->listFade();
  ASSERT_EQ(fade->duration(), 300);
  DueCardDelegate* cards = p->dueDelegate();
  // The order counts: stepPeriod(1) runs while the monthly view is chosen by the change before it.
  const std::function<void()> changes[] = {[p] { p->changeViewType(ReminderViewType::overdue); },
                                           [p] { p->changeViewType(ReminderViewType::monthly); },
                                           [p] { p->stepPeriod(1); }};
  for (const auto& change : changes) {
    // Ends a fade left by an earlier change, so that a running state can only come from this one.
    fade->setCurrentTime(300);
    change();
    ASSERT_EQ(fade->state(), QAbstractAnimation::Running);
    // Half of the 300 ms. A linear curve would stand at 0.5 here, so a value below it proves the
    // easing.
    fade->setCurrentTime(150);
    EXPECT_GT(cards->opacity(), 0.0);
    EXPECT_LT(cards->opacity(), 0.5) << "the curve starts slowly";
    fade->setCurrentTime(300);
    EXPECT_DOUBLE_EQ(cards->opacity(), 1.0);
    EXPECT_EQ(p->dueList()->graphicsEffect(), nullptr) << "no picture of the whole list at each step";
  }

  // The chosen chip eases into its colours and the row centres it; the search box grows to its height.
  ViewTypeChip* overdue = p->header()->chip(ReminderViewType::overdue);
  p->changeViewType(ReminderViewType::overdue);
  ASSERT_EQ(overdue->selectionChange()->duration(), 200);
  ASSERT_EQ(p->header()->chipCentring()->duration(), 200);
  // Half of the 200 ms, so the selection must lie strictly between its ends.
  overdue->selectionChange()->setCurrentTime(100);
  EXPECT_GT(overdue->selection(), 0.0);
  EXPECT_LT(overdue->selection(), 1.0);
  overdue->selectionChange()->setCurrentTime(200);
  p->header()->chipCentring()->setCurrentTime(200);
  EXPECT_DOUBLE_EQ(overdue->selection(), 1.0);
  ViewTypeChip* monthly = p->header()->chip(ReminderViewType::monthly);
  // Each chip has its own animation, so finishing the one of overdue does not finish that of
  // monthly.
  monthly->selectionChange()->setCurrentTime(200);
  EXPECT_DOUBLE_EQ(monthly->selection(), 0.0) << "the chip left behind eases out";
  // The first round opens the search box and the second closes it. Midway it is visible and partly
  // grown both times; only the end tells the rounds apart.
  for (const bool opening : {true, false}) {
    p->toggleSearch();
    QVariantAnimation* reveal = p->header()->searchReveal();
    ASSERT_EQ(reveal->duration(), 300);
    reveal->setCurrentTime(150);
    EXPECT_TRUE(p->header()->searchField()->isVisible());
    EXPECT_GT(p->header()->searchField()->maximumHeight(), 0);
    EXPECT_LT(p->header()->searchField()->maximumHeight(), p->header()->searchField()->sizeHint().height());
    reveal->setCurrentTime(300);
    EXPECT_EQ(p->header()->searchField()->isVisible(), opening);
  }

  p->changeViewType(ReminderViewType::allDue);
  app->resize({420, 480});
  test::drainEvents();
  QScrollBar* bar = p->scrollArea()->verticalScrollBar();
  // The button floats only past 100 pixels of scrolling, so the page must be able to scroll
  // farther than that; the small window sees to it.
  ASSERT_GT(bar->maximum(), 100);
  bar->setValue(std::min(bar->maximum(), 300));
  ScrollToTopButton* button = p->scrollToTop()->button();
  ASSERT_NE(button, nullptr);
  // QRect::right() is left + width - 1, so 1 is added to get the true edge; the same holds for
  // bottom().
  EXPECT_EQ(p->width() - (button->geometry().right() + 1), 20);
  EXPECT_EQ(p->height() - (button->geometry().bottom() + 1), int(bottomBarPadding(420, 0)) + 20);
  button->press();
  // Jumps the scroll animation ahead instead of waiting for it. Back at 0 the page has no button
  // any more, so the local pointer is not to be used after this.
  button->scrollAnimation()->setCurrentTime(500);
  test::drainEvents();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(p->scrollToTop()->button(), nullptr);
  app->resize({1000, 900});
}

// Enough cards for the page to scroll: the bar narrows the viewport, and the grid is laid out again for it, every
// card whole below the fixed-height list, the section centred at 1,200 from there on, and the chips above in line
// with its cards.
TEST_F(RemindersTab, TheDueGridKeepsEveryCardWholeWithTheScrollBarAndCentresFromTwelveHundred) {
  auto repo = app->registry().get<DataRepository>();
  constexpr int kExtra = 11;
  // Each extra room gets the same chain of tenant, contract, agreement and payment that seed()
  // builds. One month paid from 20 December makes it due on 20 January, so all 11 join the 4
  // seeded cards.
  for (int i = 0; i < kExtra; ++i) {
    const std::string n = std::to_string(i);
    Property room;
    room.propertyId = "x" + n;
    room.parentId = "floor";
    room.userId = owner;
    room.propertyName = "X" + n;
    room.propertyType = PropertyType::room;
    ASSERT_TRUE(repo->upsertLocalOnly(room).ok());
    Tenant t;
    t.tenantId = "t-x" + n;
    t.userId = owner;
    t.tenantFirstName = "Tenant" + n;
    t.propertyId = room.propertyId;
    ASSERT_TRUE(repo->upsertLocalOnly(t).ok());
    Contract c;
    c.contractId = "cx" + n;
    c.userId = owner;
    c.tenantId = t.tenantId;
    c.propertyId = room.propertyId;
    c.propertyType = PropertyType::room;
    c.contractStartDate = DateTime::local(2025, 12, 20);
    c.isDurationPreferred = false;
    c.contractEndDate = DateTime::local(2026, 12, 20);
    ASSERT_TRUE(repo->upsertLocalOnly(c).ok());
    Agreement a;
    a.agreementId = "a-x" + n;
    a.contractId = c.contractId;
    a.paymentCycle = 1;
    a.rentPrice = 4000;
    a.userId = owner;
    a.propertyId = room.propertyId;
    ASSERT_TRUE(repo->upsertLocalOnly(a).ok());
    Payment p;
    p.paymentId = "p-x" + n;
    p.agreementId = a.agreementId;
    p.actualPayedDate = DateTime::local(2025, 12, 20);
    p.paidAmount = 4000;
    p.paidForCycle = 1;
    p.userId = owner;
    p.propertyId = room.propertyId;
    ASSERT_TRUE(repo->upsertLocalOnly(p).ok());
  }
  NavigationService::instance().switchTab(app->currentPage(), NavigationService::kRemindersTab);
  // openRemindersTab() waits for exactly 4 entries and does not fit here: this page has to show
  // 15.
  ASSERT_TRUE(app->waitFor([this] { return page() && page()->hasLedger() && page()->shownEntries().size() == 4 + kExtra; }));
  ReminderPage* p = page();
  QListView* list = p->dueList();
  const int entries = int(p->shownEntries().size());
  struct Case {
    int window;
    bool centred;  // the section is 1,200 wide in the middle
  };
  for (const Case c : {Case{1000, false}, Case{1400, true}, Case{1800, true}}) {
    SCOPED_TRACE(c.window);
    app->resize({c.window, 900});
    test::drainEvents();
    test::settleAnimations(p);
    QWidget* viewport = p->scrollArea()->viewport();
    ASSERT_TRUE(p->scrollArea()->verticalScrollBar()->isVisible()) << "the case needs the bar";
    // Every card whole inside the list, in three columns; waited for, since the list lays its items out late.
    const auto cards = [&] {
      std::vector<QRect> out;
      for (int row = 0; row < entries; ++row) out.push_back(list->visualRect(list->model()->index(row, 0)));
      return out;
    };
    const auto whole = [&] {
      const auto rects = cards();
      return std::all_of(rects.begin(), rects.end(),
                         [&](const QRect& r) { return !r.isEmpty() && list->viewport()->rect().contains(r); });
    };
    EXPECT_TRUE(app->waitFor(whole));
    // Cards in one column share a left edge, so the number of distinct edges is the number of
    // columns.
    std::set<int> columns;
    for (const QRect& r : cards()) columns.insert(r.left());
    EXPECT_EQ(columns.size(), 3u);
    // The list lies wholly in the content, its last row included.
    const QRect onViewport(list->mapTo(viewport, QPoint(0, 0)), list->size());
    // Measured in the scroll area's viewport, the list must leave at least 12 pixels on either
    // side.
    EXPECT_GE(onViewport.left(), 12);
    EXPECT_LE(onViewport.right() + 1, viewport->width() - 12);
    if (c.centred) {
      EXPECT_EQ(list->width(), 1200);
      // An odd leftover cannot be split evenly: 185 pixels give 92 and 93, hence the tolerance of
      // 1.
      EXPECT_NEAR(onViewport.left(), viewport->width() - (onViewport.right() + 1), 1);
    } else {
      EXPECT_EQ(list->width(), viewport->width() - 24);
    }
    // The first card of the grid starts where the first chip does, centred section or not.
    const int cardLeft = list->viewport()->mapTo(p, cards().front().topLeft()).x() + kDueTileInset;
    QWidget* chip = p->header()->chip(ReminderViewType::monthly);
    EXPECT_EQ(chip->mapTo(p, QPoint(0, 0)).x(), cardLeft);
  }
  // The grid as a landlord sees it at 1,400, in every look.
  app->resize({1400, 900});
  // Nothing is expected here: the loops write four pictures, one for each pairing of language and
  // theme, such as reminders_grid_1400_am_dark.
  for (AppLocale locale : {AppLocale::en, AppLocale::am}) {
    test::runTask(LocaleController::instance().switchLocale(locale));
    for (bool light : {true, false}) {
      applyTheme(*qApp, light);
      test::drainEvents();
      test::settleAnimations(p);
      test::renderToPng(p, QStringLiteral("reminders_grid_1400_%1_%2").arg(locale == AppLocale::en ? "en" : "am", light ? "light" : "dark"),
                        pageBackgroundColor(), 1.0);
    }
  }
  // Language and theme belong to the whole process, so without these two lines later tests in the
  // same run would start in the last look drawn.
  test::runTask(LocaleController::instance().switchLocale(AppLocale::en));
  applyTheme(*qApp, true);
  app->resize({1000, 900});
}

}  // namespace

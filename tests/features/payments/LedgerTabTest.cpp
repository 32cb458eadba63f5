/*
 * Runs the ledger tab inside a started test application and checks what it shows, stores and sends
 * on. A shared fixture seeds units, contracts and payments into the local store, then opens a tab
 * either through the app's route or by building the widget directly. From there a test clicks
 * widgets or adds events to the lease and ledger blocs, and watches the states that come back.
 * Answers arrive asynchronously, so a check is made after waiting for its condition or after
 * draining the event loop, and passing states are caught by listeners subscribed before the
 * action. Later groups cover rendering, the guided tour, completion options, workbook export and
 * pull to refresh.
 */
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/ledger/LedgerStatusViews.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/text/TextView.h"
#include "features/lease/data/LeaseRepositoryImpl.h"
#include "features/payments/presentation/ledger/ContractCard.h"
#include "features/payments/presentation/ledger/ContractHistoryPage.h"
#include "features/payments/presentation/ledger/LedgerTab.h"
#include "features/payments/presentation/ledger/LedgerTaskQueue.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "features/lease/domain/rent/RentMath.h"
#include "tests/features/lease_tabs/LeaseTabsFixture.h"
#include "tests/features/lease_tabs/RenderSupport.h"
#include "tests/support/FakeClock.h"

using namespace tenvora;

namespace {

// The tests share `tab`, which open() sets; it must be called before anything reads the pointer,
// and its result checked, since it may be null.
class LedgerTabApp : public test::LeaseTabsApp {
 protected:
  // Abebe is stored without a unit because his only contract here has ended, while Sara and Kebede
  // each hold the unit of their running contract.
  void SetUp() override {
    startApp();
    storeProperty("unit-1", "Room 1");
    storeProperty("unit-2", "Room 2");
    storeProperty("unit-3", "Room 3");
    storeTenant(tenantRecord("t-abebe", "Abebe"));
    storeTenant(tenantRecord("t-sara", "Sara", "unit-1"));
    storeTenant(tenantRecord("t-kebede", "Kebede", "unit-2"));
    // unit-1: two ended contracts and a running one; unit-2: one running contract; unit-3: a tenant only.
    contract("c-2022", "unit-1", "t-abebe", DateTime::utc(2022, 1, 1), DateTime::utc(2023, 1, 1), true);
    contract("c-2023", "unit-1", "t-sara", DateTime::utc(2023, 2, 1), DateTime::utc(2024, 2, 1), true);
    // The latest start on unit-1, so this contract is number 3 after the ones starting in 2022 and
    // 2023. It lasts 36 months and contract() gives it one paid cycle, which keeps it far from
    // fully paid.
    contract("c-2024", "unit-1", "t-sara", DateTime::utc(2024, 3, 1), DateTime::utc(2027, 3, 1), false);
    contract("c-unit2", "unit-2", "t-kebede", DateTime::utc(2025, 1, 1), DateTime::utc(2027, 1, 1), false);
    storeTenant(tenantRecord("t-lone", "Lone", "unit-3"));
  }

  // Stores a contract with one agreement and one payment, whose ids derive from the contract's:
  // "c-2022" gives "a-c-2022" and "p-c-2022". Tests look records up by these ids, so the prefixes
  // must stay. A failing ASSERT leaves only this helper, not the calling test.
  void contract(const std::string& id, const std::string& unit, const std::string& tenant, DateTime start,
                DateTime end, bool ended) {
    Contract c = test::sampleContract(owner, id, unit, tenant);
    c.contractStartDate = start;
    c.contractEndDate = end;
    // The flag, not the end date, marks a contract as ended. A contract whose end date has passed
    // but has no contractEndedOn is still an open one, which the completion options test relies
    // on.
    if (ended) c.contractEndedOn = end;
    storeContract(c);
    Agreement a = test::sampleAgreement(owner, "a-" + id, id, unit);
    ASSERT_TRUE(data->upsertLocalOnly(a).ok());
    Payment p = test::samplePayment(owner, "p-" + id, "a-" + id, unit);
    p.actualPayedDate = start;
    p.paidForCycle = 1;
    ASSERT_TRUE(data->upsertLocalOnly(p).ok());
  }

  // Opens a unit's ledger and returns once the tab has left its loading view. That can be content,
  // empty or error, so callers check which one they got. It returns a value, so it uses EXPECT
  // inside and callers assert on the pointer.
  LedgerTab* open(const std::string& unit, std::optional<std::string> focus = std::nullopt) {
    if (focus) {
      // The focus contract comes from the unit's tab view; the route gives none, so the tab is built here.
      owned = std::make_unique<LedgerTab>(LedgerTab::Inputs{unit, PropertyType::room, focus}, services());
      owned->resize(800, 900);
      owned->show();
      tab = owned.get();
    } else {
      app->push("/ledger", ExtraMap{{"propertyId", unit}, {"propertyType", PropertyType::room}});
      EXPECT_TRUE(app->settle());
      tab = app->find<LedgerTab>();
    }
    if (!tab) return nullptr;
    EXPECT_TRUE(app->waitFor([&] { return tab->view() != LedgerTab::View::loading; }));
    test::drainEvents();
    return tab;
  }
  // Hands out the application's own blocs, so a tab built by hand reacts to the same states that
  // the tests listen to and trigger.
  LedgerPageServices services() {
    LedgerPageServices s;
    s.leaseBloc = app->registry().get<LeaseBloc>();
    s.ledgerBloc = ledger();
    s.propertyBloc = app->registry().get<PropertyBloc>();
    return s;
  }
  // Writes each visible row as id and number, in the order shown, such as "c-2024#3". One list
  // comparison then checks filtering, order and numbering together.
  static QStringList numbers(ContractHistoryPage* page) {
    QStringList out;
    for (const ContractHistoryRow& row : page->visibleContractRows())
      out << QString::fromStdString(row.contract.contractId.value_or("")) + "#" + QString::number(page->numberOf(row.contract));
    return out;
  }

  // Does not own the widget: it belongs to the app's route or to `owned`. After a pop or a reset
  // of `owned` it must not be used until open() sets it again.
  LedgerTab* tab = nullptr;
  std::unique_ptr<LedgerTab> owned;
};

// The number belongs to the contract's place in the whole unit, not to its place in the visible
// list. That is why the active view's single row is 3 and the history runs 2, 1 with the newest
// first.
TEST_F(LedgerTabApp, NumbersCountFromTheEarliestAndFiltersApplyInTheHistoryOnly) {
  ASSERT_NE(open("unit-1"), nullptr);
  ASSERT_EQ(tab->view(), LedgerTab::View::content);
  ContractHistoryPage* page = tab->page();
  EXPECT_EQ(numbers(page), QStringList({"c-2024#3"}));
  ASSERT_NE(page->viewToggle(), nullptr);
  EXPECT_EQ(page->viewToggle()->labelView()->text(), "History");
  EXPECT_EQ(page->searchField(), nullptr);

  test::click(page->viewToggle());
  EXPECT_TRUE(page->showHistory());
  EXPECT_EQ(numbers(page), QStringList({"c-2023#2", "c-2022#1"}));
  EXPECT_EQ(page->yearChoices(), (std::vector<int>{2023, 2022}));
  ASSERT_NE(page->searchField(), nullptr);

  // An unset year stands for any year and an empty search matches every contract. Both filters
  // must agree: 2022 with "sara" finds nothing, because the 2022 contract is Abebe's. "ra" finds
  // Sara, so a part of the name is enough, and "SARA" shows that case is ignored.
  struct Case {
    std::optional<int> year;
    QString search;
    QStringList shown;
  };
  const Case cases[] = {
      {2022, "", {"c-2022#1"}},
      {2022, "sara", {}},
      {std::nullopt, "SARA", {"c-2023#2"}},
      {std::nullopt, " sara", {}},  // the search is not trimmed
      {2023, "ra", {"c-2023#2"}},
  };
  for (const Case& c : cases) {
    // The cases run on one page, so both filters are set on each pass; otherwise the year or text
    // of the previous case would carry over.
    page->setYearFilter(c.year);
    page->search().setText(c.search);
    EXPECT_EQ(numbers(page), c.shown) << c.search.toStdString();
  }

  // Back to the active view: search and year are reset and do not apply.
  test::click(page->viewToggle());
  EXPECT_TRUE(page->search().text().isEmpty());
  EXPECT_EQ(numbers(page), QStringList({"c-2024#3"}));
}

TEST_F(LedgerTabApp, WithoutAnEndedContractThereIsNoToggleAndATenantOnlyLedgerIsEmpty) {
  ASSERT_NE(open("unit-2"), nullptr);
  ASSERT_EQ(tab->view(), LedgerTab::View::content);
  EXPECT_EQ(tab->page()->viewToggle(), nullptr);
  // The first ledger is left before the second is pushed, so that open() does not find the tab of
  // unit-2 when it looks for a LedgerTab.
  app->pop();
  ASSERT_TRUE(app->settle());
  ASSERT_NE(open("unit-3"), nullptr);
  EXPECT_EQ(tab->view(), LedgerTab::View::empty);
}

TEST_F(LedgerTabApp, ReloadKeepsTheContentUnderAProgressBarAndAnAllUnitsLoadNeverReplacesIt) {
  ASSERT_NE(open("unit-1"), nullptr);
  ContractHistoryPage* page = tab->page();
  bool sawRefreshing = false;
  // The view is sampled inside the listener, since the loading state is over by the time waitFor
  // returns. The flag only ever turns true, so one good sample is enough.
  Subscription watch = ledger()->listen([&](const LedgerState& state) {
    if (std::holds_alternative<LedgerLoading>(state))
      sawRefreshing = sawRefreshing || (tab->view() == LedgerTab::View::content && page->progressBar()->isVisibleTo(page));
  });
  test::click(page->refreshButton());
  ASSERT_TRUE(app->waitFor([&] { return ledgerLoadedFor("unit-1"); }));
  test::drainEvents();
  EXPECT_TRUE(sawRefreshing);
  // isVisibleTo asks whether the bar would show if the page did, so the answer does not depend on
  // the page's own ancestors being visible.
  EXPECT_FALSE(page->progressBar()->isVisibleTo(page));

  // A fetch without a unit loads all units through the same bloc. Its answer carries no
  // propertyId, which is how the wait tells it from the unit's own load.
  ledger()->add(FetchLedgerEvent{std::nullopt});
  ASSERT_TRUE(app->waitFor([&] {
    const auto* loaded = std::get_if<LedgerLoaded>(&ledger()->state());
    return loaded && !loaded->propertyId;
  }));
  test::drainEvents();
  // The bloc's state now holds every unit, yet the tab must still keep the last load of its own.
  // The same page pointer below shows that the page was not rebuilt either.
  EXPECT_EQ(tab->lastLoaded()->propertyId, "unit-1");
  EXPECT_EQ(tab->page(), page);
  EXPECT_EQ(numbers(page), QStringList({"c-2024#3"}));
}

TEST_F(LedgerTabApp, AFailedLoadShowsTheErrorAndItsRetryAsksAgain) {
  // A ledger over a repository without a signed-in user fails every load.
  LeaseRepositoryDeps repoDeps;
  repoDeps.remote = app->registry().get<LeaseRemoteDataSource>("remote");
  // A fresh session with no user in it is what makes the repository answer each load with a
  // failure.
  repoDeps.session = std::make_shared<UserSession>();
  repoDeps.data = data;
  // The failing bloc is separate from the application's, so only the tab built below sees its
  // errors.
  auto failing = std::make_shared<LedgerBloc>(std::make_shared<LeaseRepositoryImpl>(repoDeps));
  LedgerPageServices withFailing = services();
  withFailing.ledgerBloc = failing;
  LedgerTab errorTab({.propertyId = "unit-1", .initialContractIdToExpand = std::nullopt}, withFailing);
  errorTab.resize(600, 600);
  errorTab.show();
  ASSERT_TRUE(app->waitFor([&] { return errorTab.view() == LedgerTab::View::error; }));
  EXPECT_EQ(errorTab.errorView()->textView()->text(), "Error: User not authenticated.");
  // Counting starts after the first failure has been shown, so only loads caused by the retry
  // button are counted.
  int loads = 0;
  Subscription watch = failing->listen([&](const LedgerState& s) { loads += std::holds_alternative<LedgerLoading>(s); });
  test::click(errorTab.errorView()->retryButton());
  // The state is already an error before the click, so checking for the error alone would pass at
  // once. The count shows that a new load began, and the error that it has ended.
  ASSERT_TRUE(app->waitFor([&] { return loads >= 1 && std::holds_alternative<LedgerError>(failing->state()); }))
      << loads << " " << failing->state().index();
  test::drainEvents();
  EXPECT_EQ(errorTab.view(), LedgerTab::View::error);
}

// The focused contract decides the opening view: c-2022 has ended, so the page must start in the
// history without the toggle being clicked.
TEST_F(LedgerTabApp, AFocusedEndedContractOpensTheHistoryWithItsSectionExpanded) {
  ASSERT_NE(open("unit-1", "c-2022"), nullptr);
  ASSERT_EQ(tab->view(), LedgerTab::View::content);
  ContractHistoryPage* page = tab->page();
  EXPECT_TRUE(page->showHistory());
  EXPECT_TRUE(page->expanded("c-2022"));
  EXPECT_FALSE(page->expanded("c-2023"));
  // The page keeps its own record of what is expanded, and the tile has its state too. Both are
  // checked, because a record without an open tile would leave the section closed on screen.
  auto* section = qobject_cast<AppExpansionTile*>(page->sectionOf("c-2022"));
  ASSERT_NE(section, nullptr);
  EXPECT_TRUE(section->expanded());
}

TEST_F(LedgerTabApp, ARecordedPaymentResetsAndReloadsInTheStatedOrderAndKeepsOtherUnitsDue) {
  ASSERT_NE(open("unit-1"), nullptr);
  // The catalogue hands the ledger its property list; a reset keeps it.
  auto properties = app->registry().get<PropertyBloc>();
  // The property list loads on its own, so the test waits for it before std::get, which throws
  // when the variant holds another state.
  ASSERT_TRUE(app->waitFor([&] { return std::holds_alternative<PropertiesLoaded>(properties->state()); }));
  ledger()->add(UpdateLedgerProperties{std::get<PropertiesLoaded>(properties->state()).properties});
  test::drainEvents();

  // A log of the states in arrival order, such as "loading unit-1". A load without a unit is
  // written as "all". Error states are not logged, so a failed load shows up as a missing entry.
  std::vector<std::string> seen;
  std::vector<LedgerLoaded> allUnits;
  Subscription watch = ledger()->listen([&](const LedgerState& s) {
    std::visit(
        [&](const auto& st) {
          using T = std::decay_t<decltype(st)>;
          if constexpr (std::is_same_v<T, LedgerInitial>) seen.push_back("reset");
          if constexpr (std::is_same_v<T, LedgerLoading>) seen.push_back("loading " + st.propertyId.value_or("all"));
          if constexpr (std::is_same_v<T, LedgerLoaded>) {
            seen.push_back("loaded " + st.propertyId.value_or("all"));
            // The all-units answer is copied here because the unit's own load soon replaces it as
            // the bloc's state, and its contents are checked at the end.
            if (!st.propertyId) allUnits.push_back(st);
          }
        },
        s);
  });
  ContractHistoryPage* page = tab->page();
  // Copied rather than referenced, since the rows may be rebuilt by the reload that the payment
  // sets off.
  const ContractHistoryRow row = page->visibleContractRows().front();
  const auto* loaded = &*tab->lastLoaded();
  ContractModel c = row.contract;
  AgreementModel a = agreementOf(c, loaded->agreements());
  PaymentModel p;
  p.agreementId = a.agreementId;
  p.propertyId = "unit-1";
  p.actualPayedDate = DateTime::utc(2024, 4, 1);
  p.paidAmount = 1500;
  p.paidForCycle = 1;
  // What the page's payments panel sends on its lease holder.
  page->leaseBloc()->add(RecordPaymentEvent{c, a, p, *c.contractId});
  // Three conditions together mark the end: all six states seen, the page's task queue idle, and
  // the unit's load as the last state. Any one of them alone can hold partway through.
  ASSERT_TRUE(app->waitFor([&] {
    return seen.size() >= 6 && !page->taskQueue()->running() && ledgerLoadedFor("unit-1");
  }, 15000)) << ::testing::PrintToString(seen) << page->taskQueue()->running();
  // The all-units read runs on a worker: the queued reset may land before or after its answer, and the unit's
  // fetch waits for that answer either way.
  const std::vector<std::vector<std::string>> stated{
      {"reset", "loading all", "loaded all", "reset", "loading unit-1", "loaded unit-1"},
      {"reset", "loading all", "reset", "loaded all", "loading unit-1", "loaded unit-1"}};
  // Compares only the last six states, so extra ones before them do not matter: with eight logged,
  // the copy starts at the third. The min keeps the start from falling before the beginning of a
  // shorter log.
  std::vector<std::string> tail(seen.end() - std::min(seen.size(), stated.front().size()), seen.end());
  EXPECT_TRUE(std::find(stated.begin(), stated.end(), tail) != stated.end()) << ::testing::PrintToString(seen);
  EXPECT_EQ(toastTitle(), "Payment recorded successfully");

  ASSERT_FALSE(allUnits.empty());
  const LedgerLoaded& all = allUnits.back();
  // Uses the all-units answer that came after a reset. unit-2 has one paid cycle in a contract of
  // 24 months, so it must still be among the due entries if the reset kept what they are built
  // from.
  const auto due = DashboardCalculator::buildDueEntries(contractDurationMonths, all.occupancy, all.payments());
  const bool otherUnitDue = std::any_of(due.begin(), due.end(), [](const DueEntry& e) {
    return e.contract.propertyId == std::optional<std::string>("unit-2");
  });
  EXPECT_TRUE(otherUnitDue);
}

}  // namespace

namespace {
// The view takes its message and its retry callback directly, so this needs no ledger and no
// fixture. The prefix stays even when the message is empty.
TEST(LedgerStatusViews, ErrorViewShowsTheMessageAndRetriesOncePerPress) {
  int retries = 0;
  LedgerErrorView view("disk full", [&] { ++retries; });
  view.resize(400, 300);
  view.show();
  EXPECT_EQ(view.textView()->text(), "Error: disk full");
  test::click(view.retryButton());
  EXPECT_EQ(retries, 1);
  LedgerErrorView empty("", [] {});
  EXPECT_EQ(empty.textView()->text(), "Error: ");
}
}  // namespace

namespace {

TEST_F(LedgerTabApp, RendersOfTheActiveHistoryAndEmptyViews) {
  // Drawn outside the window, which follows the settings' language on its own.
  for (const char* unit : {"unit-1", "unit-3"}) {
    // Each unit gets its own tab, destroyed at the end of the pass. The wait that follows is
    // needed because the tab starts loading when built and the two units end in different views.
    LedgerTab ledgerTab({.propertyId = unit, .propertyType = PropertyType::room, .initialContractIdToExpand = std::nullopt},
                        services());
    const bool empty = std::string(unit) == "unit-3";
    ASSERT_TRUE(app->waitFor([&] { return ledgerTab.view() == (empty ? LedgerTab::View::empty : LedgerTab::View::content); }));
    test::forEachLook([&](const QString& suffix) {
      test::drainEvents();
      if (empty) {
        ledgerTab.resize(720, 600);
        test::renderToPng(&ledgerTab, "ledger-empty" + suffix, theme().surface, 1.0);
        // Leaves only the callback for this look; the remaining looks still run.
        return;
      }
      ContractHistoryPage* page = ledgerTab.page();
      ledgerTab.resize(720, 1400);
      // The same tab is drawn in each look, and the previous one ended in the history. Without
      // this step the second "active" picture would show the history.
      if (page->showHistory()) page->toggleView();
      test::drainEvents();
      test::renderToPng(&ledgerTab, "ledger-active" + suffix, theme().surface, 1.0);
      page->toggleView();
      test::drainEvents();
      // Toggles only a closed tile, since one left open by the previous look would be closed by
      // another toggle.
      if (auto* tile = qobject_cast<AppExpansionTile*>(page->sections().front()); tile && !tile->expanded())
        tile->toggle();
      test::drainEvents();
      // Expanding is animated, so the picture waits for the final height rather than catching the
      // tile halfway.
      test::settleAnimations(&ledgerTab);
      test::drainEvents();
      test::renderToPng(&ledgerTab, "ledger-history" + suffix, theme().surface, 1.0);
    });
  }
}

TEST_F(LedgerTabApp, ScrollToTopShowsPastTheThresholdAndHidesTwoSecondsAfterScrolling) {
  ASSERT_NE(open("unit-1"), nullptr);
  ContractHistoryPage* page = tab->page();
  page->toggleView();
  // Opens every history section so that the content is much taller than the 300 pixel view and
  // there is something to scroll.
  for (QWidget* s : page->sections())
    if (auto* tile = qobject_cast<AppExpansionTile*>(s); tile && !tile->expanded()) tile->toggle();
  tab->resize(600, 300);
  test::drainEvents();
  QScrollBar* bar = page->list()->verticalScrollBar();
  // A scroll bar clamps its value to the maximum. Without enough range the values set below would
  // silently be smaller, and the threshold checks would mean nothing.
  ASSERT_GT(bar->maximum(), ContractHistoryPage::kScrollTopThreshold + 1);
  // The threshold itself does not count as past it; the button appears one pixel further down.
  bar->setValue(ContractHistoryPage::kScrollTopThreshold);
  EXPECT_FALSE(page->scrollTopVisible());
  bar->setValue(ContractHistoryPage::kScrollTopThreshold + 1);
  EXPECT_TRUE(page->scrollTopVisible());
  // The test moves a fake clock and then polls the timer, so no real time passes. At 1999 ms the
  // button is still there, and one more millisecond completes the two seconds.
  app->clock().advance(std::chrono::milliseconds(1999));
  page->hideTimer()->poll();
  EXPECT_TRUE(page->scrollTopVisible());
  app->clock().advance(std::chrono::milliseconds(1));
  page->hideTimer()->poll();
  EXPECT_FALSE(page->scrollTopVisible());
}

TEST_F(LedgerTabApp, DeletingAContractBusiesOnlyItsOwnCardAndAFailedWriteShowsTheError) {
  ASSERT_NE(open("unit-1"), nullptr);
  ContractHistoryPage* page = tab->page();
  page->toggleView();
  auto cards = page->findChildren<ContractCard*>();
  ASSERT_GE(cards.size(), 2);
  // The holder's loading state for one contract's delete.
  bool sawBusy = false, otherIdle = true;
  Subscription watch = page->leaseBloc()->listen([&](const LeaseState& s) {
    const auto* loading = std::get_if<LeaseLoading>(&s);
    if (!loading || loading->action != LeaseAction::deleteContract) return;
    // The cards are looked up anew for each state, as the page may have replaced them since the
    // last one.
    for (ContractCard* c : page->findChildren<ContractCard*>()) {
      const bool busy = c->deleteButton()->isLoading();
      // The card is recognised by its period text, which works because no other contract of unit-1
      // has the same dates.
      if (c->periodText() == contractPeriodText(DateTime::utc(2022, 1, 1), DateTime::utc(2023, 1, 1))) {
        sawBusy = sawBusy || busy;
      } else {
        otherIdle = otherIdle && !busy;
      }
    }
  });
  // Sent straight to the lease bloc, which skips the card's confirmation dialog.
  page->leaseBloc()->add(DeleteContractEvent{"c-2022"});
  ASSERT_TRUE(app->waitFor([&] { return toastTitle() == "Contract deleted successfully"; }));
  EXPECT_TRUE(sawBusy);
  EXPECT_TRUE(otherIdle);

  // The id matches no stored payment, so the write fails. The toast on screen still reports the
  // deletion and does not start with "Error: ", so the wait can only end on a new one.
  page->leaseBloc()->add(UpdatePaymentTermsEvent{"no-such-payment", 100, 1, std::nullopt});
  ASSERT_TRUE(app->waitFor([&] { return toastTitle().startsWith("Error: "); }));
}

// The ledger's cards: a running contract with payment history is refused with the lease tab's text and stays;
// an ended one goes with its payments, an unpaid one after its confirmation; a cancelled confirmation leaves it.
TEST_F(LedgerTabApp, TheCardsDeleteFollowsTheLeaseTabsRule) {
  // Built by hand because contract() adds a payment, and this case needs a contract without one.
  Contract unpaid = test::sampleContract(owner, "c-unpaid", "unit-3", "t-lone");
  unpaid.contractStartDate = DateTime::utc(2025, 6, 1);
  unpaid.contractEndDate = DateTime::utc(2027, 6, 1);
  storeContract(unpaid);
  ASSERT_TRUE(data->upsertLocalOnly(test::sampleAgreement(owner, "a-c-unpaid", "c-unpaid", "unit-3")).ok());
  const QString refusal = "Cannot delete a contract with payment history. Please terminate it instead.";
  // `inHistory` is the view expected after opening with the contract in focus. `flash` is compared
  // only when the contract stays, and an empty one means that no message is showing.
  struct Case {
    const char* name;
    std::string unit;
    std::string contract;
    bool inHistory;
    bool confirm;
    bool deleted;
    QString flash;
  };
  // The order matters for c-unpaid: the cancelled case must leave it in the store for the
  // confirmed case to delete.
  const Case cases[] = {
      {"open, with payments", "unit-1", "c-2024", false, true, false, refusal},
      {"ended, with payments", "unit-1", "c-2022", true, true, true, {}},
      {"unpaid, cancelled", "unit-3", "c-unpaid", false, false, false, {}},
      {"unpaid", "unit-3", "c-unpaid", false, true, true, {}},
  };
  // Asks the local store rather than the page, so a card that vanished without its record being
  // deleted would not pass.
  const auto stored = [&](const std::string& id) {
    return !data->get<Contract>({Condition::eq("contractId", id)}).value().empty();
  };
  for (const auto& c : cases) {
    // Clears the message of the previous case, which could otherwise be read as this one's. The
    // old tab is then destroyed before a new one is opened.
    CraftedFlush::dismiss();
    owned.reset();
    ASSERT_NE(open(c.unit, c.contract), nullptr) << c.name;
    ContractHistoryPage* page = tab->page();
    ASSERT_NE(page, nullptr) << c.name;
    ASSERT_EQ(page->showHistory(), c.inHistory) << c.name;
    ContractCard* card = nullptr;
    for (ContractCard* k : page->findChildren<ContractCard*>())
      if (k->contractId() == c.contract) card = k;
    ASSERT_NE(card, nullptr) << c.name;
    card->pressDelete();
    // The dialog is expected in every case, including the refused one: the refusal appears only
    // after the user has confirmed.
    ASSERT_TRUE(app->waitFor([] { return ModalRoute::topmost() && ModalRoute::topmost()->findChild<AppDialog*>(); }))
        << c.name;
    auto* dialog = ModalRoute::topmost()->findChild<AppDialog*>();
    test::click(c.confirm ? dialog->confirmButton() : dialog->cancelButton());
    ASSERT_TRUE(app->waitFor([] { return ModalRoute::topmost() == nullptr; })) << c.name;
    if (c.deleted) {
      EXPECT_TRUE(app->waitFor([&] { return !stored(c.contract); })) << c.name;
      EXPECT_TRUE(app->waitFor([&] { return toastTitle() == "Contract deleted successfully"; })) << c.name;
    } else {
      // There is no state to wait for when nothing should happen, so pending events are run first
      // to let a wrong deletion show itself.
      test::drainEvents();
      EXPECT_TRUE(stored(c.contract)) << c.name;
      EXPECT_EQ(CraftedFlush::current() ? CraftedFlush::current()->title() : QString(), c.flash) << c.name;
    }
  }
  // The refused contract keeps its agreement and payments; the deleted one's went with it.
  EXPECT_EQ(data->get<Payment>({Condition::eq("agreementId", std::string("a-c-2024"))}).value().size(), 1u);
  EXPECT_TRUE(data->get<Payment>({Condition::eq("agreementId", std::string("a-c-2022"))}).value().empty());
  EXPECT_TRUE(data->get<Agreement>({Condition::eq("contractId", std::string("c-2022"))}).value().empty());
}

}  // namespace

#include "app/root/RootApp.h"
#include "core/ui/tour/GuidedTour.h"
#include "core/ui/tour/TourHost.h"

namespace {

// The same seeded units, but with the tours not yet seen.
class LedgerTourApp : public LedgerTabApp {
 protected:
  void SetUp() override {
    // Must be set before the base SetUp, because that call starts the application.
    freshTours = true;
    LedgerTabApp::SetUp();
  }
};

TEST_F(LedgerTourApp, TheTourRunsOnceOverTheFirstSectionsThreeParts) {
  ASSERT_NE(open("unit-1"), nullptr);
  ContractHistoryPage* page = tab->page();
  TourHost* tour = tourHostOf(page);
  ASSERT_NE(tour, nullptr);
  ASSERT_TRUE(app->waitFor([&] { return tour->running(); }));
  EXPECT_EQ(tour->textView()->text(), "This section shows the contract details and summary");
  test::renderToPng(&app->root(), "ledger-tour-light-en", theme().surface, 1.0);
  // The tour moves on both with the Return key and with a click. The third step is the last, so
  // the click on it ends the tour and hides the host.
  QTest::keyClick(tour, Qt::Key_Return);
  EXPECT_EQ(tour->textView()->text(), "Here you can record payments and manage the contract");
  test::click(tour);
  EXPECT_EQ(tour->textView()->text(), "This table lists all the payments made");
  test::click(tour);
  EXPECT_FALSE(tour->running());
  EXPECT_FALSE(tour->isVisible());

  // Opening the same ledger again checks the "once": a tour that was run to its end does not start
  // on the next visit.
  app->pop();
  ASSERT_TRUE(app->settle());
  ASSERT_NE(open("unit-1"), nullptr);
  test::drainEvents();
  EXPECT_FALSE(tour->running());
}

}  // namespace

namespace {

TEST_F(LedgerTabApp, TheCardsExportOpensTheLedgerExportSheet) {
  ASSERT_NE(open("unit-1"), nullptr);
  auto cards = tab->page()->findChildren<ContractCard*>();
  ASSERT_FALSE(cards.empty());
  test::click(cards.front()->exportButton());
  ASSERT_TRUE(app->waitFor([] { return ModalRoute::topmost() != nullptr; }));
}

}  // namespace

namespace {

// A payment without its months counts one on the ended card as on the open one.
TEST_F(LedgerTabApp, AnUnsetPaidForCycleCountsOneMonthOnTheEndedCard) {
  storeProperty("unit-4", "Room 4");
  // The contract lasts exactly one month, January to February 2024, so a single counted month pays
  // it in full.
  contract("c-month", "unit-4", "t-abebe", DateTime::utc(2024, 1, 1), DateTime::utc(2024, 2, 1), true);
  auto payment = data->get<Payment>({Condition::eq("paymentId", std::string("p-c-month"))});
  ASSERT_TRUE(payment.ok() && !payment.value().empty());
  Payment p = payment.value().front();
  // contract() stored this payment with one cycle. Clearing the field and saving under the same id
  // replaces it, so the contract has no other payment that could make it finished.
  p.paidForCycle.reset();
  ASSERT_TRUE(data->upsertLocalOnly(p).ok());
  ASSERT_NE(open("unit-4"), nullptr);
  // An ended contract is listed in the history only, so its card is not there until the view is
  // switched.
  tab->page()->toggleView();
  auto cards = tab->page()->findChildren<ContractCard*>();
  ASSERT_EQ(cards.size(), 1);
  EXPECT_EQ(cards.front()->status(), ContractStatus::finished);
}

}  // namespace

#include "features/payments/presentation/ContractCompletion.h"

namespace {

TEST_F(LedgerTabApp, CompletionOptionsShowUnderAFullyPaidOpenContractWithADuration) {
  storeProperty("unit-5", "Room 5");
  // One month long with one paid cycle, so it is fully paid. It is not marked as ended, so it
  // stays in the active view although its end date is long past. unit-1's contract has 1 of 36
  // months paid.
  contract("c-paid", "unit-5", "t-abebe", DateTime::utc(2025, 1, 1), DateTime::utc(2025, 2, 1), false);
  ASSERT_NE(open("unit-5"), nullptr);
  EXPECT_NE(tab->page()->findChild<ContractCompletionOptions*>(), nullptr);
  app->pop();
  ASSERT_TRUE(app->settle());
  // unit-1's running contract is far from paid: no options.
  ASSERT_NE(open("unit-1"), nullptr);
  EXPECT_EQ(tab->page()->findChild<ContractCompletionOptions*>(), nullptr);
}

}  // namespace

#include <QDirIterator>

#include "core/ui/dialogs/AppDialog.h"
#include "features/reports/presentation/ExportSheetParts.h"
#include "tests/features/reports/WorkbookReader.h"

namespace {

TEST_F(LedgerTabApp, TheExportCarriesTheUnitsExpenseLogs) {
  PropertyLog glass = test::sampleLog(owner, "log-glass", "unit-1");
  glass.logType = "expense";
  glass.title = "Window glass";
  glass.amount = 800;
  ASSERT_TRUE(data->upsertLocalOnly(glass).ok());
  // A log that is not marked as an expense. It must stay out of the tab's logs and out of the
  // workbook.
  PropertyLog note = test::sampleLog(owner, "log-note", "unit-1");
  note.title = "Tenant asked about parking";
  ASSERT_TRUE(data->upsertLocalOnly(note).ok());

  ASSERT_NE(open("unit-1"), nullptr);
  // open() waits only for the view to leave loading, and the logs may come later, so they need a
  // wait of their own.
  ASSERT_TRUE(app->waitFor([&] { return !tab->page()->logs().empty(); })) << "the tab loads the unit's expenses";
  ASSERT_EQ(tab->page()->logs().size(), 1u);
  EXPECT_EQ(tab->page()->logs().front().logId, "log-glass");

  auto cards = tab->page()->findChildren<ContractCard*>();
  ASSERT_FALSE(cards.empty());
  test::click(cards.front()->exportButton());
  ASSERT_TRUE(app->waitFor([] { return ModalRoute::topmost() && ModalRoute::topmost()->findChild<ExportSheetPanel*>(); }));
  const auto tiles = ModalRoute::topmost()->findChild<ExportSheetPanel*>()->tiles();
  ASSERT_EQ(tiles.size(), 4);
  tiles[2]->tap();  // this contract as a workbook
  ASSERT_TRUE(app->waitFor([] {
    return ModalRoute::topmost() && qobject_cast<AppDialog*>(ModalRoute::topmost()->content());
  })) << "the file-created dialog";
  QStringList written;
  // Searches the app's whole home folder, since the test does not know the file's name. Exactly
  // one workbook may exist, or the first one found might not be the one just written.
  for (QDirIterator it(app->homePath(), {"*.xlsx"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
    written << it.next();
  ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
  QFile file(written.front());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const auto book = test::readWorkbook(file.readAll());
  ASSERT_EQ(book.sheetNames.size(), 3);
  EXPECT_EQ(book.sheetNames[2], "Pending Expenses");
  EXPECT_EQ(book.sheets[2].cells["C2"], "Window glass");
  EXPECT_FALSE(book.raw.contains("parking"));
}

}  // namespace

#include <QApplication>
#include <QTest>

#include <algorithm>
#include <QWheelEvent>

#include "core/ui/widgets/PullToRefresh.h"
#include "core/ui/widgets/RefreshIndicator.h"

namespace {

// The wheel at the top of the sections pulls: the spinner rests below the top until the ledger answers.
TEST_F(LedgerTabApp, TheSectionsPullSpinsUntilTheLedgerAnswers) {
  ASSERT_NE(open("unit-1"), nullptr);
  PullToRefresh* pull = tab->page()->pull();
  ASSERT_NE(pull, nullptr);
  auto* area = qobject_cast<QScrollArea*>(pull->parent());
  ASSERT_NE(area, nullptr);
  // A pull begins only at the top, so the bar is put there before the wheel turns.
  area->verticalScrollBar()->setValue(0);
  for (int i = 0; i < 3; ++i) {
    // Each event is one upward notch of 120 units, sent straight to the viewport so the real
    // cursor position plays no part. Three of them carry the pull far enough to start a refresh.
    QWheelEvent e(QPointF(10, 10), area->viewport()->mapToGlobal(QPointF(10, 10)), {}, QPoint(0, 120), Qt::NoButton,
                  {}, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(area->viewport(), &e);
  }
  EXPECT_TRUE(pull->refreshing());
  EXPECT_EQ(pull->indicator()->y(), RefreshIndicator::kRestOffset);
  ASSERT_TRUE(app->waitFor([&] { return !pull->refreshing(); }));
  EXPECT_FALSE(pull->indicator()->isVisible());
  // F5 at the window pulls too, wherever the focus is.
  if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
  QApplication::setActiveWindow(tab->window());
  QTest::keyPress(tab->window()->windowHandle(), Qt::Key_F5);
  EXPECT_TRUE(pull->refreshing());
  ASSERT_TRUE(app->waitFor([&] { return !pull->refreshing(); }));
}

}  // namespace

// The lease tab inside the running application, against the stand-in.
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "core/calendar/DateArithmetic.h"
#include "core/data/repository/DataRepository.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/lease/presentation/ending/LeaseEnding.h"
#include "features/lease/presentation/ending/OverstayTerminationDialog.h"
#include "features/lease/presentation/tab/LeaseFormRules.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/text/TextView.h"
#include "features/lease/presentation/tab/LeasePeriodPicker.h"
#include "features/lease/presentation/tab/LeaseTab.h"
#include "tests/features/lease_tab/LeaseAppFixture.h"
#include "tests/support/AppHarness.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/StandInRepository.h"

using namespace tenvora;

namespace {

using test::kLeaseUnit;

// Adds stored leases and an opened tab to the shared fixture. The tests store their tenant and
// lease before calling open(), because the tab fills its form from the stored records while it
// loads.
class LeaseTabApp : public test::LeaseAppFixture {
 protected:
  // An open lease from `start`, `months` long by duration, rent 3000 each month.
  void keepLease(const DateTime& start, int months, std::vector<DateTime> paidOn = {}) {
    // The records hang together by fixed ids: contract-1 belongs to tenant-1, agreement-1 to
    // contract-1, and the payments to agreement-1. Tests look them up and overwrite them by the
    // same ids.
    Contract c = test::sampleContract(owner, "contract-1", kLeaseUnit, "tenant-1");
    c.contractStartDate = start;
    c.isDurationPreferred = true;
    c.contractEndDate = addMonths(start, months);
    keep(c);
    Agreement a = test::sampleAgreement(owner, "agreement-1", "contract-1", kLeaseUnit);
    a.rentPrice = 3000;
    keep(a);
    int n = 0;
    for (const auto& day : paidOn) {
      // Each payment gets its own number, payment-1, payment-2 and so on, so that a later one does
      // not replace an earlier one.
      Payment p = test::samplePayment(owner, "payment-" + std::to_string(++n), "agreement-1", kLeaseUnit);
      p.actualPayedDate = day;
      p.paidAmount = 3000;
      keep(p);
    }
  }

  // Opens the lease route and waits until the form has settled. It returns a value, so it can only
  // use EXPECT, not ASSERT; callers must check the pointer themselves. The models passed along are
  // empty, so what the form shows of a lease comes from the stored records.
  LeaseTab* open() {
    ExtraMap extra{{"propertyId", std::string(kLeaseUnit)},
                   {"propertyType", PropertyType::room},
                   {"contract", ContractModel{}},
                   {"agreement", AgreementModel{}},
                   {"payment", PaymentModel{}}};
    app.push("/lease", extra);
    EXPECT_TRUE(app.settle());
    auto* tab = app.page<LeaseTab>();
    EXPECT_NE(tab, nullptr);
    if (tab) {
      EXPECT_TRUE(app.waitFor([tab] { return !tab->firstLoadPending(); }));
      // The start's ledger and lease loads have refilled the form before the test types into it.
      auto ledger = app.providers().get<LedgerBloc>();
      auto leases = app.providers().get<LeaseBloc>();
      // All three conditions are needed: a load that finishes later, or a sync still waiting,
      // would refill the form over what a test has just entered.
      EXPECT_TRUE(app.waitFor([&] {
        return tab->pendingSyncs() == 0 && std::holds_alternative<LedgerLoaded>(ledger->state()) &&
               std::holds_alternative<LeasesLoaded>(leases->state());
      }));
      test::drainEvents();
    }
    return tab;
  }
  // An empty condition list selects without a filter, so the counts in the tests include the
  // payments stored by keepLease.
  std::vector<Payment> payments() { return data->get<Payment>(std::vector<Condition>{}).value(); }
};

}  // namespace

TEST_F(LeaseTabApp, CreatesALeaseForATenantsUnitThenSavesAnEdit) {
  keepTenant();
  LeaseTab* tab = open();
  ASSERT_NE(tab, nullptr);
  EXPECT_FALSE(tab->isDimmed());
  EXPECT_EQ(tab->primaryButton()->labelView()->text(), translate("create"));
  EXPECT_FALSE(tab->durationMode()) << "a unit without a lease asks for an end date first";

  // The form brings its own start date, so the expected end is worked out from what it shows and
  // not from a fixed day.
  const DateTime start = *tab->startDate();
  // Choosing a month count also takes the form from end-date mode to duration mode, which the
  // saved isDurationPreferred confirms.
  tab->periodPicker()->selectMonths(6);
  tab->cycleText().setText("1");
  tab->rentText().setText("5,000");
  click(tab->primaryButton());
  // The id given to the new contract is not known here, so any stored contract ends the wait.
  ASSERT_TRUE(app.waitFor([&] { return contract("contract-1") || !contracts().empty(); }));
  const Contract saved = contracts().front();
  EXPECT_TRUE(saved.isDurationPreferred);
  ASSERT_TRUE(saved.contractEndDate);
  // The record is read back through the form's model, and only the first ten characters, the date,
  // are compared; the time of day does not matter.
  EXPECT_EQ(ContractModel::fromStoredRecord(saved, start).contractEndDate->toIso8601().substr(0, 10),
            addMonths(start, 6).toIso8601().substr(0, 10));
  EXPECT_EQ(saved.tenantId, std::optional<std::string>("tenant-1"));
  const auto agreements = data->get<Agreement>(std::vector<Condition>{}).value();
  ASSERT_EQ(agreements.size(), 1u);
  EXPECT_EQ(agreements[0].rentPrice, std::optional<double>(5000));
  EXPECT_EQ(agreements[0].paymentCycle, std::optional<std::int64_t>(1));

  // Reloaded from the ledger: the stand-alone route switches no page.
  ASSERT_TRUE(app.waitFor([&] { return tab->hasExistingLease() && !tab->isSaving(); }));
  EXPECT_EQ(app.path(), "/lease");
  EXPECT_TRUE(tab->durationMode());
  EXPECT_EQ(tab->durationText().text(), "6");
  EXPECT_TRUE(tab->sectionOpen()) << "the form stays open after its own create";
  EXPECT_EQ(tab->primaryButton()->labelView()->text(), translate("save"));
  tab->rentText().setText("6,000.5");
  click(tab->primaryButton());
  ASSERT_TRUE(app.waitFor([&] {
    const auto a = data->get<Agreement>(std::vector<Condition>{}).value();
    return a.size() == 1 && a[0].rentPrice == std::optional<double>(6000.5);
  }));
  // The store can hold the new rent before the form has finished saving, so the form is waited for
  // separately.
  ASSERT_TRUE(app.waitFor([&] { return !tab->isSaving() && tab->rentText().text() == "6,000.5"; }))
      << tab->rentText().text().toStdString();
  // The second save must change the existing contract, not add another one.
  EXPECT_EQ(contracts().size(), 1u);
}

// The field, the picker and the saved contract tell one length after the start date moved.
struct MovedStartCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores.
  const char* what;
  // Receives the start as an argument because that date is known only once the tab is open.
  std::function<void(LeasePeriodPicker&, const DateTime& start)> choose;
  int movedDays;
  int years;                                          // shown by the picker afterwards
  std::function<DateTime(const DateTime& start)> end;  // the saved end, from the first start
};
// A length chosen by duration moves with the start: 10 days later, the end is 10 days later too,
// at 12 months from the new start. An end picked by date stays put, since a 30-day move is still
// well before day 400; the picker then shows 0 years because no duration was chosen.
const MovedStartCase kMovedStartCases[] = {
    {"ByDurationOneYear", [](LeasePeriodPicker& p, const DateTime&) { p.chooseByDuration(); p.selectYears(1); }, 10, 1,
     [](const DateTime& start) { return addMonths(start.addDays(10), 12); }},
    {"ByDateAnEndAfterTheNewStart", [](LeasePeriodPicker& p, const DateTime& start) { p.onEndDatePicked(start.addDays(400)); },
     30, 0, [](const DateTime& start) { return start.addDays(400); }},
};

// The fixture already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in that base a second time.
class LeaseTabMovedStart : public LeaseTabApp, public ::testing::WithParamInterface<MovedStartCase> {};

TEST_P(LeaseTabMovedStart, TheFieldThePickerAndTheSavedContractKeepTheChosenLength) {
  const MovedStartCase& c = GetParam();
  keepTenant();
  LeaseTab* tab = open();
  ASSERT_NE(tab, nullptr);
  const DateTime start = *tab->startDate();
  c.choose(*tab->periodPicker(), start);
  // The choice must have reached the duration field before its text is read as the value to keep.
  test::drainEvents();
  const QString chosen = tab->field(kDurationKey)->shownValue();
  tab->setStartDate(start.addDays(c.movedDays));
  test::drainEvents();
  EXPECT_EQ(tab->periodPicker()->state().years, c.years);
  // The text is the same in both cases for different reasons: the year is still one year, and the
  // picked end date has not changed.
  EXPECT_EQ(tab->field(kDurationKey)->shownValue(), chosen);
  EXPECT_EQ(tab->periodPicker()->state().report().endDate, std::optional<DateTime>(c.end(start)));
  tab->cycleText().setText("1");
  tab->rentText().setText("1,000");
  click(tab->primaryButton());
  ASSERT_TRUE(app.waitFor([&] { return !contracts().empty(); }));
  const Contract saved = contracts().front();
  ASSERT_TRUE(saved.contractEndDate);
  EXPECT_EQ(ContractModel::fromStoredRecord(saved, start).contractEndDate->toIso8601().substr(0, 10),
            c.end(start).toIso8601().substr(0, 10));
}

INSTANTIATE_TEST_SUITE_P(Cases, LeaseTabMovedStart, ::testing::ValuesIn(kMovedStartCases),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(LeaseTabApp, RefusesAnIncompleteFormAndAnImpossibleLengthWithoutSending) {
  keepTenant();
  LeaseTab* tab = open();
  ASSERT_NE(tab, nullptr);
  // An untouched form reports all its missing fields at one click. It starts in end-date mode, so
  // the duration field asks for an end date and not for a length.
  click(tab->primaryButton());
  EXPECT_EQ(tab->fieldError(kCycleKey), translate("paymentCycleIsRequired"));
  EXPECT_EQ(tab->fieldError(kRentKey), translate("rentPriceIsRequired"));
  EXPECT_EQ(tab->fieldError(kDurationKey), translate("endDateIsRequired"));
  EXPECT_TRUE(tab->sectionOpen());
  test::drainEvents();
  EXPECT_TRUE(tab->editMode(kRentKey));

  tab->cycleText().setText("1");
  tab->rentText().setText("0");
  // Gives the form a valid length, so the next click leaves the rent of 0 as the refused value and
  // the duration error must be gone.
  tab->periodPicker()->selectMonths(3);
  click(tab->primaryButton());
  EXPECT_EQ(tab->fieldError(kRentKey), translate("rentPriceMustBeGreaterThanZero"));
  EXPECT_FALSE(tab->fieldError(kDurationKey));

  // Twenty days is shorter than any lease may be: the validation dialog, the duration field open.
  tab->rentText().setText("100");
  // Picking a date passes the field checks, as an end date is now present. The length itself is
  // refused afterwards, in a dialog and not as a text under the field.
  tab->periodPicker()->onEndDatePicked(tab->startDate()->addDays(20));
  click(tab->primaryButton());
  // If the dialog does not come, the field errors are printed, which shows whether a field check
  // stopped the save earlier.
  ASSERT_TRUE(app.waitFor([] { return onTop<AppDialog>() != nullptr; }))
      << tab->fieldError(kDurationKey).value_or("").toStdString() << tab->fieldError(kRentKey).value_or("").toStdString()
      << tab->fieldError(kCycleKey).value_or("").toStdString();
  EXPECT_TRUE(tab->editMode(kDurationKey));
  closeTopRoute(nullptr);
  test::drainEvents();
  EXPECT_FALSE(tab->isSaving());
  // Closing the dialog must end the attempt: the form is free again and no contract was stored.
  EXPECT_TRUE(contracts().empty());
}

TEST_F(LeaseTabApp, ALedgerReloadDuringAPendingSaveLeavesTheFormAlone) {
  keepTenant();
  keepLease(DateTime::local(2026, 1, 1), 12);
  LeaseTab* tab = open();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(tab->hasExistingLease());
  EXPECT_EQ(tab->rentText().text(), "3,000");
  click(tab->primaryButton());  // Edit Details
  tab->rentText().setText("3,500");
  // Called directly, and the event loop is not run before the sync below, so the sync falls inside
  // the pending save. That is the moment to check, because the ledger still holds the old rent of
  // 3,000 and would put it back over the typed 3,500.
  tab->saveLease();
  ASSERT_TRUE(tab->isSaving());
  tab->syncWithLedger();
  EXPECT_EQ(tab->rentText().text(), "3,500");
  ASSERT_TRUE(app.waitFor([&] { return !tab->isSaving(); }));
  // Taking the first element is fine here because keepLease has stored exactly one agreement.
  ASSERT_TRUE(app.waitFor([&] { return data->get<Agreement>(std::vector<Condition>{}).value()[0].rentPrice == std::optional<double>(3500); }));
}

TEST_F(LeaseTabApp, AReloadWhileTheUserTypesKeepsTheTypedFieldsAndRefillsTheOthers) {
  keepTenant();
  keepLease(DateTime::local(2026, 1, 1), 12);
  LeaseTab* tab = open();
  ASSERT_NE(tab, nullptr);
  click(tab->primaryButton());  // Edit Details
  ASSERT_NE(tab->field(kRentKey), nullptr);
  auto* rentEditor = tab->field(kRentKey)->findChild<CraftedTextField*>();
  ASSERT_NE(rentEditor, nullptr);
  // Everything is selected first so that the keys replace the old "3,000". They go to the line
  // edit itself, as a user's would, where other tests set the controller's text; the field groups
  // the typed digits to "3,500".
  rentEditor->lineEdit()->selectAll();
  QTest::keyClicks(rentEditor->lineEdit(), "3500");
  ASSERT_EQ(tab->rentText().text(), "3,500");

  // Another writer changed the lease meanwhile; its reload lands while the edit is unsaved.
  Agreement newer = test::sampleAgreement(owner, "agreement-1", "contract-1", kLeaseUnit);
  // Rent and cycle both change, so one reload can show both outcomes: the typed rent is kept and
  // the untouched cycle is refilled.
  newer.rentPrice = 4000;
  newer.paymentCycle = 2;
  keep(newer);
  // Clears any earlier message, so the one found below was raised by the reload.
  CraftedFlush::dismiss();
  tab->reloadLeaseData();
  // The cycle turning to 2 is the sign that the reload has landed; the rent cannot serve, since it
  // is expected not to change.
  ASSERT_TRUE(app.waitFor([&] { return tab->cycleText().text() == "2"; }));
  EXPECT_EQ(tab->rentText().text(), "3,500");
  ASSERT_NE(CraftedFlush::current(), nullptr);
  EXPECT_EQ(CraftedFlush::current()->title(), translate("newerDataArrived"));

  // Saved, the form follows the stored lease again.
  tab->saveLease();
  ASSERT_TRUE(app.waitFor([&] { return !tab->isSaving() && !tab->editedFields().any(); }));
  // The saved agreement combines both sources: the typed rent of 3500 and the cycle of 2 that came
  // with the reload.
  ASSERT_TRUE(app.waitFor([&] {
    const auto stored = data->get<Agreement>(std::vector<Condition>{}).value();
    return stored.size() == 1 && stored[0].rentPrice == std::optional<double>(3500) && stored[0].paymentCycle == 2;
  }));
  // The object still carries the cycle of 2, so only the rent differs from what is stored. With no
  // edited field left, the form must now take it over.
  newer.rentPrice = 4200;
  keep(newer);
  tab->reloadLeaseData();
  EXPECT_TRUE(app.waitFor([&] { return tab->rentText().text() == "4,200"; }));
}

TEST_F(LeaseTabApp, TerminatingWithinThePaidPeriodEndsTheContractAtOnce) {
  keepTenant();
  // Two monthly payments cover the time from 1 January to 1 March. The clock is left where the
  // harness starts it, and the test depends on that being within this time.
  keepLease(DateTime::local(2026, 1, 1), 12, {DateTime::local(2026, 1, 1), DateTime::local(2026, 2, 1)});
  LeaseTab* tab = open();
  ASSERT_NE(tab, nullptr);
  ASSERT_TRUE(tab->endButton()->isVisible());
  EXPECT_EQ(tab->endButton()->labelView()->text(), translate("terminateLease"));
  click(tab->endButton());
  ASSERT_TRUE(confirmTopDialog());
  // The contract must still exist and carry an end, unlike after a deletion, where the record is
  // gone.
  ASSERT_TRUE(app.waitFor([&] { return contract("contract-1") && contract("contract-1")->contractEndedOn; }));
  EXPECT_EQ(onTop<OverstayTerminationDialog>(), nullptr);
  EXPECT_EQ(payments().size(), 2u);
  // With the lease ended the tab is back at entering a new one, as its title shows.
  ASSERT_TRUE(app.waitFor([&] { return !tab->hasExistingLease(); }));
  EXPECT_EQ(tab->titleText(), translate("addLeaseDetails"));
}

class LeaseTabOverstay : public LeaseTabApp {
 protected:
  // Paid until 1 March, ended on 11 March at noon: 10 days past the paid period.
  OverstayTerminationDialog* openSheet(LeaseTab*& tab) {
    // The clock is set before the tab is opened, so the page and the days overstayed are worked
    // out from the same moment.
    app.clock().set(DateTime::local(2026, 3, 11, 12, 0));
    keepTenant();
    keepLease(DateTime::local(2026, 1, 1), 12, {DateTime::local(2026, 1, 1), DateTime::local(2026, 2, 1)});
    // The tab is handed back through the reference because a caller may need it as well as the
    // sheet, for example to reach its timers.
    tab = open();
    if (!tab) return nullptr;
    click(tab->endButton());
    if (!confirmTopDialog()) return nullptr;
    // The outcome of the wait is not checked here: without a sheet the function returns null, and
    // the caller's ASSERT_NE fails.
    app.waitFor([] { return onTop<OverstayTerminationDialog>() != nullptr; });
    return onTop<OverstayTerminationDialog>();
  }
};

TEST_F(LeaseTabOverstay, WaivingTheFeeEndsTheContractWithoutAPayment) {
  LeaseTab* tab = nullptr;
  auto* sheet = openSheet(tab);
  ASSERT_NE(sheet, nullptr);
  // The days are those from 1 March to 11 March, and the cycle is the agreement's one month.
  EXPECT_EQ(sheet->descriptionText(), translate("proRatedAmountDescription", {}, {{"days", "10"}, {"cycle", "1"}}));
  click(sheet->waiveButton());
  ASSERT_TRUE(app.waitFor([&] { return contract("contract-1")->contractEndedOn.has_value(); }));
  // Still the two payments stored at the start: waiving ends the contract but records no fee.
  EXPECT_EQ(payments().size(), 2u);
}

TEST_F(LeaseTabOverstay, CollectingRecordsTheAdjustedFeeBeforeTheContractEnds) {
  LeaseTab* tab = nullptr;
  auto* sheet = openSheet(tab);
  ASSERT_NE(sheet, nullptr);
  auto* amount = sheet->findChild<CraftedTextField*>();
  ASSERT_NE(amount, nullptr);
  EXPECT_EQ(amount->controller()->text(), "968");  // 3000 / 31 * 10, no decimals
  // Replaces the suggested fee, so the recorded payment must carry the amount in the field and not
  // the computed one.
  amount->controller()->setText("1,250.50");
  click(sheet->collectButton());
  ASSERT_TRUE(app.waitFor([&] { return payments().size() == 3u; }));
  Payment fee;
  // The stored payments are 3000 each, so the amount of 1250.5 singles out the new fee.
  for (const auto& p : payments())
    if (p.paidAmount == std::optional<double>(1250.5)) fee = p;
  EXPECT_EQ(fee.paidForCycle, std::optional<std::int64_t>(1));
  // Even with the waiting events handled the contract must still be open, because the fake clock
  // has not moved yet.
  test::drainEvents();
  EXPECT_FALSE(contract("contract-1")->contractEndedOn) << "not before the overstay wait";

  app.clock().advance(std::chrono::milliseconds(500));
  // The fake clock is moved by hand, so each timer under the tab is polled to make it notice that
  // its wait is over.
  for (auto* timer : tab->findChildren<PausableTimer*>()) timer->poll();
  ASSERT_TRUE(app.waitFor([&] { return contract("contract-1")->contractEndedOn.has_value(); }));
}

TEST_F(LeaseTabApp, DeletesAnUnpaidContractOnlyAfterTheConfirmation) {
  keepTenant();
  keepLease(DateTime::local(2026, 1, 1), 12);
  LeaseTab* tab = open();
  ASSERT_NE(tab, nullptr);
  // Without any payment the same button offers deletion, where a paid lease offers termination.
  EXPECT_EQ(tab->endButton()->labelView()->text(), translate("deleteContract"));
  click(tab->endButton());
  ASSERT_TRUE(app.waitFor([] { return onTop<AppDialog>() != nullptr; }));
  // The dialog is open but not answered, so nothing may have been removed yet.
  EXPECT_TRUE(contract("contract-1"));
  ASSERT_TRUE(confirmTopDialog());
  ASSERT_TRUE(app.waitFor([&] { return !contract("contract-1"); }));
}

TEST_F(LeaseTabApp, DeletionRefusesAContractWithoutIdOrWithPayments) {
  keepTenant();
  LeaseTab* tab = open();
  ASSERT_NE(tab, nullptr);
  LeaseTabDeps deps;
  // Counts the calls of the callback that would go on with the deletion; it must still be 0 after
  // all the rows.
  int sent = 0;
  struct Case {
    std::optional<ContractModel> contract;
    bool hasPayment;
    QString refusal;
  };
  ContractModel withId;
  withId.contractId = "contract-9";
  // The first two rows cover both ways of lacking an id: no contract at all, and a contract whose
  // id is empty. The third has an id, so its payments are what gets it refused.
  const Case cases[] = {{std::nullopt, false, "Cannot delete a contract without an ID."},
                        {ContractModel{}, false, "Cannot delete a contract without an ID."},
                        {withId, true, "Cannot delete a contract with payment history. Please terminate it instead."}};
  for (const auto& c : cases) {
    QString refused;
    // Starts the coroutine without waiting for it, so the loop can go on to answer its dialog. The
    // refusal arrives only after that confirmation. The callback writes to a local of this round,
    // which the wait below keeps alive until the text has come.
    QCoro::connect(confirmContractDeletion(tab, c.contract, c.hasPayment, {}, [&](const QString& t) { refused = t; },
                                           [&] { ++sent; }),
                   tab, [] {});
    ASSERT_TRUE(confirmTopDialog());
    ASSERT_TRUE(app.waitFor([&] { return !refused.isEmpty(); }));
    EXPECT_EQ(refused, c.refusal);
  }
  EXPECT_EQ(sent, 0);
}

// The completion options of a fully paid contract, through the running application.
#include <QTest>
#include <gtest/gtest.h>

#include "app/lease/LeasePages.h"
#include "app/providers/AppProviders.h"
#include "app/registry/ServiceRegistry.h"
#include "core/calendar/DateArithmetic.h"
#include "core/data/repository/DataRepository.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/routes/ModalRoute.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/payments/presentation/ContractCompletion.h"
#include "features/payments/presentation/ExtendContractDialog.h"
#include "features/lease/presentation/tab/LeaseTab.h"
#include "features/lease/presentation/tab/LeaseTabDeps.h"
#include "tests/features/lease_tab/LeaseAppFixture.h"
#include "tests/support/AppHarness.h"
#include "tests/support/CalendarScopes.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeClock.h"
#include "tests/support/StandInRepository.h"

using namespace tenvora;

namespace {

using test::kLeaseUnit;

// The fixture stores a twelve-month lease of unit-1 by tenant-1 with one payment over twelve
// cycles, then opens the lease page and waits until it shows that lease. Tests start a dialog
// coroutine with `page` as parent and `services` as its collaborators, drive the widget on top of
// the route stack, and read the result back from the repository. CompletionRenewal adds helpers
// that read the same data through the blocs.
class CompletionApp : public test::LeaseAppFixture {
 protected:
  void SetUp() override {
    LeaseAppFixture::SetUp();
    // ASSERT macros leave only the function they stand in, so a failure in the base SetUp has to
    // be checked here; otherwise the next lines could run with a null repository.
    if (HasFatalFailure()) return;
    keepTenant();
    // Twelve months from 1 January, all twelve paid.
    Contract c = test::sampleContract(owner, "contract-1", kLeaseUnit, "tenant-1");
    c.contractStartDate = DateTime::local(2026, 1, 1);
    c.isDurationPreferred = true;
    // The stored end is the same day one year on, 1 January 2027. The renewal test counts from it
    // and expects 2 January 2027 as the successor's first day.
    c.contractEndDate = DateTime::local(2027, 1, 1);
    keep(c);
    Agreement a = test::sampleAgreement(owner, "agreement-1", "contract-1", kLeaseUnit);
    a.rentPrice = 2000;
    keep(a);
    Payment p = test::samplePayment(owner, "payment-1", "agreement-1", kLeaseUnit);
    p.actualPayedDate = DateTime::local(2026, 1, 2);
    p.paidForCycle = 12;
    keep(p);
    app.push("/lease", ExtraMap{{"propertyId", std::string(kLeaseUnit)}, {"propertyType", PropertyType::room}});
    ASSERT_TRUE(app.settle());
    page = app.page<LeaseTab>();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(app.waitFor([this] { return page->hasExistingLease(); }));
    services = leaseTabDeps(app.providers()).view;
    // The bloc is fetched once and captured, so the dialogs and openLease() all work on the
    // instance the running application uses.
    services.leaseBloc = [bloc = app.providers().get<LeaseBloc>()] { return bloc; };
  }
  // Builds the models from what the repository holds at the time of the call. The result is null
  // when the options do not appear in time, so callers assert on it before clicking.
  ContractCompletionOptions* openOptions() {
    const ContractModel c = ContractModel::fromStoredRecord(*contract("contract-1"), app.clock().now());
    // The empty condition list matches every agreement. Taking the first is right because the
    // fixture keeps exactly one.
    const AgreementModel a = AgreementModel::fromStoredRecord(data->get<Agreement>(std::vector<Condition>{}).value()[0]);
    // The task is started but not awaited, because the test has to go on and click while the
    // options are open.
    QCoro::connect(showCompletionOptions(page, c, a, services), page, [] {});
    app.waitFor([] { return onTop<ContractCompletionOptions>() != nullptr; });
    return onTop<ContractCompletionOptions>();
  }

  LeaseTab* page = nullptr;
  LeaseViewServices services;
};

}  // namespace

TEST_F(CompletionApp, TheCompletedDialogOnlyCloses) {
  QCoro::connect(showContractCompletedDialog(page), page, [] {});
  ASSERT_TRUE(app.waitFor([] { return onTop<AppDialog>() != nullptr; }));
  click(onTop<AppDialog>()->confirmButton());
  ASSERT_TRUE(app.waitFor([] { return ModalRoute::topmost() == nullptr; }));
  EXPECT_FALSE(contract("contract-1")->contractEndedOn);
}

TEST_F(CompletionApp, FinishEndsTheContract) {
  auto* options = openOptions();
  ASSERT_NE(options, nullptr);
  click(options->finishButton());
  ASSERT_TRUE(confirmTopDialog());
  // The click returns before the end is stored, so the repository is polled until the date
  // appears.
  ASSERT_TRUE(app.waitFor([&] { return contract("contract-1")->contractEndedOn.has_value(); }));
}

TEST_F(CompletionApp, ExtendMovesTheEndByTheChosenLength) {
  auto* options = openOptions();
  ASSERT_NE(options, nullptr);
  click(options->extendButton());
  ASSERT_TRUE(app.waitFor([] { return onTop<ExtendContractDialog>() != nullptr; }));
  auto* dialog = onTop<ExtendContractDialog>();
  // The contract runs 12 months, and two years makes the whole length 24 months. Counted from 1
  // January 2026 that ends on 1 January 2028; adding it to the old end would give 2029 and fail
  // the wait below.
  dialog->wheel()->chooseYears(2);
  test::drainEvents();
  click(dialog->extendButton());
  ASSERT_TRUE(app.waitFor([&] {
    const auto c = contract("contract-1");
    return c->contractEndDate && c->contractEndDate->toLocal().year() == 2028;
  }));
  EXPECT_TRUE(contract("contract-1")->isDurationPreferred);
  EXPECT_FALSE(contract("contract-1")->contractEndedOn);
}


TEST_F(CompletionApp, NewLeaseEndsTheContractThenOpensTheUnitsTenantTab) {
  auto* options = openOptions();
  ASSERT_NE(options, nullptr);
  click(options->newLeaseButton());
  ASSERT_TRUE(confirmTopDialog());
  ASSERT_TRUE(app.waitFor([&] { return contract("contract-1")->contractEndedOn.has_value(); }));
  ASSERT_TRUE(app.waitFor([&] { return app.path() == "/tabview"; }));
}


// The holder's open lease of the unit, and the ledger's payments under its agreement.
class CompletionRenewal : public CompletionApp, public ::testing::WithParamInterface<bool> {
 protected:
  // Asks for a fresh load and waits for a lease that has not ended and whose id differs from
  // `notId`. Passing the old contract's id keeps a list loaded before the renewal from satisfying
  // the wait. On a time-out the failure is recorded and a blank record returned.
  LeaseRecord openLease(const std::optional<std::string>& notId = std::nullopt) {
    auto bloc = services.leaseBloc();
    std::optional<LeaseRecord> lease;
    bloc->add(GetLeasesEvent{});
    EXPECT_TRUE(app.waitFor([&] {
      const auto* loaded = std::get_if<LeasesLoaded>(&bloc->state());
      if (!loaded) return false;
      for (const auto& l : loaded->leases)
        if (!l.contract.contractEndedOn && l.contract.contractId != notId) lease = l;
      return lease.has_value();
    }));
    return lease.value_or(LeaseRecord{});
  }
  std::vector<PaymentModel> paymentsOf(const AgreementModel& agreement) {
    auto ledger = services.ledgerBloc();
    ledger->add(FetchLedgerEvent{});
    EXPECT_TRUE(app.waitFor([&] {
      const auto* l = std::get_if<LedgerLoaded>(&ledger->state());
      // The fetch names no unit, so a ledger narrowed to one unit does not count as its answer.
      return l && !l->propertyId;
    }));
    std::vector<PaymentModel> out;
    for (const auto& p : std::get<LedgerLoaded>(ledger->state()).payments())
      if (p.agreementId == agreement.agreementId) out.push_back(p);
    return out;
  }
};

TEST_P(CompletionRenewal, EndsTheContractAndStartsItsSuccessorOnTheChosenDay) {
  // The mode lasts for the whole test body. Both runs expect the same Gregorian dates, so the
  // calendar shown must not shift the renewal.
  test::CalendarModeScope calendar(GetParam());
  const LeaseRecord lease = openLease();
  ASSERT_EQ(lease.contract.contractId, std::optional<std::string>("contract-1"));
  QCoro::connect(confirmRenewContract(lease.agreement, paymentsOf(lease.agreement), page, lease.contract, services), page,
                 [] {});
  ASSERT_TRUE(confirmTopDialog());
  ASSERT_TRUE(app.waitFor([] { return onTop<RenewalStartSheet>() != nullptr; }));
  auto* sheet = onTop<RenewalStartSheet>();
  // The sheet opens with the day after the old end already chosen, and the test confirms it
  // untouched.
  EXPECT_TRUE(sheet->choice().dayAfterSelected);
  const DateTime dayAfter = sheet->choice().dayAfter;
  EXPECT_EQ(dayAfter.toLocal().toIso8601().substr(0, 10), "2027-01-02");
  sheet->confirm();
  ASSERT_TRUE(app.waitFor([&] { return contract("contract-1")->contractEndedOn.has_value(); }));
  const LeaseRecord successor = openLease(std::string("contract-1"));
  EXPECT_EQ(successor.contract.contractStartDate.toLocal().toIso8601().substr(0, 10), "2027-01-02");
  // The successor takes over the length, the tenant and the rent; only its dates move.
  EXPECT_EQ(contractDurationMonths(successor.contract), 12);
  EXPECT_EQ(successor.contract.tenantId, std::optional<std::string>("tenant-1"));
  EXPECT_EQ(successor.agreement.rentPrice, std::optional<double>(2000));
}

// False runs the test in the Gregorian calendar, true in the Ethiopian one.
INSTANTIATE_TEST_SUITE_P(BothCalendars, CompletionRenewal, ::testing::Values(false, true));

/*
 * Drives the lease and ledger blocs with events and checks the states they emit. A recorder writes
 * lease states and published data kinds into one list, so a test can compare their relative order.
 * Each send helper adds an event, waits for its states and drains what is left before the test
 * asserts. The ledger tests count states instead, because the number emitted tells a fetch from a
 * mere recalculation. One plain test covers the action messages and the search for a unit's active
 * lease.
 */
#include "features/lease/presentation/LeaseActionMessages.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "tests/features/lease/LeaseFixture.h"

namespace tenvora::test {
namespace {

// What reached the listeners, in order: published data kinds and states.
class Recorder {
 public:
  // Both callbacks capture this, so the recorder must stay at one address while subscribed; the
  // fixture holds it by unique_ptr.
  Recorder(LeaseBloc& bloc) {
    states_ = bloc.listen([this](const LeaseState& s) {
      states.push_back(s);
      order.push_back(std::visit([](const auto& v) { return typeNameOf(v); }, s));
    });
    data_ = DataChangeNotifier::instance().stream(
        [this](const DataType& t) { order.push_back("publish " + std::string(enumName(t))); });
  }
  template <class S>
  const S* last() const {
    // Null means that no state has arrived or that the latest is of another kind. The pointer
    // leads into the vector, so it must not be used after the next state is recorded.
    return states.empty() ? nullptr : std::get_if<S>(&states.back());
  }
  std::vector<LeaseState> states;
  std::vector<std::string> order;

 private:
  Subscription states_, data_;
};

class LeaseBlocTest : public LeaseFixture {
 public:
  void SetUp() override {
    LeaseFixture::SetUp();
    bloc = std::make_shared<LeaseBloc>(session, LeaseUseCases::over(repo), clock);
    recorder = std::make_unique<Recorder>(*bloc);
  }
  void TearDown() override {
    // The recorder goes first, so its subscriptions end before the bloc they listen to is
    // released.
    recorder.reset();
    bloc.reset();
  }
  // Adds the event and delivers events until one more result than loading state arrived.
  void send(LeaseEvent event) {
    // Counting before add keeps a state emitted during add from being missed. The loading state
    // alone reaches the count, so the second condition goes on waiting for the result.
    const auto before = recorder->states.size();
    bloc->add(std::move(event));
    ASSERT_TRUE(waitUntil([&] {
      if (recorder->states.size() < before + 1) return false;
      return !std::holds_alternative<LeaseLoading>(recorder->states.back());
    }));
    drainEvents();
  }
  // Sets neither a contract id nor an end date, so the contract counts as new and still running.
  ContractModel openContract(const std::string& unit, const std::string& tenantId) {
    ContractModel c;
    c.propertyId = unit;
    c.tenantId = tenantId;
    c.contractStartDate = DateTime::utc(2026, 3, 1);
    return c;
  }

  std::shared_ptr<LeaseBloc> bloc;
  std::unique_ptr<Recorder> recorder;
};

TEST_F(LeaseBlocTest, AWriteShowsLoadingWithItsItemThenPublishesBeforeItsSuccess) {
  keep(payment("p1", "a1", "room-1"));
  send(DeletePaymentEvent{"p1", std::nullopt});
  // Guards the indexing below, and shows that one write gives exactly two states.
  ASSERT_EQ(recorder->states.size(), 2u);
  const auto& loading = std::get<LeaseLoading>(recorder->states[0]);
  EXPECT_EQ(loading.action, LeaseAction::deletePayment);
  EXPECT_EQ(loading.itemId, "p1");
  EXPECT_EQ(recorder->order, (std::vector<std::string>{"LeaseLoading", "publish lease", "LeaseSuccess"}));
  EXPECT_EQ(recorder->last<LeaseSuccess>()->operation, OperationType::delete_);
}

TEST_F(LeaseBlocTest, TerminatePublishesLeaseThenTenantAndCarriesTheEndedContract) {
  keep(contract("c1", "room-1", "t1"));
  // The payment handed in must not come back: the success is expected to carry an empty one.
  PaymentModel anyPayment;
  anyPayment.paymentId = "ignored";
  send(TerminateLeaseEvent{ContractModel::fromStoredRecord(contract("c1", "room-1", "t1"), clock->now()),
                           AgreementModel::fromStoredRecord(agreement("a1", "c1", "room-1")), anyPayment});
  EXPECT_EQ(recorder->order,
            (std::vector<std::string>{"LeaseLoading", "publish lease", "publish tenant", "LeaseSuccess"}));
  const auto* success = recorder->last<LeaseSuccess>();
  ASSERT_TRUE(success);
  // The end date comes from the injected clock, so it can be compared exactly.
  EXPECT_EQ(success->contract->contractEndedOn, clock->now());
  EXPECT_EQ(success->payment, PaymentModel{});
}

TEST_F(LeaseBlocTest, ReadsPublishOnlyWhenTheyFetchAndTheBulkLoadingKeepsTheList) {
  keep(contract("c1", "room-1", "t1"));
  keep(agreement("a1", "c1", "room-1"));
  // The second argument asks for a fetch. With false nothing is published; with true, at the end
  // of this test, "publish lease" comes just before the loaded state.
  send(GetLeasesEvent{std::nullopt, false});
  EXPECT_EQ(recorder->order, (std::vector<std::string>{"LeaseLoading", "LeasesLoaded"}));
  ASSERT_EQ(bloc->currentLeases().size(), 1u);
  send(BulkRecordPaymentsEvent{{}, "c1"});
  // States 0 and 1 belong to the read above, so index 2 is the loading state of the bulk write. It
  // still carries the one lease, so the list need not vanish while the write runs.
  const auto& loading = std::get<LeaseLoading>(recorder->states[2]);
  EXPECT_EQ(loading.leases.size(), 1u);
  EXPECT_EQ(loading.itemId, "c1");
  EXPECT_EQ(recorder->last<LeaseSuccess>()->operation, OperationType::create);
  send(GetLeasesEvent{std::nullopt, true});
  EXPECT_EQ(recorder->order.back(), "LeasesLoaded");
  EXPECT_EQ(recorder->order[recorder->order.size() - 2], "publish lease");
}

TEST_F(LeaseBlocTest, ReassignReportsUnassignOnlyForAnOldTenantAlone) {
  struct Case {
    std::optional<std::string> oldId, newId;
    LeaseAction action;
  };
  // Only an old tenant without a new one counts as unassigning; having neither is still reported
  // as an assignment.
  const std::vector<Case> cases{{"t1", std::nullopt, LeaseAction::unassignTenant},
                                {std::nullopt, std::nullopt, LeaseAction::assignTenant},
                                {std::nullopt, "t2", LeaseAction::assignTenant},
                                {"t1", "t2", LeaseAction::assignTenant}};
  for (const auto& c : cases) {
    send(ReassignTenantEvent{"room-1", c.oldId, c.newId});
    ASSERT_TRUE(recorder->last<LeaseSuccess>());
    EXPECT_EQ(recorder->last<LeaseSuccess>()->action, c.action);
  }
}

TEST_F(LeaseBlocTest, RefusalsEndInTheirErrors) {
  keep(tenant("busy"));
  // The open contract is on room-2 while the new one is for room-1, so the refusal depends on the
  // tenant and not on the unit.
  keep(contract("c-open", "room-2", "busy"));
  send(CreateLeaseEvent{openContract("room-1", "busy"), AgreementModel{}, PaymentModel{}, std::nullopt});
  const auto* error = recorder->last<LeaseError>();
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->message.starts_with("Cannot create lease: Active tenant exists")) << error->message;
  EXPECT_EQ(error->action, LeaseAction::createLease);
  // Still only c-open: the refused contract was not stored.
  EXPECT_EQ(local<Contract>().size(), 1u);

  send(UpdateTenantEvent{TenantModel{}, std::nullopt, std::nullopt, std::nullopt, false, false});
  EXPECT_EQ(recorder->last<LeaseError>()->message, "Tenant ID is required for updating.");
  EXPECT_EQ(recorder->last<LeaseError>()->action, LeaseAction::updateTenant);

  session->setUser(std::nullopt);
  send(CreateTenantEvent{"room-1", TenantModel{}, std::nullopt, std::nullopt});
  EXPECT_EQ(*recorder->last<LeaseError>(), (LeaseError{"User not authenticated", LeaseAction::createTenant}));
}

TEST_F(LeaseBlocTest, ARenewalSentBackToBackEndsWithOneOpenContractAndTheTenantOnTheUnit) {
  keep(property("room-1"));
  keep(tenant("t1", "room-1"));
  keep(contract("c-old", "room-1", "t1"));
  keep(agreement("a-old", "c-old", "room-1"));
  const auto old = ContractModel::fromStoredRecord(contract("c-old", "room-1", "t1"), clock->now());
  // Both events are added without waiting in between. Creation must see c-old already ended, or
  // the check for an active tenant would refuse it.
  bloc->add(TerminateLeaseEvent{old, AgreementModel::fromStoredRecord(agreement("a-old", "c-old", "room-1")), {}});
  bloc->add(CreateLeaseEvent{openContract("room-1", "t1"), AgreementModel{}, PaymentModel{}, std::nullopt});
  // Two events give a loading state and a result each, hence four; the second condition keeps a
  // trailing loading state from ending the wait.
  ASSERT_TRUE(waitUntil([&] { return recorder->states.size() >= 4 && !recorder->last<LeaseLoading>(); }));
  drainEvents();
  ASSERT_TRUE(recorder->last<LeaseSuccess>()) << recorder->order.back();
  EXPECT_EQ(recorder->last<LeaseSuccess>()->action, LeaseAction::createLease);
  int open = 0;
  // Adds one for each contract without an end date.
  for (const auto& c : local<Contract>()) open += !c.contractEndedOn;
  EXPECT_EQ(open, 1);
  EXPECT_EQ(local<Tenant>().front().propertyId, "room-1");
}

TEST(LeaseActions, MessagesAndTheActiveLeaseOfAUnit) {
  EXPECT_FALSE(leaseActionMessage(LeaseAction::getAvailableTenants));
  EXPECT_FALSE(leaseActionMessage(LeaseAction::addTenant));
  EXPECT_EQ(leaseActionMessage(LeaseAction::bulkRecord)->text, "Payments recorded successfully");
  EXPECT_EQ(leaseActionMessage(LeaseAction::none)->text, "No action performed");

  auto record = [](const std::string& id, bool ended) {
    LeaseRecord r;
    r.contract.contractId = id;
    r.contract.propertyId = "room-1";
    if (ended) r.contract.contractEndedOn = DateTime::utc(2026, 1, 1);
    return r;
  };
  PropertyModel unit;
  unit.propertyId = "room-1";
  const auto found = [&](LeaseState state) {
    auto r = findActiveLeaseForProperty(state, unit);
    // "none" stands for no lease found, while an empty string would mean a lease without an id, so
    // the two can't be confused.
    return r ? r->contract.contractId.value_or("") : std::string("none");
  };
  EXPECT_EQ(found(LeasesLoaded{{record("ended", true), record("open", false)}}), "open");
  // With no open lease the last in the list wins. Both have the same end date, so only their
  // position can decide.
  EXPECT_EQ(found(LeasesLoaded{{record("first", true), record("last", true)}}), "last");
  // A loading state is not searched, even though it carries an open lease for the unit.
  EXPECT_EQ(found(LeaseLoading{LeaseAction::getLease, std::nullopt, {record("open", false)}}), "none");
  EXPECT_EQ(found(LeasesLoaded{}), "none");
}

class LedgerBlocTest : public LeaseFixture {
 public:
  void SetUp() override {
    LeaseFixture::SetUp();
    keep(contract("c1", "room-1", "t1"));
    keep(agreement("a1", "c1", "room-1"));
    keep(tenant("t1", "room-1"));
    ledger = std::make_shared<LedgerBloc>(repo, session);
    sub = ledger->listen([this](const LedgerState& s) { states.push_back(s); });
  }
  void TearDown() override {
    sub.reset();
    ledger.reset();
  }
  // The caller says how many new states to expect: two for a fetch (loading and result), one for a
  // reset. With zero the wait ends at once, and draining gives an unwanted state the chance to
  // show up.
  void send(LedgerEvent e, std::size_t more) {
    const auto want = states.size() + more;
    ledger->add(std::move(e));
    ASSERT_TRUE(waitUntil([&] { return states.size() >= want; }));
    drainEvents();
  }
  std::size_t unitLeases() const {
    const auto* loaded = std::get_if<LedgerLoaded>(&ledger->state());
    return loaded ? unitLeasesOf(loaded->occupancy).size() : 0;
  }
  std::shared_ptr<LedgerBloc> ledger;
  std::vector<LedgerState> states;
  Subscription sub;
};

TEST_F(LedgerBlocTest, PropertiesFillTheOccupancyWithoutANewFetchAndSurviveAReset) {
  send(FetchLedgerEvent{}, 2);
  ASSERT_TRUE(std::holds_alternative<LedgerLoaded>(ledger->state()));
  EXPECT_EQ(std::get<LedgerLoaded>(ledger->state()).contracts().size(), 1u);
  // The contract is loaded, but no property is known yet, so there is no unit to attach it to.
  EXPECT_EQ(unitLeases(), 0u);
  // A single new state shows that the occupancy was worked out again from loaded data; a fetch
  // would have added a loading state too.
  send(UpdateLedgerProperties{{PropertyModel::fromStoredRecord(property("room-1"))}}, 1);
  EXPECT_EQ(unitLeases(), 1u);

  // Resetting drops the loaded data but not the properties, so the next fetch needs no new
  // property update.
  send(ResetLedgerEvent{}, 1);
  EXPECT_TRUE(std::holds_alternative<LedgerInitial>(ledger->state()));
  send(FetchLedgerEvent{}, 2);
  EXPECT_EQ(unitLeases(), 1u);  // the fetch after a write still finds the running lease

  // Properties belong to the user who was signed in, and must be gone after a switch without any
  // event being sent.
  session->setUser(userModel("someone-else", UserRole::landlord));
  EXPECT_TRUE(ledger->properties().empty());
}

TEST_F(LedgerBlocTest, PropertiesWhileNotLoadedEmitNothingAndAFailureIsAnError) {
  send(UpdateLedgerProperties{{PropertyModel::fromStoredRecord(property("room-1"))}}, 0);
  EXPECT_TRUE(states.empty());
  session->setUser(std::nullopt);
  send(FetchLedgerEvent{std::string("room-1")}, 2);
  EXPECT_EQ(std::get<LedgerLoading>(states[0]).propertyId, "room-1");
  EXPECT_EQ(std::get<LedgerError>(states[1]).message, "User not authenticated.");
  // The ledger is now in its error state, and an update must not replace that error with another
  // state.
  send(UpdateLedgerProperties{{}}, 0);
  EXPECT_EQ(states.size(), 2u);
}

}  // namespace
}  // namespace tenvora::test

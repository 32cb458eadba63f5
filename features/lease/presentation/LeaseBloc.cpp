/*
 * Runs lease events through the use cases and emits their states. onEvent makes writes queue for
 * the lock and turns exceptions into error states, handle picks the use case, and succeed and fail
 * are the common exits. Both exits also keep account of the held lease list: payments with known
 * agreements only add to paidSince_, while other data changes mark the list stale. getLeases
 * decides from these marks whether to refresh the held list or read everything. Reads run outside
 * the lock, so getLeases has to allow for changes that arrive while it waits.
 */
#include "features/lease/presentation/LeaseBloc.h"

#include "core/foundation/Overloaded.h"

namespace tenvora {
namespace {

// Decides whether an event skips the write lock and whether its outcome counts as a change to the
// held list. An event missing here is treated as a write, which costs a wait and perhaps a full
// read but keeps the order of writes.
bool isRead(const LeaseEvent& event) {
  return std::holds_alternative<GetLeasesEvent>(event) || std::holds_alternative<GetAvailableTenantsEvent>(event) ||
         std::holds_alternative<ResetLeaseEvent>(event);
}

std::optional<std::string> itemIdOf(const LeaseEvent& event) {
  // The return types are spelled out because std::visit needs the same type from each alternative.
  // The generic lambda takes the events without an item id; for the others the exact non-template
  // overload wins.
  return std::visit(Overloaded{[](const DeleteContractEvent& e) -> std::optional<std::string> { return e.contractId; },
                               [](const DeletePaymentEvent& e) -> std::optional<std::string> { return e.paymentId; },
                               [](const UpdatePaymentTermsEvent& e) -> std::optional<std::string> { return e.paymentId; },
                               [](const UpdatePaymentDateEvent& e) -> std::optional<std::string> { return e.paymentId; },
                               [](const RecordPaymentEvent& e) -> std::optional<std::string> { return e.itemId; },
                               [](const BulkRecordPaymentsEvent& e) -> std::optional<std::string> { return e.itemId; },
                               [](const auto&) -> std::optional<std::string> { return std::nullopt; }},
                    event);
}

// Drops empty ids as well as absent ones: an empty string in a set would make the change look as
// if it named a record, and could send it down the payments-only path.
void addId(std::set<std::string>& ids, const std::optional<std::string>& id) {
  if (id && !id->empty()) ids.insert(*id);
}

// The records a successful lease or payment write touched, for listeners that redo only those. A tenant write
// names none: its listeners read everything again.
ChangedIds changedIdsOf(const LeaseEvent& event, const LeaseState& state) {
  ChangedIds ids;
  auto lease = [&](const ContractModel& c, const AgreementModel& a) {
    addId(ids.contracts, c.contractId);
    addId(ids.agreements, a.agreementId);
    addId(ids.tenants, c.tenantId);
  };
  // A recorded payment names its contract, agreement and tenant but no payment id. onDataChange
  // relies on this: agreements without payment ids are what it can refresh one by one.
  std::visit(Overloaded{[&](const RecordPaymentEvent& e) { lease(e.contract, e.agreement); },
                        [&](const BulkRecordPaymentsEvent& e) {
                          for (const auto& p : e.payments) addId(ids.agreements, p.agreementId);
                        },
                        [&](const DeletePaymentEvent& e) { addId(ids.payments, e.paymentId); },
                        [&](const UpdatePaymentTermsEvent& e) { addId(ids.payments, e.paymentId); },
                        [&](const UpdatePaymentDateEvent& e) { addId(ids.payments, e.paymentId); },
                        [&](const DeleteContractEvent& e) { addId(ids.contracts, e.contractId); },
                        [&](const TerminateLeaseEvent& e) { lease(e.contract, e.agreement); },
                        [&](const UpdateLeaseEvent& e) {
                          lease(e.contract, e.agreement);
                          addId(ids.payments, e.payment.paymentId);
                        },
                        [&](const CreateLeaseEvent&) {
                          // The ids come from the success state, which holds the records the use
                          // case returned, and not from the event, which holds what was sent in.
                          if (const auto* done = std::get_if<LeaseSuccess>(&state); done && done->contract && done->agreement)
                            lease(*done->contract, *done->agreement);
                        },
                        [](const auto&) {}},
             event);
  return ids;
}

// UpdateLeaseEvent is left out although it carries a payment: it also writes the contract and
// agreement, so refreshing the latest payments would not be enough.
bool writesPaymentsOnly(const LeaseEvent& event) {
  return std::holds_alternative<RecordPaymentEvent>(event) || std::holds_alternative<BulkRecordPaymentsEvent>(event) ||
         std::holds_alternative<DeletePaymentEvent>(event) || std::holds_alternative<UpdatePaymentTermsEvent>(event) ||
         std::holds_alternative<UpdatePaymentDateEvent>(event);
}
}  // namespace

LeaseAction leaseActionOf(const LeaseEvent& event) {
  return std::visit(
      Overloaded{[](const CreateLeaseEvent&) { return LeaseAction::createLease; },
                 [](const UpdateLeaseEvent&) { return LeaseAction::updateLease; },
                 [](const DeleteContractEvent&) { return LeaseAction::deleteContract; },
                 [](const TerminateLeaseEvent&) { return LeaseAction::terminateLease; },
                 [](const GetLeasesEvent&) { return LeaseAction::getLease; },
                 [](const ResetLeaseEvent&) { return LeaseAction::none; },
                 [](const RecordPaymentEvent&) { return LeaseAction::recordPayment; },
                 [](const BulkRecordPaymentsEvent&) { return LeaseAction::bulkRecord; },
                 [](const DeletePaymentEvent&) { return LeaseAction::deletePayment; },
                 [](const CreateTenantEvent&) { return LeaseAction::createTenant; },
                 [](const ReassignTenantEvent& e) {
                   // An empty id counts as absent. Old "t1" with new "" is an unassignment; old
                   // "t1" with new "t2" is an assignment, and so is every case without an old
                   // tenant.
                   const bool unassign = e.oldTenantId && !e.oldTenantId->empty() && (!e.newTenantId || e.newTenantId->empty());
                   return unassign ? LeaseAction::unassignTenant : LeaseAction::assignTenant;
                 },
                 [](const UpdateTenantEvent&) { return LeaseAction::updateTenant; },
                 [](const RemoveTenantEvent&) { return LeaseAction::removeTenant; },
                 [](const UpdatePaymentTermsEvent&) { return LeaseAction::updatePayment; },
                 [](const UpdatePaymentDateEvent&) { return LeaseAction::updatePayment; },
                 [](const GetAvailableTenantsEvent&) { return LeaseAction::getAvailableTenants; }},
      event);
}

LeaseBloc::LeaseBloc(std::shared_ptr<UserSession> session, LeaseUseCases useCases, std::shared_ptr<Clock> clock,
                     DataChangeNotifier& notifier)
    : Bloc(LeaseInitial{}),
      session_(std::move(session)),
      useCases_(std::move(useCases)),
      clock_(clock ? std::move(clock) : systemClock()),
      notifier_(notifier) {
  // The callback uses this object. changes_ is the last member declared, so it is destroyed before
  // the fields the callback writes to.
  changes_ = notifier_.changes([this](const DataChange& change) { onDataChange(change); });
}

void LeaseBloc::onDataChange(const DataChange& change) {
  // Log entries are no part of the lease list, so they leave it usable.
  if (change.type == DataType::log) return;
  // A payment deleted or changed names only itself: which agreement's latest it was is not known here.
  if (change.paymentsOnly && !change.ids.agreements.empty() && change.ids.payments.empty()) {
    // A set, so an agreement paid twice before the next read is refreshed once.
    paidSince_.insert(change.ids.agreements.begin(), change.ids.agreements.end());
    return;
  }
  // Only a full local read in getLeases clears this mark; payments noted later do not lift it.
  heldStale_ = true;
}

// Returns a copy, so the result stays valid after the next state is emitted. A loading state has
// leases to give only while payments are recorded in bulk.
std::vector<LeaseRecord> LeaseBloc::currentLeases() const {
  if (const auto* loaded = std::get_if<LeasesLoaded>(&state())) return loaded->leases;
  if (const auto* loading = std::get_if<LeaseLoading>(&state())) return loading->leases;
  return {};
}

// The event is taken by value so that it lives in the coroutine's frame; the references passed on
// to handle and the functions below it stay valid across every suspension.
QCoro::Task<> LeaseBloc::onEvent(LeaseEvent event) {
  // Stays empty for a read. For a write it is held until the coroutine ends, error handling
  // included, so the next write starts after this one has emitted its result.
  AsyncLock::Guard turn;
  if (!isRead(event)) turn = co_await writes_.acquire();
  try {
    co_await handle(event);
  } catch (const std::exception& e) {
    fail(event, e.what(), leaseActionOf(event));
  }
}

QCoro::Task<> LeaseBloc::getLeases(const LeaseEvent& event, const GetLeasesEvent& e) {
  // The list is kept per user, so that one user's leases are not shown to the next. No signed-in
  // user is a value of its own here and matches only itself.
  const auto user = session_ && session_->user() ? std::optional<std::string>(session_->user()->userId) : std::nullopt;
  // Only after payments of this holder's own: with nothing known to have changed, the list is read whole.
  if (!e.sync && held_ && !heldStale_ && !paidSince_.empty() && heldFor_ == user) {
    // What is paid from now on is taken in by the next read, whether this one saw it or not.
    auto paid = std::exchange(paidSince_, {});
    auto r = co_await (*useCases_.getLeases)(*held_, std::move(paid));
    // Checked again because the state may have moved on during the wait: another change may have
    // marked the list stale, or another read may have taken it over for a different user. The
    // result is then dropped and the full read below follows. That read also makes up for the ids
    // already taken out of paidSince_, as it does when the refresh fails.
    if (r && !heldStale_ && heldFor_ == user) {
      held_ = r.value();
      succeed(event, {}, LeasesLoaded{std::move(r).value()});
      co_return;
    }
  }
  // The marks are reset before the read starts. Reset afterwards, they would wipe out a change
  // that arrived during the wait, and the held list would lack it unnoticed.
  if (!e.sync) {
    heldStale_ = false;
    paidSince_.clear();
    heldFor_ = user;
  }
  auto r = co_await (*useCases_.getLeases)(e.sync);
  if (!r) {
    // The marks were cleared above, but held_ is still the old list or empty; without this the
    // next read could build on it.
    if (!e.sync) heldStale_ = true;
    fail(event, r.failure().message, LeaseAction::getLease);
    co_return;
  }
  // A list from the backend is read locally once more before it is held.
  if (e.sync) heldStale_ = true;
  else held_ = r.value();
  // Only a sync publishes. A local read that did so would reach this object's own subscription and
  // mark the list it has just stored as stale.
  succeed(event, e.sync ? std::vector<DataType>{DataType::lease} : std::vector<DataType>{}, LeasesLoaded{std::move(r).value()});
}

// Nothing is published on failure, so listeners to the notifier do not hear of a write that may
// have been done in part.
void LeaseBloc::fail(const LeaseEvent& event, std::string message, LeaseAction action) {
  if (!isRead(event)) heldStale_ = true;  // a write that failed part-way may have left something
  emitFor(event, LeaseError{std::move(message), action});
}

void LeaseBloc::succeed(const LeaseEvent& event, std::vector<DataType> published, LeaseState state) {
  // Has to come before the state is moved into emitFor, since a created lease's ids are read from
  // it.
  const ChangedIds ids = changedIdsOf(event, state);
  // Without ids the change is not called payments-only. Bulk payments that name no agreement are
  // thus announced as a general change, and the next local read takes the whole list.
  const bool paymentsOnly = !ids.empty() && writesPaymentsOnly(event);
  // The held list follows this holder's own writes at once, a notification or not.
  if (!isRead(event)) onDataChange(DataChange{DataType::lease, ids, paymentsOnly});
  for (DataType type : published) notifier_.notify(DataChange{type, ids, paymentsOnly});
  emitFor(event, std::move(state));
}

QCoro::Task<> LeaseBloc::handle(const LeaseEvent& event) {
  // A reset has no loading state and calls no use case; it goes straight back to the initial
  // state.
  if (std::holds_alternative<ResetLeaseEvent>(event)) {
    emitFor(event, LeaseInitial{});
    co_return;
  }
  const LeaseAction action = leaseActionOf(event);
  LeaseLoading loading{action, itemIdOf(event), {}};
  // Taken before the loading state is emitted, because that state replaces the one the leases are
  // read from.
  if (std::holds_alternative<BulkRecordPaymentsEvent>(event)) loading.leases = currentLeases();
  emitFor(event, std::move(loading));

  // Shared ending for the use cases whose result holds no record to pass on. It captures locals by
  // reference and is called only inside this coroutine.
  auto done = [&](const VoidResult& r, std::vector<DataType> published, LeaseSuccess success) {
    if (!r) fail(event, r.failure().message, action);
    else succeed(event, std::move(published), std::move(success));
  };
  const auto lease = std::vector<DataType>{DataType::lease};
  const auto tenant = std::vector<DataType>{DataType::tenant};

  if (const auto* e = std::get_if<CreateLeaseEvent>(&event)) {
    co_await createLease(event, *e);
  } else if (const auto* e = std::get_if<CreateTenantEvent>(&event)) {
    co_await createTenant(event, *e);
  } else if (const auto* e = std::get_if<UpdateLeaseEvent>(&event)) {
    auto r = co_await (*useCases_.editLease)(e->contract, e->agreement, e->payment, e->newContractDocument,
                                             e->removeDocument);
    // The success state repeats the models sent with the event; nothing is taken from r but its
    // success or failure.
    if (!r) fail(event, r.failure().message, action);
    else succeed(event, lease, LeaseSuccess{OperationType::update, action, e->contract, e->agreement, e->payment, {}});
  } else if (const auto* e = std::get_if<DeleteContractEvent>(&event)) {
    // Results and outcomes are named locals: g++ 12 destroys braced temporaries of a co_await expression twice.
    auto r = co_await (*useCases_.deleteLease)(e->contractId);
    const LeaseSuccess outcome{OperationType::delete_, action};
    done(r, lease, outcome);
  } else if (const auto* e = std::get_if<TerminateLeaseEvent>(&event)) {
    const PaymentModel noFee;
    auto r = co_await (*useCases_.terminateContract)(e->contract, e->agreement, noFee);
    // The success state shows the contract as ended without another read. The time is this clock's
    // after the use case has returned, not one read back from it.
    ContractModel ended = e->contract;
    ended.contractEndedOn = clock_->now();
    done(r, {DataType::lease, DataType::tenant},
         LeaseSuccess{OperationType::update, action, ended, e->agreement, PaymentModel{}, {}});
  } else if (const auto* e = std::get_if<GetLeasesEvent>(&event)) {
    co_await getLeases(event, *e);
  } else if (const auto* e = std::get_if<RecordPaymentEvent>(&event)) {
    auto r = co_await (*useCases_.recordPayment)(e->contract, e->agreement, e->payment);
    const LeaseSuccess outcome{OperationType::update, action};
    done(r, lease, outcome);
  } else if (const auto* e = std::get_if<BulkRecordPaymentsEvent>(&event)) {
    auto r = co_await (*useCases_.recordPastPayments)(e->payments);
    const LeaseSuccess outcome{OperationType::create, action};
    done(r, lease, outcome);
  } else if (const auto* e = std::get_if<DeletePaymentEvent>(&event)) {
    auto r = co_await (*useCases_.deletePayment)(e->paymentId);
    const LeaseSuccess outcome{OperationType::delete_, action};
    done(r, lease, outcome);
  } else if (const auto* e = std::get_if<ReassignTenantEvent>(&event)) {
    // Tenant writes give no ids in changedIdsOf, so a success marks the held list stale and the
    // next local read is a full one.
    auto r = co_await (*useCases_.reassignTenant)(e->propertyId, e->oldTenantId, e->newTenantId);
    const LeaseSuccess outcome{OperationType::update, action};
    done(r, tenant, outcome);
  } else if (const auto* e = std::get_if<UpdateTenantEvent>(&event)) {
    auto r = co_await (*useCases_.updateTenant)(e->tenant, e->newPicture, e->newIdDocument, e->removePicture,
                                                e->removeId);
    if (!r) fail(event, r.failure().message, action);
    else succeed(event, tenant, LeaseSuccess{OperationType::update, action, {}, {}, {}, std::move(r).value()});
  } else if (const auto* e = std::get_if<RemoveTenantEvent>(&event)) {
    auto r = co_await (*useCases_.removeTenant)(e->tenantId);
    const LeaseSuccess outcome{OperationType::delete_, action};
    done(r, tenant, outcome);
  } else if (const auto* e = std::get_if<UpdatePaymentTermsEvent>(&event)) {
    // The cycle goes before the amount, while the event declares them the other way round. Both
    // are plain numbers, so a swap may compile unnoticed.
    auto r = co_await (*useCases_.updatePaymentTerms)(e->paymentId, e->cycle, e->amount);
    const LeaseSuccess outcome{OperationType::update, action};
    done(r, lease, outcome);
  } else if (const auto* e = std::get_if<UpdatePaymentDateEvent>(&event)) {
    auto r = co_await (*useCases_.updatePaymentDate)(e->paymentId, e->newPaidDate);
    const LeaseSuccess outcome{OperationType::update, action};
    done(r, lease, outcome);
  } else if (std::holds_alternative<GetAvailableTenantsEvent>(event)) {
    // A read of tenants only: it publishes nothing and leaves the held lease list as it is.
    auto r = co_await (*useCases_.getAvailableTenants)();
    if (!r) fail(event, r.failure().message, action);
    else succeed(event, {}, AvailableTenantsLoaded{std::move(r).value()});
  }
}

QCoro::Task<> LeaseBloc::createLease(const LeaseEvent& event, const CreateLeaseEvent& e) {
  const LeaseAction action = LeaseAction::createLease;
  if (!session_ || !session_->user()) co_return fail(event, "User not authenticated", action);
  // A copy, because the session's user may change while the calls below are awaited.
  const UserModel user = *session_->user();
  // The check and the creation run under one hold of the write lock, so no other write of this
  // object comes between them.
  auto free = co_await (*useCases_.validateLeaseAssignment)(e.contract.propertyId, e.contract.tenantId);
  if (!free) co_return fail(event, free.failure().message, action);
  // A check that could not be made failed above with its own message; here it was made and its
  // answer is no.
  if (!free.value())
    co_return fail(event,
                   "Cannot create lease: Active tenant exists on related properties or tenant already assigned "
                   "elsewhere.",
                   action);
  auto created = co_await (*useCases_.createLease)(e.contract, e.agreement, user, e.contractDocument);
  if (!created) co_return fail(event, created.failure().message, action);
  succeed(event, {DataType::lease},
          LeaseSuccess{OperationType::create, action, created.value().contract, created.value().agreement, {}, {}});
}

QCoro::Task<> LeaseBloc::createTenant(const LeaseEvent& event, const CreateTenantEvent& e) {
  const LeaseAction action = LeaseAction::createTenant;
  if (!session_ || !session_->user()) co_return fail(event, "User not authenticated", action);
  const UserModel user = *session_->user();
  TenantModel tenant = e.tenant;
  // The event's property id replaces whatever the tenant model carried. The event is const, so the
  // change is made on a copy.
  tenant.propertyId = e.propertyId;
  auto created = co_await (*useCases_.createTenant)(tenant, user, e.picture, e.idDocument);
  if (!created) co_return fail(event, created.failure().message, action);
  succeed(event, {DataType::tenant}, LeaseSuccess{OperationType::create, action, {}, {}, {}, created.value()});
}

}  // namespace tenvora

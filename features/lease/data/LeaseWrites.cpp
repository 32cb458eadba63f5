// Contract, agreement and payment writes of the lease repository.
#include "core/foundation/Uuid.h"
#include "features/lease/data/LeaseGuard.h"
#include "features/lease/data/LeaseRepositoryImpl.h"
#include "features/property/domain/VisibleProperties.h"

namespace tenvora {
using namespace lease_detail;

// Sets up the repository and carries out its contract, agreement and payment writes. Each public
// operation wraps a private coroutine in guarded(), which turns exceptions into a Failure, so the
// inner code can throw and can unwrap() store results freely. Input is checked first, then any
// document is put on disk, and then the rows that name it are written through data_. Rows written
// together carry one shared timestamp. A missing id source, clock or compressor is replaced by a
// default, while the other dependencies are taken as given.
LeaseRepositoryImpl::LeaseRepositoryImpl(LeaseRepositoryDeps deps)
    : remote_(std::move(deps.remote)),
      session_(std::move(deps.session)),
      properties_(std::move(deps.properties)),
      data_(std::move(deps.data)),
      newId_(deps.newId ? std::move(deps.newId) : std::function<std::string()>(newUuid)),
      clock_(deps.clock ? std::move(deps.clock) : systemClock()),
      compressor_(deps.compressor ? std::move(deps.compressor) : std::make_shared<ImageCompressor>()) {}

LeaseRepositoryImpl::Actor LeaseRepositoryImpl::requireUser() const {
  // The session object itself may be absent, so it is tested before its user is asked for.
  if (!session_ || !session_->user()) throw LeaseError("User not authenticated.");
  const UserModel& user = *session_->user();
  const auto owner = user.ownerId();
  // An invited user always carries the inviting landlord; without one there is nobody to own the records.
  if (!owner || owner->empty()) throw LeaseError("User has no owner id.");
  // The Actor holds copies, so an operation keeps the same user and owner across its awaits even
  // if the session changes meanwhile.
  return {user, *owner};
}

WhoseRows LeaseRepositoryImpl::whoseRows(const Actor& actor) const {
  // A failure to build the rule is thrown as a StorageError and is meant to be caught by the guard
  // around the calling operation.
  return unwrap(WhoseRows::of(data_, rowReaderOf(actor.user, actor.ownerId)));
}

QCoro::Task<Result<CreatedLease>> LeaseRepositoryImpl::createLease(ContractModel contract, AgreementModel agreement,
                                                                   FileBytes document) {
  // No fixed text is given, so the caller sees the error's own words, for example "Exception: User
  // not authenticated."
  co_return co_await guarded(doCreateLease(std::move(contract), std::move(agreement), std::move(document)));
}

QCoro::Task<CreatedLease> LeaseRepositoryImpl::doCreateLease(ContractModel contract, AgreementModel agreement,
                                                             FileBytes document) {
  const Actor actor = requireUser();
  // Checked before the document is stored or a row is written, so a refused lease leaves nothing
  // behind.
  if (!isSet(contract.propertyId)) throw LeaseError("Failed to create lease: Contract must have a valid propertyId.");
  // Both ids are needed early: the contract's names the folder of the document and is also the
  // link stored in the agreement.
  const std::string contractId = newId_();
  const std::string agreementId = newId_();
  // A document that cannot be stored throws here, before either row exists. The timestamp is taken
  // afterwards, so time spent on compressing does not make it old.
  const auto path = co_await storeContractDocument(std::move(document), contractId);
  const DateTime stamp = now();

  contract.contractId = contractId;
  contract.userId = actor.ownerId;
  contract.createdBy = actor.user.userId;
  // Without a document the contract keeps the URL it came with.
  if (path) contract.governmentContractUrl = path->toStdString();
  contract.updatedAt = stamp;
  agreement.agreementId = agreementId;
  agreement.contractId = contractId;
  agreement.userId = actor.ownerId;
  // Taken from the contract, whatever the agreement came with, so both rows name the same unit.
  agreement.propertyId = contract.propertyId;
  agreement.createdBy = actor.user.userId;
  agreement.updatedAt = stamp;

  // The contract goes first because the agreement refers to it.
  unwrap(co_await data_->upsert(contract.toStored(stamp)));
  unwrap(co_await data_->upsert(agreement.toStored(stamp)));

  // The contract's tenant occupies the unit from now on, unless the tenant already has one.
  if (isSet(contract.tenantId)) {
    auto tenants = unwrap(data_->get<Tenant>({Condition::eq("tenantId", *contract.tenantId)}));
    // An unknown tenant id is passed over without an error; the lease itself is already written.
    if (!tenants.empty() && !isSet(tenants.front().propertyId)) {
      Tenant tenant = tenants.front();
      tenant.propertyId = contract.propertyId;
      tenant.updatedAt = stamp;
      unwrap(co_await data_->upsert(tenant));
    }
  }
  co_return CreatedLease{agreement, contract};
}

QCoro::Task<Result<EditedLease>> LeaseRepositoryImpl::editLease(ContractModel contract, AgreementModel agreement,
                                                                PaymentModel payment, FileBytes document,
                                                                bool removeDocument) {
  // With a fixed text, guardFailure uses it for both the log line and the returned Failure, so the
  // text of the inner error shows up in neither.
  co_return co_await guarded(doEditLease(std::move(contract), std::move(agreement), std::move(payment),
                                         std::move(document), removeDocument),
                             "Failed to edit lease");
}

QCoro::Task<EditedLease> LeaseRepositoryImpl::doEditLease(ContractModel contract, AgreementModel agreement,
                                                          PaymentModel payment, FileBytes document,
                                                          bool removeDocument) {
  if (!contract.contractId) throw LeaseError("Contract ID is required for editing");
  // A value starting with "http" is a remote address with no local file behind it. For a local
  // path, deleteLocalFiles still removes it only if it is the contract's own copy.
  if (removeDocument && contract.governmentContractUrl && !contract.governmentContractUrl->starts_with("http"))
    deleteLocalFiles(FileField::contractDocument, *contract.contractId, {contract.governmentContractUrl});
  const auto path = co_await storeContractDocument(std::move(document), *contract.contractId);
  const DateTime stamp = now();
  // Removal is tested first and so decides the outcome. With neither the flag nor new bytes, the
  // URL stays as it was.
  if (removeDocument) contract.governmentContractUrl.reset();
  else if (path) contract.governmentContractUrl = path->toStdString();
  contract.updatedAt = stamp;

  unwrap(co_await data_->upsert(contract.toStored(stamp)));
  unwrap(co_await data_->upsert(agreement.toStored(stamp)));
  // A payment without an id stands for "no payment to change" and is not written.
  if (payment.paymentId) unwrap(co_await data_->upsert(payment.toStored(stamp)));
  appLog("Lease edited locally and queued for sync: " + *contract.contractId, LogLevel::info);
  co_return EditedLease{agreement, contract, payment};
}

QCoro::Task<VoidResult> LeaseRepositoryImpl::terminateContract(AgreementModel agreement, ContractModel contract,
                                                               PaymentModel payment) {
  co_return co_await guarded(doTerminate(std::move(agreement), std::move(contract), std::move(payment)),
                             "Failed to terminate contract");
}

QCoro::Task<> LeaseRepositoryImpl::doTerminate(AgreementModel agreement, ContractModel contract,
                                               PaymentModel payment) {
  // One stamp serves as the contract's end and as the write time of the rows, so the two agree
  // exactly.
  const DateTime stamp = now();
  contract.contractEndedOn = stamp;
  unwrap(co_await data_->upsert(contract.toStored(stamp)));
  unwrap(co_await data_->upsert(agreement.toStored(stamp)));
  if (payment.paymentId) unwrap(co_await data_->upsert(payment.toStored(stamp)));
  appLog("Contract " + contract.contractId.value_or("") + " marked as terminated and queued for sync.",
         LogLevel::info);
  // The lease rows are already written at this point. A contract without a tenant, or with one not
  // in the local store, is still terminated; there is just no unit to release.
  if (!isSet(contract.tenantId)) co_return;
  auto tenants = unwrap(data_->get<Tenant>({Condition::eq("tenantId", *contract.tenantId)}));
  if (tenants.empty()) co_return;
  co_await releaseTenant(tenants.front());
  appLog("Tenant " + *contract.tenantId + " released from property and queued for sync.", LogLevel::info);
}

QCoro::Task<> LeaseRepositoryImpl::releaseTenant(Tenant tenant) {
  // One write: the cleared unit is in the local row and in the queued upsert together.
  tenant.propertyId.reset();
  // Takes its own time, slightly later than the stamp doTerminate used for the lease rows.
  tenant.updatedAt = now();
  unwrap(co_await data_->upsert(tenant));
}

QCoro::Task<VoidResult> LeaseRepositoryImpl::deleteLease(std::string contractId) {
  co_return co_await guarded(doDeleteLease(std::move(contractId)), "Failed to delete lease");
}

QCoro::Task<> LeaseRepositoryImpl::doDeleteLease(std::string contractId) {
  // An id with no local row gives an empty list: nothing is deleted and the operation still
  // succeeds.
  const auto contracts = unwrap(data_->get<Contract>({Condition::eq("contractId", contractId)}));
  for (const auto& contract : contracts) {
    if (contract.governmentContractUrl && contract.contractId)
      deleteLocalFiles(FileField::contractDocument, *contract.contractId, {contract.governmentContractUrl});
    // Children are looked up and deleted before their parent, since each level is found through
    // the id of the one above. A contract with 2 agreements of 3 payments each takes 6 payment
    // deletes, 2 agreement deletes and 1 contract delete, in nested order.
    const auto agreements = unwrap(data_->get<Agreement>({Condition::eq("contractId", *contract.contractId)}));
    for (const auto& agreement : agreements) {
      // Without an id there is nothing to find payments by, so only the agreement itself is
      // deleted.
      if (agreement.agreementId) {
        const auto payments = unwrap(data_->get<Payment>({Condition::eq("agreementId", *agreement.agreementId)}));
        for (const auto& payment : payments) unwrap(co_await data_->deleteRecord(payment));
      }
      unwrap(co_await data_->deleteRecord(agreement));
    }
    unwrap(co_await data_->deleteRecord(contract));
  }
  appLog("Lease deleted locally and queued for sync: " + contractId, LogLevel::info);
}

QCoro::Task<VoidResult> LeaseRepositoryImpl::recordPayment(ContractModel contract, AgreementModel agreement,
                                                           PaymentModel payment) {
  co_return co_await guarded(doRecordPayment(std::move(contract), std::move(agreement), std::move(payment)));
}

QCoro::Task<> LeaseRepositoryImpl::doRecordPayment(ContractModel contract, AgreementModel agreement,
                                                   PaymentModel payment) {
  const Actor actor = requireUser();
  if (!agreement.agreementId) throw LeaseError("Agreement ID is required.");
  if (!contract.propertyId) throw LeaseError("Contract must have a propertyId.");
  // The payment's own terms count only when both are given; otherwise both are the agreement's.
  if (!payment.paidAmount || !payment.paidForCycle) {
    // A payment that gives 500 but no cycle, under an agreement of 450 for 1, is recorded as 450
    // for 1. Mixing one given value with one from the agreement would misstate the rate.
    payment.paidAmount = agreement.rentPrice;
    payment.paidForCycle = agreement.paymentCycle;
  }
  const DateTime stamp = now();
  // The id is always new, replacing any the payment came with, so calling twice with the same
  // payment records two.
  payment.paymentId = newId_();
  payment.agreementId = agreement.agreementId;
  // userId is the owner of the records and createdBy the signed-in user; the two can differ when
  // an invited user records the payment.
  payment.userId = actor.ownerId;
  payment.propertyId = contract.propertyId;
  payment.createdBy = actor.user.userId;
  unwrap(co_await data_->upsert(payment.toStored(stamp)));
}

QCoro::Task<VoidResult> LeaseRepositoryImpl::recordPastPayments(std::vector<PaymentModel> payments) {
  co_return co_await guarded(doRecordPastPayments(std::move(payments)), "Failed to record past payments.");
}

QCoro::Task<> LeaseRepositoryImpl::doRecordPastPayments(std::vector<PaymentModel> payments) {
  const Actor actor = requireUser();
  // The whole list is checked before anything is written: a bad entry leaves no part of the list behind.
  for (const auto& p : payments) {
    if (!p.agreementId) throw LeaseError("Agreement ID is required for all payments.");
    if (!p.propertyId) throw LeaseError("Property ID is required for all payments.");
  }
  // Shared by the whole list, so all payments of one call carry the same write time.
  const DateTime stamp = now();
  // One transaction for the whole list: a failed write leaves none of it.
  std::vector<BatchOp> ops;
  for (const auto& p : payments) {
    // The values are positional, so their order must follow PaymentModel's. Each entry gets a new
    // id and the current owner and user; from the input come the agreement, property, date, amount
    // and cycle.
    PaymentModel written{newId_(),      p.agreementId, p.actualPayedDate, p.paidAmount,     p.paidForCycle,
                         actor.ownerId, p.propertyId,  stamp,             actor.user.userId};
    ops.push_back(BatchOp{written.toStored(stamp)});
  }
  // An empty list passes the checks above, skips the batch and ends in success with a count of 0.
  if (!ops.empty()) unwrap(co_await data_->applyBatch(std::move(ops), true));
  appLog("Bulk recorded " + std::to_string(payments.size()) + " payments locally and correctly queued for sync.",
         LogLevel::info);
}

QCoro::Task<VoidResult> LeaseRepositoryImpl::deletePayment(std::string paymentId) {
  co_return co_await guarded(doDeletePayment(std::move(paymentId)), "Failed to delete payment");
}

QCoro::Task<> LeaseRepositoryImpl::doDeletePayment(std::string paymentId) {
  const auto payments = unwrap(data_->get<Payment>({Condition::eq("paymentId", paymentId)}));
  // A payment that is already gone is not an error here, so deleting twice succeeds, whereas
  // doUpdatePayment throws for a missing one.
  if (!payments.empty()) unwrap(co_await data_->deleteRecord(payments.front()));
  appLog("Payment deleted locally and queued for sync: " + paymentId, LogLevel::info);
}

QCoro::Task<VoidResult> LeaseRepositoryImpl::updatePaymentDate(std::string paymentId, DateTime date) {
  // Names just the date, leaving the amount and the cycle out of the change.
  co_return co_await guarded(
      doUpdatePayment(paymentId, PaymentModel::Changes{.actualPayedDate = date},
                      "Payment date updated locally and queued for sync for ID: "),
      "Failed to update payment date");
}

QCoro::Task<VoidResult> LeaseRepositoryImpl::updatePaymentTerms(std::string paymentId, double amount,
                                                                std::int64_t months) {
  // Amount and months travel in one change, so a single write carries both and the stored pair
  // stays consistent.
  co_return co_await guarded(
      doUpdatePayment(paymentId, PaymentModel::Changes{.paidAmount = amount, .paidForCycle = months},
                      "Payment terms updated locally and queued for sync for ID: "),
      "Failed to update payment terms");
}

QCoro::Task<> LeaseRepositoryImpl::doUpdatePayment(std::string paymentId, PaymentModel::Changes changes,
                                                   std::string logText) {
  // Shared by the date and the terms updates, which differ in the changes and the log text. The
  // stored row is read anew, so the change is laid over its current values and not over a copy the
  // caller may have held for some time.
  const auto payments = unwrap(data_->get<Payment>({Condition::eq("paymentId", paymentId)}));
  // Stops an update from creating a payment, which an upsert of an unknown id would do. Both
  // callers pass a fixed text to the guard, so this message is replaced by theirs.
  if (payments.empty()) throw LeaseError("Payment with ID " + paymentId + " not found.");
  const PaymentModel updated = PaymentModel::fromStoredRecord(payments.front()).copyWith(changes);
  // Converting back with the current time marks the row as changed now, whichever field was
  // updated.
  unwrap(co_await data_->upsert(updated.toStored(now())));
  appLog(logText + paymentId, LogLevel::info);
}

}  // namespace tenvora

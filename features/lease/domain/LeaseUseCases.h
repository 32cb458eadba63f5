/*
 * Wraps the calls of a lease repository in callable objects, so that a caller invokes one object
 * per operation and gets the repository's task back. No call operator here awaits that task or
 * looks into it: results and errors pass through untouched, and the classes hold no state beyond
 * the shared pointer. The macro writes the constructor and that pointer into each class and ends
 * in public:, which keeps the operators after it reachable. LeaseUseCases::over builds one object
 * of each kind over the same repository. The pointer is dereferenced without a check, so it must
 * not be null.
 */
#pragma once
#include <memory>

#include "features/lease/domain/LeaseRepository.h"

namespace tenvora {

// One small callable per repository operation; the repository's guard gives the failure texts.
#define TENVORA_LEASE_USE_CASE_BASE(Name)                                                         \
 public:                                                                                          \
  explicit Name(std::shared_ptr<LeaseRepository> repository) : repository_(std::move(repository)) {} \
                                                                                                  \
 private:                                                                                         \
  std::shared_ptr<LeaseRepository> repository_;                                                   \
                                                                                                  \
 public:

class CreateLeaseUseCase {
  TENVORA_LEASE_USE_CASE_BASE(CreateLeaseUseCase)
  // The acting user is the caller's check that somebody is signed in; the repository reads the session.
  QCoro::Task<Result<CreatedLease>> operator()(ContractModel contract, AgreementModel agreement, UserModel,
                                               FileBytes document = {}) {
    // Three of the four arguments go on; the user has no parameter name and ends here. Asking for
    // it still means a caller needs a UserModel in hand before it can create a lease.
    return repository_->createLease(std::move(contract), std::move(agreement), std::move(document));
  }
};

class EditLeaseUseCase {
  TENVORA_LEASE_USE_CASE_BASE(EditLeaseUseCase)
  QCoro::Task<Result<EditedLease>> operator()(ContractModel contract, AgreementModel agreement, PaymentModel payment,
                                              FileBytes document = {}, bool removeDocument = false) {
    // The document and the removal flag are passed on side by side. Nothing here settles a call
    // that gives a new document together with removeDocument set to true, so the repository
    // receives both.
    return repository_->editLease(std::move(contract), std::move(agreement), std::move(payment), std::move(document),
                                  removeDocument);
  }
};

class DeleteLeaseUseCase {
  TENVORA_LEASE_USE_CASE_BASE(DeleteLeaseUseCase)
  QCoro::Task<VoidResult> operator()(std::string contractId) { return repository_->deleteLease(std::move(contractId)); }
};

class TerminateContractUseCase {
  TENVORA_LEASE_USE_CASE_BASE(TerminateContractUseCase)
  QCoro::Task<VoidResult> operator()(ContractModel contract, AgreementModel agreement, PaymentModel payment) {
    // The agreement goes before the contract here, the reverse of this operator's own order and of
    // the editLease and recordPayment calls.
    return repository_->terminateContract(std::move(agreement), std::move(contract), std::move(payment));
  }
};

class GetLeasesUseCase {
  TENVORA_LEASE_USE_CASE_BASE(GetLeasesUseCase)
  QCoro::Task<Result<std::vector<LeaseRecord>>> operator()(bool sync = false) { return repository_->getLeases(sync); }
  // A call without arguments picks the overload above with sync false, since this one has no
  // defaults. The held records are taken by value, so a caller that is done with its list can move
  // it in and spare a copy.
  QCoro::Task<Result<std::vector<LeaseRecord>>> operator()(std::vector<LeaseRecord> held,
                                                           std::set<std::string> paidAgreements) {
    return repository_->withLatestPayments(std::move(held), std::move(paidAgreements));
  }
};

class RecordPaymentUseCase {
  TENVORA_LEASE_USE_CASE_BASE(RecordPaymentUseCase)
  QCoro::Task<VoidResult> operator()(ContractModel contract, AgreementModel agreement, PaymentModel payment) {
    return repository_->recordPayment(std::move(contract), std::move(agreement), std::move(payment));
  }
};

// The whole list goes over in one call, so the caller gets a single result for the batch and not
// one per payment.
class RecordPastPaymentsUseCase {
  TENVORA_LEASE_USE_CASE_BASE(RecordPastPaymentsUseCase)
  QCoro::Task<VoidResult> operator()(std::vector<PaymentModel> payments) {
    return repository_->recordPastPayments(std::move(payments));
  }
};

class DeletePaymentUseCase {
  TENVORA_LEASE_USE_CASE_BASE(DeletePaymentUseCase)
  QCoro::Task<VoidResult> operator()(std::string paymentId) { return repository_->deletePayment(std::move(paymentId)); }
};

class UpdatePaymentTermsUseCase {
  TENVORA_LEASE_USE_CASE_BASE(UpdatePaymentTermsUseCase)
  QCoro::Task<VoidResult> operator()(std::string paymentId, std::int64_t cycle, double amount) {
    // Cycle and amount change places: a call with cycle 3 and amount 1200.5 goes on as (id,
    // 1200.5, 3). Integers and doubles convert into each other implicitly, so the compiler would
    // not be expected to stop a mix-up of the two.
    return repository_->updatePaymentTerms(std::move(paymentId), amount, cycle);
  }
};

class UpdatePaymentDateUseCase {
  TENVORA_LEASE_USE_CASE_BASE(UpdatePaymentDateUseCase)
  QCoro::Task<VoidResult> operator()(std::string paymentId, DateTime date) {
    return repository_->updatePaymentDate(std::move(paymentId), date);
  }
};

class UpdateTenantUseCase {
  TENVORA_LEASE_USE_CASE_BASE(UpdateTenantUseCase)
  QCoro::Task<Result<TenantModel>> operator()(TenantModel tenant, FileBytes picture = {}, FileBytes idDocument = {},
                                              bool removePicture = false, bool removeId = false) {
    // Both pairs are swapped on the way: the id document goes before the picture, and removeId
    // before removePicture. The members of each pair share one type, so a wrong order would still
    // compile and would store or remove the other file.
    return repository_->updateTenant(std::move(tenant), std::move(idDocument), std::move(picture), removeId,
                                     removePicture);
  }
};

class RemoveTenantUseCase {
  TENVORA_LEASE_USE_CASE_BASE(RemoveTenantUseCase)
  QCoro::Task<VoidResult> operator()(std::string tenantId) { return repository_->removeTenant(std::move(tenantId)); }
};

class CreateTenantUseCase {
  TENVORA_LEASE_USE_CASE_BASE(CreateTenantUseCase)
  QCoro::Task<Result<TenantModel>> operator()(TenantModel tenant, UserModel actingUser, FileBytes picture = {},
                                              FileBytes idDocument = {}) {
    // Unlike CreateLeaseUseCase, this one does hand the acting user on, as the first argument.
    // Picture and id document swap places and are both FileBytes, so the compiler cannot tell them
    // apart.
    return repository_->createTenant(std::move(actingUser), std::move(idDocument), std::move(picture),
                                     std::move(tenant));
  }
};

class ReassignTenantUseCase {
  TENVORA_LEASE_USE_CASE_BASE(ReassignTenantUseCase)
  QCoro::Task<VoidResult> operator()(std::string propertyId, std::optional<std::string> oldTenantId,
                                     std::optional<std::string> newTenantId) {
    // The new tenant goes before the old one. Replacing t1 by t2 on property p comes in as (p, t1,
    // t2) and goes on as (p, t2, t1); both ids have the same type, so only the order tells them
    // apart.
    return repository_->reassignTenant(std::move(propertyId), std::move(newTenantId), std::move(oldTenantId));
  }
};

class GetAvailableTenantsUseCase {
  TENVORA_LEASE_USE_CASE_BASE(GetAvailableTenantsUseCase)
  QCoro::Task<Result<std::vector<TenantModel>>> operator()() { return repository_->getAvailableTenants(); }
};

// The answer is a bool inside a Result: a check that failed to run and a check that answered false
// are different outcomes, so a caller has to test the Result before reading the bool.
class ValidateLeaseAssignmentUseCase {
  TENVORA_LEASE_USE_CASE_BASE(ValidateLeaseAssignmentUseCase)
  QCoro::Task<Result<bool>> operator()(std::optional<std::string> propertyId, std::optional<std::string> tenantId) {
    return repository_->validateLeaseAssignment(std::move(propertyId), std::move(tenantId));
  }
};

#undef TENVORA_LEASE_USE_CASE_BASE

// The sixteen use cases of a LeaseBloc, each over the one repository.
struct LeaseUseCases {
  // The order of these members matters, because over() fills them by position. An object made
  // without over() starts with null pointers, which must be set before a call goes through them.
  std::shared_ptr<CreateLeaseUseCase> createLease;
  std::shared_ptr<EditLeaseUseCase> editLease;
  std::shared_ptr<DeleteLeaseUseCase> deleteLease;
  std::shared_ptr<TerminateContractUseCase> terminateContract;
  std::shared_ptr<GetLeasesUseCase> getLeases;
  std::shared_ptr<RecordPaymentUseCase> recordPayment;
  std::shared_ptr<RecordPastPaymentsUseCase> recordPastPayments;
  std::shared_ptr<DeletePaymentUseCase> deletePayment;
  std::shared_ptr<UpdatePaymentTermsUseCase> updatePaymentTerms;
  std::shared_ptr<UpdatePaymentDateUseCase> updatePaymentDate;
  std::shared_ptr<UpdateTenantUseCase> updateTenant;
  std::shared_ptr<RemoveTenantUseCase> removeTenant;
  std::shared_ptr<CreateTenantUseCase> createTenant;
  std::shared_ptr<ReassignTenantUseCase> reassignTenant;
  std::shared_ptr<GetAvailableTenantsUseCase> getAvailableTenants;
  std::shared_ptr<ValidateLeaseAssignmentUseCase> validateLeaseAssignment;

  static LeaseUseCases over(const std::shared_ptr<LeaseRepository>& r) {
    // Aggregate initialization pairs each pointer with the member at the same position, so a new
    // use case needs its entry at the matching place in both lists. The classes are unrelated, so
    // a mismatched pair does not compile. Each object keeps its own shared reference to the
    // repository, which therefore lives as long as the last of them.
    return {std::make_shared<CreateLeaseUseCase>(r),        std::make_shared<EditLeaseUseCase>(r),
            std::make_shared<DeleteLeaseUseCase>(r),        std::make_shared<TerminateContractUseCase>(r),
            std::make_shared<GetLeasesUseCase>(r),          std::make_shared<RecordPaymentUseCase>(r),
            std::make_shared<RecordPastPaymentsUseCase>(r), std::make_shared<DeletePaymentUseCase>(r),
            std::make_shared<UpdatePaymentTermsUseCase>(r), std::make_shared<UpdatePaymentDateUseCase>(r),
            std::make_shared<UpdateTenantUseCase>(r),       std::make_shared<RemoveTenantUseCase>(r),
            std::make_shared<CreateTenantUseCase>(r),       std::make_shared<ReassignTenantUseCase>(r),
            std::make_shared<GetAvailableTenantsUseCase>(r), std::make_shared<ValidateLeaseAssignmentUseCase>(r)};
  }
};

}  // namespace tenvora

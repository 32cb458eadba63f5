#pragma once
#include <QCoroTask>

#include <map>
#include <set>
#include <optional>
#include <string>
#include <vector>

#include "core/data/repository/StoreStamp.h"
#include "core/foundation/Result.h"
#include "features/auth/domain/UserModel.h"
#include "features/lease/domain/LeaseModels.h"
#include "features/lease/domain/LedgerPatch.h"

namespace tenvora {

using FileBytes = std::optional<std::string>;

struct CreatedLease {
  AgreementModel agreement;
  ContractModel contract;
};
struct EditedLease {
  AgreementModel agreement;
  ContractModel contract;
  PaymentModel payment;
};

// Every tenant, contract, agreement and payment operation of the lease feature. Writes are local first and
// queue their backend requests; failures are values (the guard's fixed text where the operation has one).
class LeaseRepository {
 public:
  virtual ~LeaseRepository() = default;

  virtual QCoro::Task<Result<CreatedLease>> createLease(ContractModel contract, AgreementModel agreement,
                                                        FileBytes document) = 0;
  virtual QCoro::Task<Result<EditedLease>> editLease(ContractModel contract, AgreementModel agreement,
                                                     PaymentModel payment, FileBytes document,
                                                     bool removeDocument) = 0;
  virtual QCoro::Task<VoidResult> terminateContract(AgreementModel agreement, ContractModel contract,
                                                    PaymentModel payment) = 0;
  virtual QCoro::Task<VoidResult> deleteLease(std::string contractId) = 0;
  virtual QCoro::Task<VoidResult> recordPayment(ContractModel contract, AgreementModel agreement,
                                                PaymentModel payment) = 0;
  virtual QCoro::Task<VoidResult> recordPastPayments(std::vector<PaymentModel> payments) = 0;
  virtual QCoro::Task<VoidResult> deletePayment(std::string paymentId) = 0;
  virtual QCoro::Task<VoidResult> updatePaymentDate(std::string paymentId, DateTime date) = 0;
  virtual QCoro::Task<VoidResult> updatePaymentTerms(std::string paymentId, double amount, std::int64_t months) = 0;

  virtual QCoro::Task<Result<TenantModel>> createTenant(UserModel actingUser, FileBytes idDocument,
                                                        FileBytes picture, TenantModel tenant) = 0;
  virtual QCoro::Task<Result<TenantModel>> updateTenant(TenantModel tenant, FileBytes idDocument, FileBytes picture,
                                                        bool removeId, bool removePicture) = 0;
  virtual QCoro::Task<VoidResult> removeTenant(std::string tenantId) = 0;
  virtual QCoro::Task<VoidResult> reassignTenant(std::string propertyId, std::optional<std::string> newTenantId,
                                                 std::optional<std::string> oldTenantId) = 0;

  // Open leases from the local store; with sync, refreshed from the backend first.
  virtual QCoro::Task<Result<std::vector<LeaseRecord>>> getLeases(bool sync) = 0;
  // `held`, a list the local read made, with the latest payment of these agreements read again, as the local
  // read would give it now; a repository that cannot fails, and the caller reads the whole list.
  virtual QCoro::Task<Result<std::vector<LeaseRecord>>> withLatestPayments(std::vector<LeaseRecord> held,
                                                                           std::set<std::string> agreementIds) {
    (void)held;
    (void)agreementIds;
    co_return Failure::cache("The leases are only read whole here.");
  }
  virtual QCoro::Task<Result<LedgerData>> getLedgerData(std::optional<std::string> propertyId) = 0;
  // The local store's stamp now: a ledger read under an equal stamp reads the same rows. None when it cannot
  // tell, and every fetch reads again.
  virtual std::optional<StoreStamp> ledgerStamp() { return std::nullopt; }
  // The rows of `keys` of the whole portfolio's ledger, ordered as getLedgerData orders them; a repository that
  // cannot read in part fails, and the caller reads the whole ledger.
  virtual QCoro::Task<Result<LedgerData>> getLedgerRows(LedgerKeys keys) {
    (void)keys;
    co_return Failure::cache("The ledger is only read whole here.");
  }
  virtual QCoro::Task<Result<std::vector<TenantModel>>> getAvailableTenants() = 0;
  virtual QCoro::Task<Result<bool>> validateLeaseAssignment(std::optional<std::string> propertyId,
                                                            std::optional<std::string> tenantId) = 0;
};

}  // namespace tenvora

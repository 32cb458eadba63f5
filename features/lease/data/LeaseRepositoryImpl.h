#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/data/access/WhoseRows.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/repository/RefreshWindow.h"
#include "core/data/sync/FileRefs.h"
#include "core/foundation/Clock.h"
#include "features/auth/domain/UserSession.h"
#include "features/lease/data/ImageCompression.h"
#include "features/lease/data/LeaseRemoteDataSource.h"
#include "features/lease/domain/LeaseRepository.h"
#include "features/lease/domain/PropertyAccessSource.h"

namespace tenvora {

// The lease files live in the records' own folders under Pictures/ (see FileRefs): "Tenant Files/<tenant id>",
// "contracts/<contract id>" for picked documents and "Contract Files/<contract id>" for downloaded ones.
inline constexpr const char* kTenantBucket = "tenant-files";
inline constexpr const char* kContractBucket = "contract-files";

// A local file a record names, to be deleted when it is one of the record's own copies.
struct LocalFileOf {
  FileField field;
  std::string recordId;
  std::optional<std::string> path;
};

// A written file, or why it could not be written.
struct StoredFile {
  std::optional<QString> path;
  std::string error;
};

struct LeaseRepositoryDeps {
  std::shared_ptr<LeaseRemoteDataSource> remote;
  std::shared_ptr<UserSession> session;
  std::shared_ptr<PropertyAccessSource> properties;
  std::shared_ptr<DataRepository> data;
  std::function<std::string()> newId;  // version-4 UUIDs when none
  std::shared_ptr<Clock> clock;        // the system clock when none
  std::shared_ptr<ImageCompressor> compressor;  // worker threads when none
};

// The one LeaseRepository. Every operation runs in one guard that logs "Error in LeaseRepositoryImpl: " and
// turns errors into a ServerFailure (the operation's fixed text, else the error's text).
class LeaseRepositoryImpl final : public LeaseRepository {
 public:
  explicit LeaseRepositoryImpl(LeaseRepositoryDeps deps);

  QCoro::Task<Result<CreatedLease>> createLease(ContractModel contract, AgreementModel agreement,
                                                FileBytes document) override;
  QCoro::Task<Result<EditedLease>> editLease(ContractModel contract, AgreementModel agreement, PaymentModel payment,
                                             FileBytes document, bool removeDocument) override;
  QCoro::Task<VoidResult> terminateContract(AgreementModel agreement, ContractModel contract,
                                            PaymentModel payment) override;
  QCoro::Task<VoidResult> deleteLease(std::string contractId) override;
  QCoro::Task<VoidResult> recordPayment(ContractModel contract, AgreementModel agreement,
                                        PaymentModel payment) override;
  QCoro::Task<VoidResult> recordPastPayments(std::vector<PaymentModel> payments) override;
  QCoro::Task<VoidResult> deletePayment(std::string paymentId) override;
  QCoro::Task<VoidResult> updatePaymentDate(std::string paymentId, DateTime date) override;
  QCoro::Task<VoidResult> updatePaymentTerms(std::string paymentId, double amount, std::int64_t months) override;

  QCoro::Task<Result<TenantModel>> createTenant(UserModel actingUser, FileBytes idDocument, FileBytes picture,
                                                TenantModel tenant) override;
  QCoro::Task<Result<TenantModel>> updateTenant(TenantModel tenant, FileBytes idDocument, FileBytes picture,
                                                bool removeId, bool removePicture) override;
  QCoro::Task<VoidResult> removeTenant(std::string tenantId) override;
  QCoro::Task<VoidResult> reassignTenant(std::string propertyId, std::optional<std::string> newTenantId,
                                         std::optional<std::string> oldTenantId) override;

  QCoro::Task<Result<std::vector<LeaseRecord>>> getLeases(bool sync) override;
  QCoro::Task<Result<std::vector<LeaseRecord>>> withLatestPayments(std::vector<LeaseRecord> held,
                                                                   std::set<std::string> agreementIds) override;
  QCoro::Task<Result<LedgerData>> getLedgerData(std::optional<std::string> propertyId) override;
  std::optional<StoreStamp> ledgerStamp() override;
  QCoro::Task<Result<LedgerData>> getLedgerRows(LedgerKeys keys) override;
  QCoro::Task<Result<std::vector<TenantModel>>> getAvailableTenants() override;
  QCoro::Task<Result<bool>> validateLeaseAssignment(std::optional<std::string> propertyId,
                                                    std::optional<std::string> tenantId) override;

  // ----- parts, public for the tests -----
  // The local path of stored bytes ("Failed to store ..." errors are raised).
  QCoro::Task<std::optional<QString>> storeContractDocument(FileBytes bytes, std::string contractId);
  QCoro::Task<QString> storeTenantFile(std::string bytes, std::string fileType, std::string tenantId);

 private:
  struct Actor {
    UserModel user;
    std::string ownerId;
  };
  Actor requireUser() const;
  // What the actor may read of the store now; a store failure is raised.
  WhoseRows whoseRows(const Actor& actor) const;
  DateTime now() const { return clock_->now(); }

  QCoro::Task<CreatedLease> doCreateLease(ContractModel contract, AgreementModel agreement, FileBytes document);
  QCoro::Task<EditedLease> doEditLease(ContractModel contract, AgreementModel agreement, PaymentModel payment,
                                       FileBytes document, bool removeDocument);
  QCoro::Task<> doTerminate(AgreementModel agreement, ContractModel contract, PaymentModel payment);
  QCoro::Task<> doDeleteLease(std::string contractId);
  QCoro::Task<> doRecordPayment(ContractModel contract, AgreementModel agreement, PaymentModel payment);
  QCoro::Task<> doRecordPastPayments(std::vector<PaymentModel> payments);
  QCoro::Task<> doDeletePayment(std::string paymentId);
  QCoro::Task<> doUpdatePayment(std::string paymentId, PaymentModel::Changes changes, std::string logText);
  QCoro::Task<TenantModel> doCreateTenant(UserModel actingUser, FileBytes idDocument, FileBytes picture,
                                          TenantModel tenant);
  QCoro::Task<TenantModel> doUpdateTenant(TenantModel tenant, FileBytes idDocument, FileBytes picture, bool removeId,
                                          bool removePicture);
  QCoro::Task<> doRemoveTenant(std::string tenantId);
  QCoro::Task<> doReassignTenant(std::string propertyId, std::optional<std::string> newTenantId,
                                 std::optional<std::string> oldTenantId);
  QCoro::Task<std::vector<LeaseRecord>> doGetLeases(bool sync);
  QCoro::Task<LedgerData> doGetLedgerData(std::optional<std::string> propertyId);
  QCoro::Task<LedgerData> doGetLedgerRows(LedgerKeys keys);
  QCoro::Task<std::vector<TenantModel>> doGetAvailableTenants();
  QCoro::Task<bool> doValidate(std::optional<std::string> propertyId, std::optional<std::string> tenantId);

  // Tenant files: "pictureUrl" and "idUrl", each present only when its bytes were given.
  QCoro::Task<std::map<std::string, QString>> storeTenantFiles(FileBytes idDocument, FileBytes picture,
                                                                std::string tenantId);
  QCoro::Task<StoredFile> storeFile(QString folder, QString baseName, std::string bytes);
  // Deletes the record's own local copies among the paths (see FileRefs); never fails.
  void deleteLocalFiles(FileField field, const std::string& recordId,
                        const std::vector<std::optional<std::string>>& paths);
  // Writes the tenant with its unit cleared, queuing its upsert: the release of the unit.
  QCoro::Task<> releaseTenant(Tenant tenant);

  // ----- fetch -----
  QCoro::Task<std::vector<LeaseRecord>> fetchLocalLeases();
  // The open leases with their latest payments: reads only the repository, so it may run on the store's worker.
  std::vector<LeaseRecord> readLocalLeases(const WhoseRows& rule, const DateTime& stamp);
  QCoro::Task<std::vector<LeaseRecord>> doWithLatestPayments(std::vector<LeaseRecord> held,
                                                             std::set<std::string> agreementIds);
  QCoro::Task<std::vector<LeaseRecord>> robustFetch(std::string ownerId);
  void cancelStaleDeletes(const LedgerData& remote);
  // The local copy of the record's own storage object, the URL when it cannot be kept, none for a reference that
  // names no object of the record in our storage.
  QCoro::Task<std::optional<std::string>> downloadFile(std::optional<std::string> url, std::string recordId,
                                                       FileField field);
  void collectStaleFiles(const std::vector<QString>& kept, const std::string& recordId, FileField field);
  // Inside the refresh's settle(): removes what the backend no longer has, sparing the records the window saw
  // touched; returns the files to delete after the commit.
  std::vector<LocalFileOf> cascadingPurge(const LedgerData& remote, const std::string& ownerId,
                                          const RefreshWindow& window, int& removed);
  // Inside the refresh's settle(): the owner's lease rows but for those the window saw touched.
  void purgeAllLocalLeaseData(const std::string& ownerId, const RefreshWindow& window);

  std::shared_ptr<LeaseRemoteDataSource> remote_;
  std::shared_ptr<UserSession> session_;
  std::shared_ptr<PropertyAccessSource> properties_;
  std::shared_ptr<DataRepository> data_;
  std::function<std::string()> newId_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<ImageCompressor> compressor_;
};

}  // namespace tenvora

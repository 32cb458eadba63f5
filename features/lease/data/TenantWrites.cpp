// Tenant writes of the lease repository.
#include "features/lease/data/LeaseGuard.h"
#include "features/lease/data/LeaseRepositoryImpl.h"

namespace tenvora {
using namespace lease_detail;

QCoro::Task<Result<TenantModel>> LeaseRepositoryImpl::createTenant(UserModel actingUser, FileBytes idDocument,
                                                                   FileBytes picture, TenantModel tenant) {
  co_return co_await guarded(
      doCreateTenant(std::move(actingUser), std::move(idDocument), std::move(picture), std::move(tenant)));
}

QCoro::Task<TenantModel> LeaseRepositoryImpl::doCreateTenant(UserModel actingUser, FileBytes idDocument,
                                                             FileBytes picture, TenantModel tenant) {
  const Actor actor = requireUser();
  // An id the caller already set is kept, and newId_ is called only when there is none. It has to
  // be settled before the files are stored, because they are stored for this id.
  const std::string tenantId = isSet(tenant.tenantId) ? *tenant.tenantId : newId_();
  // The signed-in user counts first, then the acting user passed in, then the owner. With an empty
  // session id and an acting user "u7", createdBy becomes "u7".
  std::string creator = actor.user.userId;
  if (creator.empty()) creator = actingUser.userId;
  if (creator.empty()) creator = actor.ownerId;
  tenant.tenantId = tenantId;
  // The row belongs to the owner even when another user creates it, so whatever the caller left in
  // userId is overwritten.
  tenant.userId = actor.ownerId;
  tenant.createdBy = creator;
  // Stored before the row is written so that the row can carry their references. Only keys found
  // in the result replace a reference; without a new picture the caller's value stays.
  const auto files = co_await storeTenantFiles(std::move(idDocument), std::move(picture), tenantId);
  if (auto p = files.find("pictureUrl"); p != files.end()) tenant.tenantPictureUrl = p->second.toStdString();
  if (auto i = files.find("idUrl"); i != files.end()) tenant.tenantIdUrl = i->second.toStdString();
  const DateTime stamp = now();
  tenant.updatedAt = stamp;
  unwrap(co_await data_->upsert(tenant.toStored(stamp)));
  co_return tenant;
}

QCoro::Task<Result<TenantModel>> LeaseRepositoryImpl::updateTenant(TenantModel tenant, FileBytes idDocument,
                                                                   FileBytes picture, bool removeId,
                                                                   bool removePicture) {
  // Tested up front because doUpdateTenant dereferences the id without looking again.
  if (!isSet(tenant.tenantId)) co_return Failure::sessionSetup("Tenant ID is required for updating.");
  co_return co_await guarded(
      doUpdateTenant(std::move(tenant), std::move(idDocument), std::move(picture), removeId, removePicture),
      "Failed to update tenant");
}

QCoro::Task<TenantModel> LeaseRepositoryImpl::doUpdateTenant(TenantModel tenant, FileBytes idDocument,
                                                             FileBytes picture, bool removeId, bool removePicture) {
  // A reference is local when it is present and does not begin with "http": "ids/7.png" has its
  // file deleted, while a web address is merely cleared from the row further down.
  auto isLocal = [](const std::optional<std::string>& ref) { return ref && !ref->starts_with("http"); };
  // Has to run before the resets below, which wipe the reference the deletion needs.
  if (removePicture && isLocal(tenant.tenantPictureUrl))
    deleteLocalFiles(FileField::tenantPicture, *tenant.tenantId, {tenant.tenantPictureUrl});
  if (removeId && isLocal(tenant.tenantIdUrl))
    deleteLocalFiles(FileField::tenantIdDocument, *tenant.tenantId, {tenant.tenantIdUrl});
  const auto files = co_await storeTenantFiles(std::move(idDocument), std::move(picture), *tenant.tenantId);
  // Removal wins over a new file: the flag clears the reference even if a picture was passed in.
  // With neither, the reference stays as the caller sent it.
  if (removePicture) tenant.tenantPictureUrl.reset();
  else if (auto p = files.find("pictureUrl"); p != files.end()) tenant.tenantPictureUrl = p->second.toStdString();
  if (removeId) tenant.tenantIdUrl.reset();
  else if (auto i = files.find("idUrl"); i != files.end()) tenant.tenantIdUrl = i->second.toStdString();
  const DateTime stamp = now();
  tenant.updatedAt = stamp;
  unwrap(co_await data_->upsert(tenant.toStored(stamp)));
  appLog("Tenant " + *tenant.tenantId + " updated locally and queued for sync.", LogLevel::info);
  co_return tenant;
}

QCoro::Task<VoidResult> LeaseRepositoryImpl::removeTenant(std::string tenantId) {
  co_return co_await guarded(doRemoveTenant(std::move(tenantId)));
}

QCoro::Task<> LeaseRepositoryImpl::doRemoveTenant(std::string tenantId) {
  // An unknown id ends as a success, so removing the same tenant twice is no error.
  const auto tenants = unwrap(data_->get<Tenant>({Condition::eq("tenantId", tenantId)}));
  if (tenants.empty()) co_return;
  // Ended contracts are included, unlike in the availability check. If this read fails the error
  // is raised and the tenant stays.
  const auto contracts = unwrap(data_->get<Contract>({Condition::eq("tenantId", tenantId)}));
  for (const auto& contract : contracts) {
    if (!contract.contractId) continue;
    // Each lease in its own guard: one that fails is passed over.
    auto deleted = co_await deleteLease(*contract.contractId);
    (void)deleted;
  }
  // Refers into the list read at the start, so the file references are still at hand once the
  // record is gone. The files go last: if deleting the record raises, they are kept.
  const Tenant& tenant = tenants.front();
  unwrap(co_await data_->deleteRecord(tenant));
  if (tenant.tenantId) {
    deleteLocalFiles(FileField::tenantPicture, *tenant.tenantId, {tenant.tenantPictureUrl});
    deleteLocalFiles(FileField::tenantIdDocument, *tenant.tenantId, {tenant.tenantIdUrl});
  }
}

QCoro::Task<VoidResult> LeaseRepositoryImpl::reassignTenant(std::string propertyId,
                                                            std::optional<std::string> newTenantId,
                                                            std::optional<std::string> oldTenantId) {
  co_return co_await guarded(doReassignTenant(std::move(propertyId), std::move(newTenantId), std::move(oldTenantId)),
                             "Failed to reassign tenant");
}

// Either half may be left out: an old id alone frees that tenant, a new id alone assigns one. An
// id without a row is passed over and still counts as success.
QCoro::Task<> LeaseRepositoryImpl::doReassignTenant(std::string propertyId, std::optional<std::string> newTenantId,
                                                    std::optional<std::string> oldTenantId) {
  if (isSet(oldTenantId)) {
    const auto old = unwrap(data_->get<Tenant>({Condition::eq("tenantId", *oldTenantId)}));
    if (!old.empty()) {
      // Awaited before the new tenant is read. If both ids are the same, the row is read again
      // after the release and ends up assigned; if the release raises, nothing is assigned.
      co_await releaseTenant(old.front());
      appLog("SUCCESS: Unassigned property " + propertyId + " from old tenant " + *oldTenantId + " via raw execute.",
             LogLevel::info);
    }
  }
  if (isSet(newTenantId)) {
    const auto found = unwrap(data_->get<Tenant>({Condition::eq("tenantId", *newTenantId)}));
    if (!found.empty()) {
      Tenant tenant = found.front();
      // A set propertyId also takes the tenant out of getAvailableTenants, which lists only
      // tenants without one. The other fields are written back as read, apart from the time stamp.
      tenant.propertyId = propertyId;
      tenant.updatedAt = now();
      unwrap(co_await data_->upsert(tenant));
      appLog("SUCCESS: Assigned property " + propertyId + " to new tenant " + *newTenantId + ".", LogLevel::info);
    }
  }
}

}  // namespace tenvora

#pragma once
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/data/access/WhoseRows.h"
#include "core/data/repository/DataRepository.h"
#include "core/data/repository/RefreshWindow.h"
#include "core/data/repository/StoreStamp.h"
#include "core/data/sync/FileRefs.h"
#include "core/foundation/Clock.h"
#include "features/auth/domain/UserSession.h"
#include "features/property/data/ImageCompression.h"
#include "features/property/data/PropertyPictures.h"
#include "features/property/data/PropertyRemoteDataSource.h"
#include "features/property/domain/PropertyRepository.h"

namespace tenvora {

// The one property repository: the local store first, the backend on a refresh. Every operation runs in one
// guard that logs "Error in PropertyRepositoryImpl: " and answers a server failure.
class PropertyRepositoryImpl final : public PropertyRepository {
 public:
  struct Options {
    std::shared_ptr<Clock> clock;
    PictureCompressor compress;  // defaultImageCompressor() when none
    QString picturesRoot;      // picturesRoot() when empty
  };

  PropertyRepositoryImpl(std::shared_ptr<DataRepository> data, std::shared_ptr<PropertyRemoteDataSource> remote,
                         std::shared_ptr<UserSession> session, std::function<std::string()> newId,
                         Options options = {});

  QCoro::Task<Result<std::vector<PropertyModel>>> getProperties(UserEntity user, bool remoteRefresh = false) override;
  QCoro::Task<Result<std::set<std::string>>> localAccessiblePropertyIds(std::string userId) override;
  QCoro::Task<Result<std::string>> createProperty(UserEntity user, PropertyModel node,
                                                  std::vector<ImageBytes> newImages = {}) override;
  QCoro::Task<VoidResult> bulkCreateProperties(UserEntity user, std::vector<PropertyModel> nodes) override;
  QCoro::Task<Result<PropertyModel>> updateProperty(PropertyModel node, std::vector<ImageBytes> newImages = {},
                                                    std::vector<std::string> removedPictureUrls = {}) override;
  QCoro::Task<VoidResult> deleteProperty(std::string propertyId) override;
  QCoro::Task<Result<PropertyModel>> addOwner(std::string propertyId, PropertyOwner owner) override;
  QCoro::Task<Result<PropertyModel>> updateOwner(std::string propertyId, PropertyOwner owner) override;
  QCoro::Task<Result<PropertyModel>> removeOwner(std::string propertyId, std::string ownerId) override;
  QCoro::Task<VoidResult> clearLocalCache() override;

  enum class CascadeMode { queued, localOnly };
  // The node, its subtree and what hangs on them (logs, contracts with agreements and payments, tenants that
  // nothing outside the subtree still names), as one unit: all of it or none.
  QCoro::Task<VoidResult> deletePropertyCascade(std::string propertyId, CascadeMode mode);

  // Test hook: the local reads of the visible tree that went to the store.
  int localTreeReads() const { return localTreeReads_; }

 private:
  struct RecordFile {
    FileField field;
    std::string recordId;
    std::string path;
  };
  // The writes of a node's cascade, the record files to delete once they are made, and their log lines.
  struct Cascade {
    std::vector<BatchOp> ops;
    std::vector<RecordFile> files;
    std::vector<std::string> logLines;
  };
  Result<Cascade> cascadeOf(const std::string& propertyId);
  void finishCascade(const Cascade& cascade);

  Failure fail(const std::string& operation, const std::string& message,
               const std::optional<std::string>& fixed = std::nullopt) const;
  Result<std::string> ownerIdOf(const UserEntity& user) const;
  Result<std::vector<PropertyModel>> localVisible(const UserEntity& user, const std::string& ownerId);
  QCoro::Task<Result<std::vector<PropertyModel>>> remoteVisible(UserEntity user, std::string ownerId);
  QCoro::Task<std::optional<std::string>> downloadPropertyImage(std::string entry, std::string propertyId);
  QCoro::Task<std::vector<std::string>> storeImagesLocally(std::vector<ImageBytes> images, std::string propertyId);
  // Adds the local nodes of the caller's scope that `result` lacks and that keep their local state.
  void appendKeptLocalNodes(const UserEntity& user, const std::string& ownerId,
                            const std::function<bool(const std::string&)>& kept, std::vector<PropertyModel>& result);
  // Removes the nodes of `local` (the owner's local rows) that `remoteIds` lacks, unless `spared`.
  Result<int> purgeDeletedOnRemote(const std::vector<Property>& local, const std::set<std::string>& remoteIds,
                                   const std::function<bool(const std::string&)>& spared);
  // Inside the refresh's settle(): the local cascade of every node the user's local grants name, but for one
  // whose cascade holds a record the window saw touched; each cascade made joins `done` (finished after the commit).
  VoidResult purgeInvitedUserCache(const std::string& userId, const RefreshWindow& window,
                                   std::vector<Cascade>& done);
  using OwnerChange = std::function<void(std::vector<PropertyOwner>&)>;
  QCoro::Task<Result<PropertyModel>> changeOwners(std::string propertyId, OwnerChange change, std::string operation,
                                                  std::string fixedMessage, std::string logLine);
  UserPropertyAccess grantOf(const std::string& userId, const std::string& propertyId) const;

  std::shared_ptr<DataRepository> data_;
  std::shared_ptr<PropertyRemoteDataSource> remote_;
  std::shared_ptr<UserSession> session_;
  std::function<std::string()> newId_;
  std::shared_ptr<Clock> clock_;
  PictureCompressor compress_;
  PropertyPictures pictures_;
  // The last local answer of the visible tree: the same reader over an unchanged store reads the same rows.
  struct LocalTree {
    RowReader reader;
    StoreStamp stamp;
    std::vector<PropertyModel> nodes;
  };
  std::optional<LocalTree> lastTree_;
  int localTreeReads_ = 0;
};

}  // namespace tenvora

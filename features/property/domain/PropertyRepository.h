#pragma once
#include <QCoroTask>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/data/models/PropertyOwner.h"
#include "core/foundation/Result.h"
#include "features/auth/domain/UserEntity.h"
#include "features/property/domain/PropertyModel.h"

namespace tenvora {

// Image bytes as picked on the device.
using ImageBytes = std::string;

// The portfolio as one user may see it, and every change to it. Writes land locally at once and wait in the
// offline queue; every failure is a server failure.
class PropertyRepository {
 public:
  virtual ~PropertyRepository() = default;

  // The visible nodes in building order: from the local store, or refreshed from the backend first.
  virtual QCoro::Task<Result<std::vector<PropertyModel>>> getProperties(UserEntity user, bool remoteRefresh = false) = 0;
  // The nodes an invited user may see by the local grants: each granted node and its ancestors.
  virtual QCoro::Task<Result<std::set<std::string>>> localAccessiblePropertyIds(std::string userId) = 0;

  // Answers the node's id (a new UUID when it has none).
  virtual QCoro::Task<Result<std::string>> createProperty(UserEntity user, PropertyModel node,
                                                          std::vector<ImageBytes> newImages = {}) = 0;
  // Generated nodes whose parentId is a temporary key of an earlier node or an existing id.
  virtual QCoro::Task<VoidResult> bulkCreateProperties(UserEntity user, std::vector<PropertyModel> nodes) = 0;
  virtual QCoro::Task<Result<PropertyModel>> updateProperty(PropertyModel node, std::vector<ImageBytes> newImages = {},
                                                            std::vector<std::string> removedPictureUrls = {}) = 0;
  // The node, everything below it and every record hanging on them.
  virtual QCoro::Task<VoidResult> deleteProperty(std::string propertyId) = 0;
  virtual QCoro::Task<Result<PropertyModel>> addOwner(std::string propertyId, PropertyOwner owner) = 0;
  virtual QCoro::Task<Result<PropertyModel>> updateOwner(std::string propertyId, PropertyOwner owner) = 0;
  virtual QCoro::Task<Result<PropertyModel>> removeOwner(std::string propertyId, std::string ownerId) = 0;
  // Local rows only; nothing is queued.
  virtual QCoro::Task<VoidResult> clearLocalCache() = 0;
};

}  // namespace tenvora

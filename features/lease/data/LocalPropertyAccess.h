/*
 * Offers two sources behind one interface, so the lease code can ask about property access without
 * knowing where the answer comes from. They differ only in how the visible ids are found; single
 * properties and children are looked up locally in both. Both share ownership of the repositories
 * they are given.
 */
#pragma once
#include <memory>

#include "core/data/repository/DataRepository.h"
#include "features/lease/domain/PropertyAccessSource.h"

namespace tenvora {

// The property reads over the local UserPropertyAccess and Property rows.
class LocalPropertyAccess final : public PropertyAccessSource {
 public:
  explicit LocalPropertyAccess(std::shared_ptr<DataRepository> data) : data_(std::move(data)) {}

  QCoro::Task<Result<std::set<std::string>>> localAccessiblePropertyIds(std::string userId) override;
  // Does the work of localAccessiblePropertyIds without a coroutine, for callers that cannot
  // await.
  Result<std::set<std::string>> accessibleIds(const std::string& userId);
  Result<std::optional<Property>> propertyById(const std::string& propertyId) override;
  Result<std::vector<Property>> childrenOf(const std::string& parentId) override;

 private:
  std::shared_ptr<DataRepository> data_;
};

class PropertyRepository;

// The invited user's visible properties from the property feature's repository; grants and tree read locally.
class PropertyRepositoryAccess final : public PropertyAccessSource {
 public:
  PropertyRepositoryAccess(std::shared_ptr<PropertyRepository> properties, std::shared_ptr<DataRepository> data)
      : properties_(std::move(properties)), local_(std::move(data)) {}

  QCoro::Task<Result<std::set<std::string>>> localAccessiblePropertyIds(std::string userId) override;
  Result<std::optional<Property>> propertyById(const std::string& propertyId) override {
    return local_.propertyById(propertyId);
  }
  Result<std::vector<Property>> childrenOf(const std::string& parentId) override { return local_.childrenOf(parentId); }

 private:
  std::shared_ptr<PropertyRepository> properties_;
  // Built on the repository passed to the constructor, so the tree reads need no second
  // implementation.
  LocalPropertyAccess local_;
};

}  // namespace tenvora

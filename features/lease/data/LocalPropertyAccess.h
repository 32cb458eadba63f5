#pragma once
#include <memory>

#include "core/data/repository/DataRepository.h"
#include "features/lease/domain/PropertyAccessSource.h"

namespace tenvora {

// The property reads over the local UserPropertyAccess and Property rows.
class LocalPropertyAccess final : public PropertyAccessSource {
 public:
  explicit LocalPropertyAccess(std::shared_ptr<DataRepository> data) : data_(std::move(data)) {}

  Result<std::set<std::string>> localAccessiblePropertyIds(const std::string& userId) override;
  Result<std::set<std::string>> grantedPropertyIds(const std::string& userId) override;
  Result<std::optional<Property>> propertyById(const std::string& propertyId) override;
  Result<std::vector<Property>> childrenOf(const std::string& parentId) override;

 private:
  std::shared_ptr<DataRepository> data_;
};

}  // namespace tenvora

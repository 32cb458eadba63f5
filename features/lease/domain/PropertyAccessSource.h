#pragma once
#include <QCoroTask>

#include <set>
#include <string>
#include <vector>

#include "core/data/models/Property.h"
#include "core/foundation/Result.h"

namespace tenvora {

// What the lease repository needs of the property feature: an invited user's visible properties and the local
// property tree. Read from the local store only.
class PropertyAccessSource {
 public:
  virtual ~PropertyAccessSource() = default;
  // Each property granted to the user and all its ancestors; empty without grants.
  virtual QCoro::Task<Result<std::set<std::string>>> localAccessiblePropertyIds(std::string userId) = 0;
  // The local property of an id, or none.
  virtual Result<std::optional<Property>> propertyById(const std::string& propertyId) = 0;
  virtual Result<std::vector<Property>> childrenOf(const std::string& parentId) = 0;
};

}  // namespace tenvora

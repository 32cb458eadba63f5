#pragma once
#include <optional>
#include <vector>

#include "core/foundation/Result.h"
#include "features/property/domain/BulkRequests.h"
#include "features/property/domain/PropertyModel.h"

namespace tenvora {

inline constexpr const char* kRoomsPerFloorMismatch = "Mismatch between floor count and roomsPerFloor list length.";

// The new nodes of a bulk request, parents before children. Only name, parentId and type are set; a parentId is
// an existing node's id or the temporary key (parent key + "_" + name, or the name alone at the top) of a node
// earlier in the list. Fails with kRoomsPerFloorMismatch when the counts and the room list disagree.
Result<std::vector<PropertyModel>> generatePropertyNodes(const BulkCreationRequest& request,
                                                         const std::vector<PropertyModel>& existingFloors,
                                                         const std::vector<PropertyModel>& existingRooms,
                                                         const std::optional<PropertyModel>& floor);

}  // namespace tenvora

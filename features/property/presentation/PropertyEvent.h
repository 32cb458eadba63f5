#pragma once
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/data/models/PropertyOwner.h"
#include "core/foundation/Enums.h"
#include "features/property/domain/BulkRequests.h"
#include "features/property/domain/PropertyModel.h"
#include "features/property/domain/PropertyRepository.h"

namespace tenvora {

// Every request carries its sender's source tag; the states answering it carry the same tag.
struct FetchProperties {
  std::optional<std::string> parentId{};  // handed on to the answer; it does not narrow the list
  std::optional<std::string> source{};
  bool remoteRefresh = false;
  bool operator==(const FetchProperties&) const = default;
};
struct CreateProperty {
  PropertyModel property;
  std::vector<ImageBytes> newImages;
  std::optional<std::string> source;
  bool operator==(const CreateProperty&) const = default;
};
// CreateBuildingHierarchy, CreateFloorsAndRooms and CreateMultipleRooms are the bulk requests themselves.
struct UpdateProperty {
  PropertyModel property;
  std::vector<ImageBytes> newImages;
  std::vector<std::string> removedPictureUrls;
  std::optional<std::string> source;
  bool operator==(const UpdateProperty&) const = default;
};
// Always answered with the source "main_catalogue".
struct DeleteProperty {
  std::string propertyId;
  std::optional<std::string> source;
  bool operator==(const DeleteProperty&) const = default;
};
struct StartPropertyCreation {
  std::optional<std::string> parentId;
  PropertyType propertyType = PropertyType::site;
  bool operator==(const StartPropertyCreation&) const = default;
};
// Owner changes answer with their source when one is given (none: untagged answers).
struct AddPropertyOwner {
  std::string propertyId{};
  PropertyOwner owner{};
  std::optional<std::string> source{};
  bool operator==(const AddPropertyOwner&) const = default;
};
struct UpdatePropertyOwner {
  std::string propertyId;
  PropertyOwner owner;
  std::optional<std::string> source;
  bool operator==(const UpdatePropertyOwner&) const = default;
};
struct RemovePropertyOwner {
  std::string propertyId{};
  std::string ownerId{};
  std::optional<std::string> source{};
  bool operator==(const RemovePropertyOwner&) const = default;
};

using PropertyEvent =
    std::variant<FetchProperties, CreateProperty, CreateBuildingHierarchy, CreateFloorsAndRooms, CreateMultipleRooms,
                 UpdateProperty, DeleteProperty, StartPropertyCreation, AddPropertyOwner, UpdatePropertyOwner,
                 RemovePropertyOwner>;

}  // namespace tenvora

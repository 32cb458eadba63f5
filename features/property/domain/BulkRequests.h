#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tenvora {

// A whole building (and its site when named): basements and floors with their rooms.
struct CreateBuildingHierarchy {
  std::optional<std::string> parentId{};  // an existing site's id
  std::optional<std::string> siteName{};
  std::string buildingName{};
  std::int64_t floorCount = 0;
  std::int64_t basementCount = 0;
  std::vector<std::int64_t> roomsPerFloor{};  // basements deepest first, then floors lowest first
  std::optional<std::string> source{};
  bool operator==(const CreateBuildingHierarchy&) const = default;
};

// More basements and floors for an existing building.
struct CreateFloorsAndRooms {
  std::string buildingId;
  std::int64_t floorCount = 0;
  std::int64_t basementCount = 0;
  std::vector<std::int64_t> roomsPerFloor;  // new basements shallowest first, then floors lowest first
  std::optional<std::string> source;
  bool operator==(const CreateFloorsAndRooms&) const = default;
};

// More rooms for an existing floor.
struct CreateMultipleRooms {
  std::string floorId;
  std::int64_t roomCount = 0;
  std::optional<std::string> source;
  bool operator==(const CreateMultipleRooms&) const = default;
};

using BulkCreationRequest = std::variant<CreateBuildingHierarchy, CreateFloorsAndRooms, CreateMultipleRooms>;

}  // namespace tenvora

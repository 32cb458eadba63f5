#pragma once
#include <QString>

#include <cstdint>
#include <string>
#include <vector>

#include "features/property/domain/PropertyModel.h"
#include "features/property/domain/WholeNumber.h"

namespace tenvora {

// The level a floor name reads as: 0 ground, negative basements, positive upper floors, 999 for a name
// without a recognisable level.
struct FloorInfo {
  static constexpr std::int64_t kUnrecognised = 999;
  std::int64_t order = kUnrecognised;
  std::string name;  // as passed in, not trimmed
  bool ground = false;
  bool basement = false;
  // Whether the level came from the name rather than the 999 stand-in (a "999th Floor" is recognised).
  bool recognised = false;

  bool operator==(const FloorInfo& o) const {
    return order == o.order && name == o.name && ground == o.ground && basement == o.basement;
  }
  std::string toString() const;
};

// Where a room name sorts: -1 basement rooms, the floor digits of "101"-like names, 998 other numbered names,
// 999 names without a digit.
struct RoomSortKey {
  std::int64_t group = 999;
  std::int64_t number = 0;
  std::string name;
  bool operator==(const RoomSortKey&) const = default;
};

// The building order of node lists: floors by level, rooms by number, the rest by name. Names compare by
// UTF-16 code unit, without collation.
struct UnitOrdering {
  static FloorInfo parseFloorName(const std::string& name);
  static RoomSortKey roomSortKey(const std::string& name);
  static std::vector<PropertyModel> sortFloorsByLevel(const std::vector<PropertyModel>& floors);
  static std::vector<PropertyModel> sortRoomsByNumber(const std::vector<PropertyModel>& rooms);
  static std::vector<PropertyModel> sortUnits(const std::vector<PropertyModel>& nodes);
  // The same order, the nodes moved rather than copied.
  static std::vector<PropertyModel> sortUnits(std::vector<PropertyModel>&& nodes);
  // The positions of `nodes` in the order sortUnits puts them; on a sub-list in list order the order is the same.
  static std::vector<std::size_t> unitOrder(const std::vector<PropertyModel>& nodes);
};

bool isFloorNode(const PropertyModel& node);
bool isRoomNode(const PropertyModel& node);

// "1st Floor", "12th Floor", "101st Floor".
std::string ordinalFloorName(WideInt level);
// The suggested name of a new floor under the building.
std::string nextFloorName(const std::vector<PropertyModel>& nodes, const std::string& buildingId);
// The suggested number of a new room on the floor; "" when the floor is unknown or unnamed.
std::string nextRoomNumber(const std::vector<PropertyModel>& nodes, const std::string& floorId);

// A floor name in the current language ("Ground Floor", "1st Floor", "Basement Floor 2"); other names unchanged.
QString localizedFloorName(const std::string& name);
QString localizedOrdinal(std::int64_t n);
// A node's name as screens show it: a floor's through localizedFloorName, any other as stored.
QString shownNodeName(const std::optional<std::string>& type, const std::string& name);

}  // namespace tenvora

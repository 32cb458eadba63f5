/*
 * Turns a bulk creation request into a flat list of unsaved nodes: a building with its floors and
 * rooms, more floors for a building, or more rooms for a floor. New nodes have no id yet, so
 * children point at them through a key built from the names, and that key must be formed
 * identically wherever it is used. The extending requests first read existing names to find the
 * highest number in use and continue from there. Sums are done in WideInt so that large counts or
 * levels don't overflow.
 */
#include "features/property/domain/GeneratePropertyNodes.h"

#include <QRegularExpression>

#include <algorithm>

#include "features/property/domain/UnitOrdering.h"
#include "features/property/domain/WholeNumber.h"

namespace tenvora {
namespace {

PropertyModel node(std::string name, std::optional<std::string> parent, const char* type) {
  PropertyModel n;
  n.propertyName = std::move(name);
  n.parentId = std::move(parent);
  n.propertyType = type;
  return n;
}

// With site "North" and building "Block A" the key is "North_Block A", and the ground floor below
// it becomes "North_Block A_Ground Floor".
std::string keyOf(const std::optional<std::string>& parent, const std::string& name) {
  return parent ? *parent + "_" + name : name;
}

bool countsMatch(std::int64_t floors, std::int64_t basements, std::size_t entries) {
  // Negative counts can never index the list safely.
  return floors >= 0 && basements >= 0 && static_cast<WideInt>(floors) + basements == static_cast<WideInt>(entries);
}

// Adds the floor before its rooms, so the key the rooms refer to belongs to a node already in the
// list. A room count of zero or less gives a floor without rooms.
void appendFloor(std::vector<PropertyModel>& out, const std::string& buildingKey, const std::string& floorName,
                 const std::string& roomPrefix, std::int64_t rooms) {
  out.push_back(node(floorName, buildingKey, "floor"));
  const std::string floorKey = buildingKey + "_" + floorName;
  for (std::int64_t m = 1; m <= rooms; ++m) out.push_back(node(roomPrefix + pad(m, 2), floorKey, "room"));
}

Result<std::vector<PropertyModel>> building(const CreateBuildingHierarchy& r) {
  if (!countsMatch(r.floorCount, r.basementCount, r.roomsPerFloor.size())) return Failure::server(kRoomsPerFloorMismatch);
  std::vector<PropertyModel> out;
  std::optional<std::string> siteKey = r.parentId;
  // An existing parent id takes precedence over a site name. With neither, the building has no
  // parent and its name alone is its key.
  if (!r.parentId && r.siteName && !r.siteName->empty()) {
    out.push_back(node(*r.siteName, std::nullopt, "site"));
    siteKey = *r.siteName;
  }
  out.push_back(node(r.buildingName, siteKey, "building"));
  const std::string buildingKey = keyOf(siteKey, r.buildingName);
  // Basements run from the deepest up, matching the room list: with two basements, entry 0 is
  // Basement 2, entry 1 is Basement 1 and entry 2 is the ground floor.
  for (std::int64_t j = 0; j < r.basementCount; ++j) {
    const std::int64_t b = r.basementCount - j;
    appendFloor(out, buildingKey, "Basement " + std::to_string(b), "B" + std::to_string(b),
                r.roomsPerFloor[static_cast<std::size_t>(j)]);
  }
  for (std::int64_t k = 0; k < r.floorCount; ++k) {
    const std::string name = k == 0 ? "Ground Floor" : ordinalFloorName(k);
    appendFloor(out, buildingKey, name, std::to_string(UnitOrdering::parseFloorName(name).order),
                r.roomsPerFloor[static_cast<std::size_t>(r.basementCount + k)]);
  }
  return out;
}

Result<std::vector<PropertyModel>> floors(const CreateFloorsAndRooms& r, const std::vector<PropertyModel>& existing) {
  // The starting values describe a building without floors: the next basement is 1, and the next
  // floor is -1 + 1 = 0, the ground floor.
  std::int64_t deepest = 0;
  WideInt highest = -1;
  for (const auto& f : existing) {
    const FloorInfo info = UnitOrdering::parseFloorName(f.propertyName);
    // A basement's order may come with either sign, so its size is taken as the depth.
    if (info.basement) deepest = std::max<std::int64_t>(deepest, info.order < 0 ? -info.order : info.order);
    // A name without a recognisable level says nothing about the building's height.
    else if (info.recognised) highest = std::max<WideInt>(highest, info.order);
  }
  if (!countsMatch(r.floorCount, r.basementCount, r.roomsPerFloor.size())) return Failure::server(kRoomsPerFloorMismatch);
  std::vector<PropertyModel> out;
  // Here basements run downwards, the reverse of a new building: if the deepest is 1 and two are
  // added, entry 0 belongs to Basement 2 and entry 1 to Basement 3.
  for (std::int64_t k = 1; k <= r.basementCount; ++k) {
    const std::string level = wideToText(static_cast<WideInt>(deepest) + k);
    appendFloor(out, r.buildingId, "Basement " + level, "B" + level, r.roomsPerFloor[static_cast<std::size_t>(k - 1)]);
  }
  for (std::int64_t l = 1; l <= r.floorCount; ++l) {
    // With highest level 2, one new basement and two new floors, the floors become levels 3 and 4
    // and take room entries 1 and 2.
    const WideInt v = highest + l;
    const std::string name = v == 0 ? "Ground Floor" : ordinalFloorName(v);
    appendFloor(out, r.buildingId, name, wideToText(v),
                r.roomsPerFloor[static_cast<std::size_t>(r.basementCount + l - 1)]);
  }
  return out;
}

std::vector<PropertyModel> rooms(const CreateMultipleRooms& r, const std::vector<PropertyModel>& existing,
                                 const std::optional<PropertyModel>& floor) {
  // \z matches only at the very end of the name, whereas $ would also accept a position before a
  // final line break.
  static const QRegularExpression trailingDigitsRx(QStringLiteral(R"((\d+)\z)"));
  std::vector<PropertyModel> out;
  // Without the floor there is no name to number from, so the result is empty rather than a
  // failure.
  if (!floor) return out;
  const FloorInfo info = UnitOrdering::parseFloorName(floor->propertyName);
  // From order 900 up the level is not used as a prefix. Numbering continues from the largest
  // trailing number among the existing rooms: "Suite 112" and "A7" make the next room "113".
  if (info.order >= 900) {
    WideInt highest = 0;
    for (const auto& room : existing) {
      auto m = trailingDigitsRx.match(QString::fromStdString(room.propertyName));
      if (m.hasMatch()) highest = std::max<WideInt>(highest, readWholeNumber(m.captured(1).toStdString()).value_or(0));
    }
    for (std::int64_t k = 1; k <= r.roomCount; ++k) out.push_back(node(pad(highest + k, 3), r.floorId, "room"));
    return out;
  }
  // A basement of order -1 gives "B1". The order is widened before the sign change, since the
  // smallest 64-bit value has no positive counterpart.
  const std::string prefix = info.basement ? "B" + wideToText(-static_cast<WideInt>(info.order)) : std::to_string(info.order);
  WideInt highest = 0;
  // Only rooms that carry the floor's prefix count, and a remainder that is not a whole number
  // counts as 0. On level 1, an existing "112" gives 12, so the next room is "113".
  for (const auto& room : existing)
    if (room.propertyName.starts_with(prefix))
      highest = std::max<WideInt>(
          highest, readWholeNumber(std::string_view(room.propertyName).substr(prefix.size())).value_or(0));
  for (std::int64_t k = 1; k <= r.roomCount; ++k) out.push_back(node(prefix + pad(highest + k, 2), r.floorId, "room"));
  return out;
}

}  // namespace

// Only the first two kinds can fail on mismatched counts. The existing floors matter only when
// adding floors, and the existing rooms and `floor` only when adding rooms.
Result<std::vector<PropertyModel>> generatePropertyNodes(const BulkCreationRequest& request,
                                                         const std::vector<PropertyModel>& existingFloors,
                                                         const std::vector<PropertyModel>& existingRooms,
                                                         const std::optional<PropertyModel>& floor) {
  if (auto* b = std::get_if<CreateBuildingHierarchy>(&request)) return building(*b);
  if (auto* f = std::get_if<CreateFloorsAndRooms>(&request)) return floors(*f, existingFloors);
  return rooms(std::get<CreateMultipleRooms>(request), existingRooms, floor);
}

}  // namespace tenvora

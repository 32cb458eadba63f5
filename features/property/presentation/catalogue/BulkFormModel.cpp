/*
 * Holds the bulk form's values and derives from them the custom rows, the summary and the creation
 * request. The setters clamp their input, and those that affect the number of rows or the shared
 * room count then call syncCounts, so the per-floor list matches the floors and basements. The
 * derived values are computed afresh on each call and change nothing.
 */
#include "features/property/presentation/catalogue/BulkFormModel.h"

#include <algorithm>

#include "features/property/domain/GeneratePropertyNodes.h"
#include "features/property/presentation/PropertyState.h"

namespace tenvora {

BulkFormModel::BulkFormModel(std::optional<std::string> parentId, PropertyType level,
                             std::vector<PropertyModel> existingFloors)
    : parentId_(std::move(parentId)), level_(level), existingFloors_(std::move(existingFloors)) {
  syncCounts();
}

// Custom counts survive only while the number of rows stays the same. With 2 floors, 1 basement
// and counts 3, 4, 5, a third floor makes n 4 and resets all four rows to roomsPerFloor. In equal
// mode the list is refilled each time.
void BulkFormModel::syncCounts() {
  LevelCounts& c = mine();
  const std::size_t n = std::size_t(c.floors + c.basements);
  if (c.equal || c.counts.size() != n) c.counts.assign(n, c.roomsPerFloor);
}

void BulkFormModel::setFloors(int v) {
  mine().floors = std::clamp(v, 1, LevelCounts::kMaxFloors);
  syncCounts();
}
void BulkFormModel::setBasements(int v) {
  mine().basements = std::clamp(v, 0, LevelCounts::kMaxBasements);
  syncCounts();
}
void BulkFormModel::setEqual(bool equal) {
  mine().equal = equal;
  syncCounts();
}
void BulkFormModel::setRoomsPerFloor(int v) {
  mine().roomsPerFloor = std::clamp(v, 1, LevelCounts::kMaxRoomsPerFloor);
  syncCounts();
}
void BulkFormModel::setRowCount(int row, std::int64_t v) {
  auto& counts = mine().counts;
  // The row is checked against the current list, so a row number left over from a longer list is
  // ignored.
  if (row < 0 || row >= int(counts.size())) return;
  counts[std::size_t(row)] = std::clamp<std::int64_t>(v, 1, LevelCounts::kMaxRowRooms);
}
void BulkFormModel::setFloorRooms(int v) { floorRooms_ = std::clamp(v, 1, LevelCounts::kMaxRoomsPerFloor); }

std::vector<BulkFormModel::Row> BulkFormModel::rows() const {
  const LevelCounts& c = counts();
  // The generator itself names the rows, so a row always shows the floor its count goes to.
  const std::vector<std::int64_t> ones(c.counts.size(), 1);
  // Only a starting value; both branches below replace it.
  Result<std::vector<PropertyModel>> nodes = Failure::server("");
  if (level_ == PropertyType::building) {
    nodes = generatePropertyNodes(CreateFloorsAndRooms{parentId_.value_or(""), c.floors, c.basements, ones, {}},
                                  existingFloors_, {}, std::nullopt);
  } else {
    // The building name "b" is a filler: only the names of the floor nodes are read from the
    // result.
    nodes = generatePropertyNodes(CreateBuildingHierarchy{std::nullopt, std::nullopt, "b", c.floors, c.basements, ones, {}},
                                  {}, {}, std::nullopt);
  }
  std::vector<Row> out;
  std::size_t i = 0;
  if (nodes.ok()) {
    for (const auto& node : nodes.value()) {
      // Other generated nodes, such as the rooms, are skipped without advancing i, so the n-th
      // floor node gets the n-th count.
      if (node.propertyType != std::optional<std::string>("floor")) continue;
      out.push_back({node.propertyName, i < c.counts.size() ? c.counts[i] : 1});
      ++i;
    }
  }
  return out;
}

// Adds rooms and the nodes that hold them. At the site level, 3 floors and 1 basement with 5 rooms
// each give 20 rooms; the 4 floor nodes plus a named building and a named new site make 6
// entities, so the total is 26.
std::optional<BulkFormModel::Summary> BulkFormModel::summary() const {
  if (level_ != PropertyType::site && level_ != PropertyType::building) return std::nullopt;
  const LevelCounts& c = counts();
  Summary s;
  s.floors = c.floors;
  s.basements = c.basements;
  const std::int64_t n = c.floors + c.basements;
  if (c.equal) {
    s.rooms = n * c.roomsPerFloor;
  } else {
    for (auto v : c.counts) s.rooms += v;
  }
  std::int64_t entities = n;
  if (level_ == PropertyType::site) {
    s.building = buildingName_.trimmed();
    // With a parent id the site already exists, so it is neither named nor counted.
    if (!parentId_) s.site = siteName_.trimmed();
    if (!s.building.isEmpty()) ++entities;
    if (!s.site.isEmpty()) ++entities;
  }
  s.total = s.rooms + entities;
  return s;
}

std::optional<QString> BulkFormModel::buildingNameError() const {
  if (level_ == PropertyType::site && buildingName_.trimmed().isEmpty()) return QString(kBuildingNameRequired);
  return std::nullopt;
}

std::optional<BulkCreationRequest> BulkFormModel::request() const {
  const std::string source = kMainCatalogueSource;
  const LevelCounts& c = counts();
  switch (level_) {
    case PropertyType::site: {
      if (buildingNameError()) return std::nullopt;
      std::optional<std::string> site;
      // A blank site name leaves the field unset rather than sending an empty string.
      if (!parentId_ && !siteName_.trimmed().isEmpty()) site = siteName_.trimmed().toStdString();
      return CreateBuildingHierarchy{parentId_, site, buildingName_.trimmed().toStdString(), c.floors, c.basements,
                                     c.counts, source};
    }
    case PropertyType::building:
      return CreateFloorsAndRooms{parentId_.value_or(""), c.floors, c.basements, c.counts, source};
    case PropertyType::floor:
      // The floor level uses its own room number; the per-floor counts play no part.
      return CreateMultipleRooms{parentId_.value_or(""), floorRooms_, source};
    case PropertyType::room:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace tenvora

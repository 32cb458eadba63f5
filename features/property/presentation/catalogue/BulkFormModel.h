#pragma once
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/foundation/Enums.h"
#include "features/property/domain/BulkRequests.h"
#include "features/property/domain/PropertyModel.h"

namespace tenvora {

inline constexpr const char* kBuildingNameRequired = "Building name is required";
inline constexpr const char* kBulkNotSupported = "Bulk creation is not supported at this level.";

// The values of the bulk form for one level group (site or building).
struct LevelCounts {
  static constexpr int kMaxFloors = 20, kMaxBasements = 5, kMaxRoomsPerFloor = 50, kMaxRowRooms = 999;
  int floors = 1;                     // 1..20
  int basements = 0;                  // 0..5
  bool equal = true;                  // same count on every floor
  int roomsPerFloor = 1;              // 1..50
  std::vector<std::int64_t> counts;   // one per floor-level node: basements first, then floors
};

// The form's state without its widgets: counts kept in step, custom rows with the names the generator will
// give, the summary, and the one request Create sends.
class BulkFormModel {
 public:
  // level: the type of the node the new ones go under (site: a whole building). existingFloors: the
  // building's floors at the building level, so its rows continue from them.
  BulkFormModel(std::optional<std::string> parentId, PropertyType level,
                std::vector<PropertyModel> existingFloors = {});

  PropertyType level() const { return level_; }
  const std::optional<std::string>& parentId() const { return parentId_; }
  // The group the form shows and sends (site or building level).
  const LevelCounts& counts() const { return level_ == PropertyType::building ? building_ : site_; }

  void setFloors(int v);
  void setBasements(int v);
  void setEqual(bool equal);
  void setRoomsPerFloor(int v);
  // One custom row; kept within 1..999.
  void setRowCount(int row, std::int64_t v);
  void setFloorRooms(int v);  // 1..50
  int floorRooms() const { return floorRooms_; }
  void setSiteName(QString v) { siteName_ = std::move(v); }
  void setBuildingName(QString v) { buildingName_ = std::move(v); }
  const QString& siteName() const { return siteName_; }
  const QString& buildingName() const { return buildingName_; }

  struct Row {
    std::string floorName;  // as the generator will name the floor (English; shown localised)
    std::int64_t count = 1;
  };
  std::vector<Row> rows() const;

  struct Summary {
    int floors = 0, basements = 0;
    std::int64_t rooms = 0;
    std::int64_t total = 0;  // rooms + entities
    QString site, building;  // trimmed; empty when not typed
  };
  // None at the floor and room levels.
  std::optional<Summary> summary() const;

  // The building-name check of the site level: the message, or none when the name is given.
  std::optional<QString> buildingNameError() const;
  // What Create sends, tagged "main_catalogue"; none when nothing is to be sent (missing building name,
  // room level).
  std::optional<BulkCreationRequest> request() const;

 private:
  LevelCounts& mine() { return level_ == PropertyType::building ? building_ : site_; }
  void syncCounts();

  std::optional<std::string> parentId_;
  PropertyType level_;
  std::vector<PropertyModel> existingFloors_;
  LevelCounts site_, building_;
  int floorRooms_ = 1;
  QString siteName_, buildingName_;
};

}  // namespace tenvora

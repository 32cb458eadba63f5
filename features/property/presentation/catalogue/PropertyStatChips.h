#pragma once
#include <QColor>
#include <QString>

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// The summary counts as the catalogue reads them from the dashboard's count holder: nothing asked yet or
// loading, loaded (counts by node id, then by key), or an error.
struct CatalogueCounts {
  enum class Kind { loading, loaded, error };
  Kind kind = Kind::loaded;
  std::unordered_map<std::string, std::map<std::string, double>> byId{};
  std::string message{};
  bool operator==(const CatalogueCounts&) const = default;
};

struct StatChipDefinition {
  std::vector<std::string> countKeys;
  UiIcon icon;
  QString tooltipKey;
  QColor color;
  QString labelKey;  // singular
};
// tenants, sites, buildings, floors, rooms, in that order.
const std::vector<StatChipDefinition>& propertyStatChipTable();

struct StatChipModel {
  QString label;    // translated
  QString tooltip;  // translated
  UiIcon icon;
  QColor color;
  QString value;
  bool loading = false;
};
// The header's chips for the node in this state. Writes the console lines of the missing and error cases.
std::vector<StatChipModel> headerChipsFor(const CatalogueCounts& state, const std::optional<std::string>& nodeId);
// Whether the header redraws on this change.
bool shouldRebuild(const CatalogueCounts& previous, const CatalogueCounts& next, const std::optional<std::string>& nodeId);
// The card's count row: (definition index, value text) of the chips to show.
std::vector<std::pair<int, QString>> countChipValuesFor(const CatalogueCounts& state, const std::string& nodeId);
// The state holds the node and one of its counts is above 0.
bool hasNonZeroCounts(const CatalogueCounts& state, const std::string& nodeId);

}  // namespace tenvora

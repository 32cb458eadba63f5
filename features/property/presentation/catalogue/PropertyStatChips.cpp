/*
 * Turns the catalogue's counts for one node into chip data, driven by a single table of
 * definitions. Two renderings share it: full header chips with translated labels, and compact
 * pairs of table position and text. Both look the node up by id in the loaded state and have their
 * own answers for loading, error and missing data. Two further checks tell a caller whether a new
 * state matters for a node and whether it has anything to count.
 */
#include "features/property/presentation/catalogue/PropertyStatChips.h"

#include <QDebug>

#include "core/l10n/Translate.h"
#include "core/ui/assets/ControlAssets.h"

namespace tenvora {
namespace {

QString countText(double v) {
  // Counts are whole; a fraction would be a backend fault, shown as it is.
  return v == double(qint64(v)) ? QString::number(qint64(v)) : QString::number(v);
}

// Several keys in one definition are joined with a slash, so counts of 2 and 5 read "2/5". A key
// the node lacks counts as 0 instead of being left out, which keeps the positions stable.
QString valueOf(const StatChipDefinition& d, const std::map<std::string, double>& counts, bool lowerKeys) {
  QStringList parts;
  for (const auto& key : d.countKeys) {
    const std::string k = lowerKeys ? QString::fromStdString(key).toLower().toStdString() : key;
    auto it = counts.find(k);
    parts << (it == counts.end() ? QString("0") : countText(it->second));
  }
  return parts.join('/');
}

std::vector<StatChipModel> allChips(const QString& value, bool loading) {
  std::vector<StatChipModel> out;
  for (const auto& d : propertyStatChipTable())
    out.push_back({translate(d.labelKey), translate(d.tooltipKey), d.icon, d.color, value, loading});
  return out;
}

}  // namespace

// The order of the rows matters: countChipValuesFor returns positions in this table, so moving a
// row changes what those numbers refer to.
const std::vector<StatChipDefinition>& propertyStatChipTable() {
  static const std::vector<StatChipDefinition> table{
      {{"tenants"}, icons::people(), "activeTenantsInThisPropertyDescendants", QColor(0x21, 0x96, 0xF3), "tenant"},
      {{"sites"}, icons::levelBuilding(), "sitesWithinParent", QColor(0x79, 0x55, 0x48), "site"},
      {{"buildings"}, icons::building(), "buildingsInSite", QColor(0x3F, 0x51, 0xB5), "building"},
      {{"floors"}, icons::levelFloor(), "floorsInBuilding", QColor(0x60, 0x7D, 0x8B), "floor"},
      {{"rooms"}, icons::levelRoom(), "roomsInFloorBuildingSite", QColor(0x00, 0xBC, 0xD4), "room"},
  };
  return table;
}

std::vector<StatChipModel> headerChipsFor(const CatalogueCounts& state, const std::optional<std::string>& nodeId) {
  const std::string id = nodeId.value_or("");
  if (state.kind == CatalogueCounts::Kind::loaded) {
    // Without an id the lookup counts as not found, and the chips stay in their loading form even
    // though the state is loaded.
    auto entry = nodeId ? state.byId.find(id) : state.byId.end();
    if (entry == state.byId.end()) {
      qDebug().noquote() << QString("Summary data not found for ID: %1 in loaded state.").arg(QString::fromStdString(id));
      return allChips("...", true);
    }
    std::vector<StatChipModel> out;
    for (const auto& d : propertyStatChipTable()) {
      const QString value = valueOf(d, entry->second, false);
      bool ok = false;
      const qint64 count = value.toLongLong(&ok);
      // Only whole counts of at least 1 get a chip; 0, 2.5 or a joined "2/5" is skipped. A count
      // of 1 uses the key "tenant" and a count of 3 uses "tenants".
      if (!ok || count < 1) continue;
      const QString label = count == 1 ? d.labelKey : d.labelKey + "s";
      out.push_back({translate(label), translate(d.tooltipKey), d.icon, d.color, value, false});
    }
    return out;
  }
  if (state.kind == CatalogueCounts::Kind::error) {
    qDebug().noquote() << "Error state received for specific stats: " + QString::fromStdString(state.message);
    return allChips(state.message == "ERR" ? QString("ERR") : QString("!"), false);
  }
  return allChips("...", true);
}

// An error redraws each time. A loading state, or a loaded one without this node, does not, so the
// chips already drawn stay. Otherwise a redraw needs the node's counts to be new or different:
// going from 3 rooms to 4 does it, while a change to another node does not.
bool shouldRebuild(const CatalogueCounts& previous, const CatalogueCounts& next, const std::optional<std::string>& nodeId) {
  if (next.kind == CatalogueCounts::Kind::error) return true;
  if (next.kind != CatalogueCounts::Kind::loaded) return false;
  if (!nodeId) return false;
  auto entry = next.byId.find(*nodeId);
  if (entry == next.byId.end()) return false;
  if (previous.kind != CatalogueCounts::Kind::loaded) return true;
  auto before = previous.byId.find(*nodeId);
  return before == previous.byId.end() || before->second != entry->second;
}

// Unlike the header chips, loading and missing data give an empty list here, and an error gives
// "ERR" at each position. Zero values are left out, so the positions returned may have gaps.
std::vector<std::pair<int, QString>> countChipValuesFor(const CatalogueCounts& state, const std::string& nodeId) {
  std::vector<std::pair<int, QString>> out;
  if (nodeId.empty()) return out;
  const auto& table = propertyStatChipTable();
  if (state.kind == CatalogueCounts::Kind::error) {
    for (int i = 0; i < int(table.size()); ++i) out.emplace_back(i, "ERR");
    return out;
  }
  if (state.kind != CatalogueCounts::Kind::loaded) return out;
  auto entry = state.byId.find(nodeId);
  if (entry == state.byId.end()) return out;
  for (int i = 0; i < int(table.size()); ++i) {
    const QString v = valueOf(table[std::size_t(i)], entry->second, true);
    if (v == "0" || v == "0.00") continue;
    out.emplace_back(i, v);
  }
  return out;
}

// The keys are looked up as the table writes them, and one count above zero is enough. Loading and
// error states answer false, just like a node without counts.
bool hasNonZeroCounts(const CatalogueCounts& state, const std::string& nodeId) {
  if (state.kind != CatalogueCounts::Kind::loaded) return false;
  auto entry = state.byId.find(nodeId);
  if (entry == state.byId.end()) return false;
  for (const auto& d : propertyStatChipTable())
    for (const auto& k : d.countKeys)
      if (auto it = entry->second.find(k); it != entry->second.end() && it->second > 0) return true;
  return false;
}

}  // namespace tenvora

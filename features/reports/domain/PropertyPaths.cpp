/*
 * Finds a property's ancestors and owners and turns them into display text. The upward walks look
 * each parent up by id in the map and use PassedNodes to end on a parent loop. The owner texts
 * share one rule for choosing the owner, so a name and a summary made from the same list agree.
 * Chains hold pointers to the records behind the map, which must outlive them.
 */
#include "features/reports/domain/PropertyPaths.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "core/foundation/EnumNames.h"
#include "core/l10n/Translate.h"
#include "features/property/domain/UnitOrdering.h"

namespace tenvora {

// Records without an id are left out. The map points into the given vector, so it must not be a
// temporary or be resized while the map is in use.
PropertyMap propertyMapOf(const std::vector<Property>& properties) {
  PropertyMap map;
  map.reserve(properties.size());
  for (const Property& p : properties)
    if (p.propertyId) map.insertOrAssign(*p.propertyId, &p);
  return map;
}

namespace {

// Whether the walk has passed this node already: a look back along short chains, a set beyond them.
class PassedNodes {
 public:
  // Records the node and returns true the first time, false on a repeat. The first 32 nodes are
  // searched in the array, with no heap allocation; from the 33rd on only the set is asked.
  bool pass(const Property* node) {
    if (count_ < kLinearLimit) {
      if (std::find(passed_.begin(), passed_.begin() + count_, node) != passed_.begin() + count_) return false;
      passed_[count_++] = node;
      // Copied at the moment the array is full, so every slot holds a node and the set knows the
      // whole chain. Without this, a loop back to an early node would be missed at first.
      if (count_ == kLinearLimit) set_.insert(passed_.begin(), passed_.end());
      return true;
    }
    return set_.insert(node).second;
  }

 private:
  static constexpr size_t kLinearLimit = 32;
  std::array<const Property*, kLinearLimit> passed_;  // the first count_ are set
  size_t count_ = 0;
  std::unordered_set<const Property*> set_;
};

// From the property up through parentId into `out`, property first; up to the top, an id the map lacks or a
// node passed already.
template <class Out>
void walkUp(const Property* node, const PropertyMap& map, Out& out) {
  PassedNodes passed;
  // The check comes before the push, so a loop lists no node twice: A with parent B and B with
  // parent A gives A, B.
  while (node && passed.pass(node)) {
    out.push_back(node);
    if (!node->parentId) break;
    const auto it = map.find(*node->parentId);
    node = it == map.end() ? nullptr : it->second;
  }
}

// Chains are short: walked on the stack, then allocated once at their length.
using Walk = QVarLengthArray<const Property*, 16>;

}  // namespace

std::vector<const Property*> ancestorChain(const std::optional<std::string>& propertyId, const PropertyMap& map) {
  if (!propertyId) return {};
  const auto it = map.find(*propertyId);
  if (it == map.end()) return {};
  Walk walk;
  walkUp(it->second, map, walk);
  // The walk runs from the property upwards; reading it backwards puts the root first.
  return std::vector<const Property*>(walk.rbegin(), walk.rend());
}

void walkAncestors(const Property& property, const PropertyMap& map, QVarLengthArray<const Property*, 16>& out) {
  walkUp(&property, map, out);
}

// An empty owner list counts as none and the search goes on to the parent. A loop, an unknown id
// or a top without owners gives an empty list.
std::vector<PropertyOwner> findOwnersUpChain(const std::optional<std::string>& propertyId, const PropertyMap& map) {
  if (!propertyId) return {};
  PassedNodes passed;
  // Points at the id held by the caller or by a record, so no string is copied per step.
  const std::string* id = &*propertyId;
  while (id) {
    const auto it = map.find(*id);
    if (it == map.end() || !passed.pass(it->second)) return {};
    if (it->second->owners && !it->second->owners->empty()) return *it->second->owners;
    id = it->second->parentId ? &*it->second->parentId : nullptr;
  }
  return {};
}

// The result points into the given list and is valid only as long as that list.
static const PropertyOwner* chosenOwner(const std::vector<PropertyOwner>& owners) {
  for (const PropertyOwner& o : owners)
    if (o.isPrimary) return &o;
  return owners.empty() ? nullptr : &owners.front();
}

std::optional<QString> reportOwnerName(const std::optional<std::string>& propertyId, const PropertyMap& map) {
  return reportOwnerNameOf(findOwnersUpChain(propertyId, map));
}

std::optional<QString> reportOwnerNameOf(const std::vector<PropertyOwner>& owners) {
  if (const PropertyOwner* o = chosenOwner(owners)) return QString::fromStdString(o->name);
  return std::nullopt;
}

QString ownerSummaryText(const std::vector<PropertyOwner>& owners) {
  const PropertyOwner* o = chosenOwner(owners);
  if (!o) return {};
  QString text = QString::fromStdString(o->name);
  // Three owners give the chosen name followed by " (+2 more)".
  if (owners.size() >= 2) text += QStringLiteral(" (+%1 more)").arg(owners.size() - 1);
  return text;
}

QString floorDisplayName(const QString& storedName) { return localizedFloorName(storedName.toStdString()); }

QString reportNodeCaption(const Property& property) {
  // A property without a type matches neither case below and shows its plain name.
  const QString name = QString::fromStdString(property.propertyName);
  if (property.propertyType == PropertyType::room) return translate("room") + " - " + name;
  if (property.propertyType == PropertyType::floor) return floorDisplayName(name);
  return name;
}

QString reportLocationText(std::span<const Property* const> ancestors, bool skipRoot) {
  if (ancestors.empty()) return QStringLiteral("N/A");
  QStringList parts;
  // Skipping the root starts at index 1, so the chain must come root first: a site, building B and
  // room 101 give "B - Room - 101" in English.
  for (size_t i = skipRoot ? 1 : 0; i < ancestors.size(); ++i) parts << reportNodeCaption(*ancestors[i]);
  if (parts.isEmpty()) return QStringLiteral("-");
  return parts.join(" - ");
}

QString propertyTypeText(const Property& property) {
  if (!property.propertyType) return {};
  // The enum's own name is the translation key, so renaming a value also changes the key that is
  // looked up.
  return translate(QString::fromStdString(std::string(enumName(*property.propertyType))));
}

}  // namespace tenvora

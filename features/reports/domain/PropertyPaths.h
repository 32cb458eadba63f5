#pragma once
#include <QString>
#include <QVarLengthArray>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/data/models/Property.h"
#include "features/reports/domain/IdMap.h"

namespace tenvora {

// Properties by id; a later record with the same id replaces an earlier one. The keys view the
// records' own ids, so the map lives no longer than the records.
using PropertyMap = IdMap<Property>;
PropertyMap propertyMapOf(const std::vector<Property>& properties);

// The property and its ancestors through parentId, root first; the walk ends at an id the map
// lacks or at a node it has already passed (damaged data with a parent loop).
std::vector<const Property*> ancestorChain(const std::optional<std::string>& propertyId, const PropertyMap& map);
// The same walk from a property of the map, property first, into `out`.
void walkAncestors(const Property& property, const PropertyMap& map, QVarLengthArray<const Property*, 16>& out);

// A chain of ancestors, root first, that rows share without copying: the chains of many properties live in
// one block, which their copies keep alive.
class AncestorChain {
 public:
  AncestorChain() = default;
  AncestorChain(std::shared_ptr<const void> block, std::span<const Property* const> chain)
      : block_(std::move(block)), chain_(chain) {}

  bool empty() const { return chain_.empty(); }
  size_t size() const { return chain_.size(); }
  const Property* front() const { return chain_.front(); }
  const Property* back() const { return chain_.back(); }
  const Property* operator[](size_t i) const { return chain_[i]; }
  const Property* const* begin() const { return chain_.data(); }
  const Property* const* end() const { return chain_.data() + chain_.size(); }
  operator std::span<const Property* const>() const { return chain_; }

 private:
  std::shared_ptr<const void> block_;
  std::span<const Property* const> chain_;
};

// The owners of the first node, from the property upwards, that has any.
std::vector<PropertyOwner> findOwnersUpChain(const std::optional<std::string>& propertyId, const PropertyMap& map);
// The first primary owner's name, else the first owner's; none without owners.
std::optional<QString> reportOwnerName(const std::optional<std::string>& propertyId, const PropertyMap& map);
// The same name chosen from a list of owners.
std::optional<QString> reportOwnerNameOf(const std::vector<PropertyOwner>& owners);
// The chosen owner followed by " (+n more)" when there are others; empty without owners.
QString ownerSummaryText(const std::vector<PropertyOwner>& owners);

// "Room - 101" for a room, the floor's display name for a floor, else the name.
QString reportNodeCaption(const Property& property);
// The captions joined by " - "; "N/A" for no ancestors, "-" when skipRoot leaves none.
QString reportLocationText(std::span<const Property* const> ancestors, bool skipRoot = false);
// The display name of a stored floor name.
QString floorDisplayName(const QString& storedName);
// The translated type of a property ("Site", "Building", ...); empty without a type.
QString propertyTypeText(const Property& property);

}  // namespace tenvora

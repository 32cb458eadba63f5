#pragma once
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/data/models/Property.h"

namespace tenvora {

// Properties by id; a later record with the same id replaces an earlier one. The keys view the
// records' own ids, so the map lives no longer than the records.
using PropertyMap = std::unordered_map<std::string_view, const Property*>;
PropertyMap propertyMapOf(const std::vector<Property>& properties);

// The property and its ancestors through parentId, root first; the walk ends at an id the map
// lacks or at a node it has already passed (damaged data with a parent loop).
std::vector<const Property*> ancestorChain(const std::optional<std::string>& propertyId, const PropertyMap& map);

// The owners of the first node, from the property upwards, that has any.
std::vector<PropertyOwner> findOwnersUpChain(const std::optional<std::string>& propertyId, const PropertyMap& map);
// The first primary owner's name, else the first owner's; none without owners.
std::optional<QString> reportOwnerName(const std::optional<std::string>& propertyId, const PropertyMap& map);
// The chosen owner followed by " (+n more)" when there are others; empty without owners.
QString ownerSummaryText(const std::vector<PropertyOwner>& owners);

// "Room - 101" for a room, the floor's display name for a floor, else the name.
QString reportNodeCaption(const Property& property);
// The captions joined by " - "; "N/A" for no ancestors, "-" when skipRoot leaves none.
QString reportLocationText(const std::vector<const Property*>& ancestors, bool skipRoot = false);
// The display name of a stored floor name.
QString floorDisplayName(const QString& storedName);
// The translated type of a property ("Site", "Building", ...); empty without a type.
QString propertyTypeText(const Property& property);

}  // namespace tenvora

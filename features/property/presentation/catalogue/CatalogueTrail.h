#pragma once
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/Enums.h"
#include "core/ui/appbar/BreadcrumbChip.h"
#include "features/property/domain/PropertyModel.h"

namespace tenvora {

// "site", "building", "floor", "room" compared without regard to case; anything else gives none.
std::optional<PropertyType> propertyTypeFromText(const std::optional<std::string>& text);
// The type of the nodes listed under a node of this type: site → building → floor → room; none below a room.
std::optional<PropertyType> childTypeOf(const std::optional<std::string>& typeText);

// The crumb of a node: its name, the level route of its type and {"parentId", "title", "propertyType"}.
Breadcrumb breadcrumbFor(const PropertyModel& node);
// Home (translated), the node's loaded ancestors root first, then the node. The walk ends at an id that is
// not loaded, and at an ancestor already collected (a parent link that loops).
std::vector<Breadcrumb> buildBreadcrumbTrail(const PropertyModel& node, const std::vector<PropertyModel>& all);

// For every node id of the list, all nodes below it: direct children in list order, then the descendants of
// the first child, of the second, and so on. A node is never listed below itself, so a loop of parent links
// ends instead of recursing.
using DescendantsMap = std::map<std::string, std::vector<PropertyModel>>;
DescendantsMap buildDescendantsMap(const std::vector<PropertyModel>& properties);

// The first crumb (from 1) whose node the user can no longer see: its id is in no loaded node, and the
// user is a landlord or the id is not granted. None when every crumb is valid.
std::optional<int> firstInvalidCrumbIndex(const std::vector<PropertyModel>& all, const std::vector<Breadcrumb>& trail,
                                          bool isLandlord, const std::set<std::string>& accessibleIds);

// The parent id of a crumb (none for the root crumb).
std::optional<std::string> crumbParentId(const Breadcrumb& crumb);

}  // namespace tenvora

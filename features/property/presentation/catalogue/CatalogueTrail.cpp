/*
 * Places catalogue nodes in the site, building, floor and room hierarchy, using only the flat list
 * of loaded nodes and their parent ids. One path climbs from a node to its outermost loaded
 * ancestor and turns the result into breadcrumbs; another descends and collects everything below
 * each node. Crumbs carry the node id in their arguments, and the validity check reads it back to
 * find the first crumb the user may no longer open. Parent links may be broken or loop, so both
 * walks remember the ids they have met and stop there.
 */
#include "features/property/presentation/catalogue/CatalogueTrail.h"

#include <unordered_map>
#include <unordered_set>

#include "core/l10n/Translate.h"

namespace tenvora {

std::optional<PropertyType> propertyTypeFromText(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const QString t = QString::fromStdString(*text).toLower();
  if (t == "site") return PropertyType::site;
  if (t == "building") return PropertyType::building;
  if (t == "floor") return PropertyType::floor;
  if (t == "room") return PropertyType::room;
  return std::nullopt;
}

std::optional<PropertyType> childTypeOf(const std::optional<std::string>& typeText) {
  const auto type = propertyTypeFromText(typeText);
  if (!type) return std::nullopt;
  switch (*type) {
    case PropertyType::site: return PropertyType::building;
    case PropertyType::building: return PropertyType::floor;
    case PropertyType::floor: return PropertyType::room;
    case PropertyType::room: return std::nullopt;
  }
  return std::nullopt;
}

// Sites, buildings and floors each get the route that lists their children. Rooms have no level
// below them, so they keep "/home", as do nodes whose type is absent or unknown.
Breadcrumb breadcrumbFor(const PropertyModel& node) {
  QString route = QStringLiteral("/home");
  if (const auto type = propertyTypeFromText(node.propertyType)) {
    if (*type == PropertyType::site) route = QStringLiteral("/buildings");
    if (*type == PropertyType::building) route = QStringLiteral("/floors");
    if (*type == PropertyType::floor) route = QStringLiteral("/rooms");
  }
  QVariantMap args;
  // An absent id is stored as an invalid variant instead of an empty string, so crumbParentId can
  // tell "no id" from a real one.
  args.insert("parentId", node.propertyId ? QVariant(QString::fromStdString(*node.propertyId)) : QVariant());
  args.insert("title", QString::fromStdString(node.propertyName));
  args.insert("propertyType", node.propertyType ? QVariant(QString::fromStdString(*node.propertyType)) : QVariant());
  return {QString::fromStdString(node.propertyName), route, args};
}

std::vector<Breadcrumb> buildBreadcrumbTrail(const PropertyModel& node, const std::vector<PropertyModel>& all) {
  std::unordered_map<std::string, const PropertyModel*> byId;
  // The map points into the caller's list, which must stay unchanged during the walk. If an id
  // occurs twice, the later node wins.
  for (const auto& p : all)
    if (p.propertyId) byId[*p.propertyId] = &p;
  std::vector<const PropertyModel*> ancestors;
  std::unordered_set<std::string> seen;
  // Counting the node itself as seen ends a loop that leads back to it before it can appear as its
  // own ancestor.
  if (node.propertyId) seen.insert(*node.propertyId);
  std::optional<std::string> id = node.parentId;
  while (id) {
    const auto it = byId.find(*id);
    if (it == byId.end() || !seen.insert(*id).second) break;
    ancestors.push_back(it->second);
    id = it->second->parentId;
  }
  std::vector<Breadcrumb> trail{{translate("navHome"), QStringLiteral("/home"), {}}};
  // Ancestors were collected nearest first, so they are added in reverse. For room R on floor F in
  // building B, with B not loaded, the trail is home, F, R.
  for (auto a = ancestors.rbegin(); a != ancestors.rend(); ++a) trail.push_back(breadcrumbFor(**a));
  trail.push_back(breadcrumbFor(node));
  return trail;
}

namespace {

struct DescendantWalk {
  std::unordered_map<std::string, std::vector<const PropertyModel*>> children;
  DescendantsMap result;
  std::unordered_set<std::string> open;  // ids whose walk is under way: a child among them closes a loop

  // Each id is worked out once and then answered from result, so shared subtrees are not walked
  // again.
  const std::vector<PropertyModel>& descendants(const std::string& id) {
    if (auto it = result.find(id); it != result.end()) return it->second;
    open.insert(id);
    std::vector<PropertyModel> list;
    const auto kids = children.find(id);
    if (kids != children.end()) {
      // The direct children go in before any deeper node, hence two passes over the same children.
      // If A has children B and C, and B has child D, the list for A is B, C, D.
      for (const PropertyModel* child : kids->second)
        if (!child->propertyId || !open.count(*child->propertyId)) list.push_back(*child);
      for (const PropertyModel* child : kids->second) {
        if (!child->propertyId || open.count(*child->propertyId)) continue;
        const auto& below = descendants(*child->propertyId);
        for (const auto& d : below)
          if (!d.propertyId || *d.propertyId != id) list.push_back(d);
      }
    }
    open.erase(id);
    return result[id] = std::move(list);
  }
};

}  // namespace

DescendantsMap buildDescendantsMap(const std::vector<PropertyModel>& properties) {
  DescendantWalk walk;
  // The child lists hold pointers into properties, but the finished map holds copies, so it can
  // outlive the list. A parent id that belongs to no listed node gets no entry.
  for (const auto& p : properties)
    if (p.parentId) walk.children[*p.parentId].push_back(&p);
  for (const auto& p : properties)
    if (p.propertyId) walk.descendants(*p.propertyId);
  return std::move(walk.result);
}

std::optional<std::string> crumbParentId(const Breadcrumb& crumb) {
  const QVariant v = crumb.arguments.value("parentId");
  if (!v.isValid() || v.isNull()) return std::nullopt;
  return v.toString().toStdString();
}

std::optional<int> firstInvalidCrumbIndex(const std::vector<PropertyModel>& all, const std::vector<Breadcrumb>& trail,
                                          bool isLandlord, const std::set<std::string>& accessibleIds) {
  if (trail.size() <= 1) return std::nullopt;
  std::unordered_set<std::string> loaded;
  for (const auto& p : all)
    if (p.propertyId) loaded.insert(*p.propertyId);
  for (int j = 1; j < int(trail.size()); ++j) {
    const auto id = crumbParentId(trail[j]);
    // A crumb without an id cannot be checked and counts as valid. For the trail home, S, B with
    // only S loaded, a landlord gets 2, while another user with B among the granted ids gets none.
    if (!id || loaded.count(*id)) continue;
    if (isLandlord || !accessibleIds.count(*id)) return j;
  }
  return std::nullopt;
}

}  // namespace tenvora

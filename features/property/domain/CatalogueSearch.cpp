/*
 * Runs a one-off catalogue search and arranges the hits into ordered groups, one per parent. A
 * group key carries both the parent's readable path and its id, so rank and path can be recovered
 * later from the key alone. groupSearchResults builds these keys from one id map, sorts the
 * members of each group, then orders the groups by parent rank and next by path. resultGroupKey
 * and compareResultGroups give the same keys and order for single calls, at the price of
 * rescanning the node list.
 */
#include "features/property/domain/CatalogueSearch.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "features/property/domain/CatalogueIndex.h"
#include "features/property/domain/UnitOrdering.h"

namespace tenvora {
namespace {

using ById = std::unordered_map<std::string, const PropertyModel*>;

// Maps each id to a pointer into `nodes`, so the list must outlive the map and must not be resized
// meanwhile. emplace ignores an id that is already present.
ById firstById(const std::vector<PropertyModel>& nodes) {
  ById out;
  for (const auto& n : nodes)
    if (n.propertyId) out.emplace(*n.propertyId, &n);  // the first of a duplicate id
  return out;
}

// The parent's chain, root first; ends at a missing or repeated id.
std::vector<PropertyModel> chainOf(const std::optional<std::string>& parentId, const ById& byId) {
  std::vector<PropertyModel> up;
  std::unordered_set<std::string> seen;
  // The insert is both record and test: a parent link that returns to an id already climbed ends
  // the loop instead of running forever.
  for (auto p = parentId; p && seen.insert(*p).second;) {
    auto it = byId.find(*p);
    if (it == byId.end()) break;
    up.push_back(*it->second);
    p = it->second->parentId;
  }
  return {up.rbegin(), up.rend()};
}

// Separates path from id inside a key; resultGroupKeyOf writes it, and resultGroupRank and
// resultGroupPath both look for it, so the three must agree.
const char* kParentMark = "_parent_";

std::string pathOf(const std::vector<PropertyModel>& chain) {
  std::string out;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (i) out += "  >  ";
    out += chain[i].propertyName;
  }
  return out;
}

}  // namespace

std::string searchQueryOf(const std::string& text) { return QString::fromStdString(text).toLower().trimmed().toStdString(); }

std::vector<PropertyModel> runCatalogueSearch(const std::vector<PropertyModel>& nodes, const CatalogueSearchInput& in) {
  CatalogueIndex index(nodes);
  // A non-owning handle: the caller's ledger outlives this call.
  if (in.ledger) index.setLedger(std::shared_ptr<const PropertyLedger>(std::shared_ptr<void>(), in.ledger));
  // The index dies with this call, so the matches leave it as copies.
  return index.copies(index.search({.text = in.text, .type = in.type, .filters = in.filters, .unresolvedIds = in.unresolvedIds}));
}

std::string resultGroupKey(const PropertyModel& node, const std::vector<PropertyModel>& nodes) {
  if (!node.parentId) return "root_General";
  return resultGroupKeyOf(chainOf(node.parentId, firstById(nodes)), *node.parentId);
}

int resultGroupRank(const std::string& key, const std::vector<PropertyModel>& nodes) {
  if (key.rfind("root_", 0) == 0) return 0;
  const auto at = key.rfind(kParentMark);
  if (at == std::string::npos) return 99;
  // The id is what follows the last mark: "Block A  >  First Floor_parent_f1" gives "f1". A parent
  // not in the list ranks 99, behind every known type.
  const std::string parent = key.substr(at + std::string(kParentMark).size());
  for (const auto& n : nodes)
    if (n.propertyId == parent) return resultGroupRankOfType(n.propertyType);
  return 99;
}

std::string resultGroupKeyOf(const std::vector<PropertyModel>& chain, const std::string& parentId) {
  return pathOf(chain) + kParentMark + parentId;
}

ResultGroupPath resultGroupPath(const std::string& key) {
  ResultGroupPath out;
  // With an unknown parent the chain is empty and the key starts with the mark, so the path is
  // empty and has no parts. "root_General" has no mark and stays whole as one part.
  const std::string path = key.substr(0, key.find(kParentMark));
  if (path.empty()) return out;
  // The key joins names with two spaces on each side of ">", while the split uses one; trimming
  // removes what remains, so "A  >  B" gives "A" and "B".
  for (const QString& part : QString::fromStdString(path).split(" > ")) {
    out.parts.push_back(part.trimmed().toStdString());
    out.floorOrders.push_back(UnitOrdering::parseFloorName(out.parts.back()).order);
  }
  return out;
}

// Part by part: floor names by their level, other names as texts; a shorter path first.
bool resultPathBefore(const ResultGroupPath& a, const ResultGroupPath& b) {
  for (std::size_t i = 0; i < std::min(a.parts.size(), b.parts.size()); ++i) {
    if (a.parts[i] == b.parts[i]) continue;
    const auto oa = a.floorOrders[i], ob = b.floorOrders[i];
    // Text order applies only when neither name is a floor; if just one is, the two orders decide.
    if (oa == FloorInfo::kUnrecognised && ob == FloorInfo::kUnrecognised) return a.parts[i] < b.parts[i];
    return oa < ob;
  }
  return a.parts.size() < b.parts.size();
}

// Case is ignored, and a missing type ranks 4 like any other type outside the three named.
int resultGroupRankOfType(const std::optional<std::string>& parentType) {
  const std::string t = QString::fromStdString(parentType.value_or("")).toLower().toStdString();
  return t == "site" ? 1 : t == "building" ? 2 : t == "floor" ? 3 : 4;
}

bool compareResultGroups(const std::string& a, const std::string& b, const std::vector<PropertyModel>& nodes) {
  const int ra = resultGroupRank(a, nodes), rb = resultGroupRank(b, nodes);
  if (ra != rb) return ra < rb;
  return resultPathBefore(resultGroupPath(a), resultGroupPath(b));
}

std::vector<ResultGroup> groupSearchResults(const std::vector<PropertyModel>& results, const std::vector<PropertyModel>& nodes) {
  const ById byId = firstById(nodes);
  std::map<std::string, ResultGroup> groups;
  for (const auto& r : results) {
    std::string key;
    std::vector<PropertyModel> chain;
    if (r.parentId) {
      chain = chainOf(r.parentId, byId);
      key = resultGroupKeyOf(chain, *r.parentId);
    } else {
      key = "root_General";
    }
    auto& g = groups[key];
    // Keys are never empty, so an empty one marks a group that the map has just created; later
    // members reuse its parent and chain.
    if (g.key.empty()) {
      g.key = key;
      g.parentId = r.parentId;
      g.chain = std::move(chain);
    }
    g.results.push_back(r);
  }
  std::vector<ResultGroup> out;
  for (auto& [key, g] : groups) {
    g.results = UnitOrdering::sortUnits(g.results);
    out.push_back(std::move(g));
  }
  // Ranks and path parts worked out once per group, not per comparison.
  struct Order {
    int rank;
    ResultGroupPath path;
  };
  // Keyed by group key because the sort moves the groups about, so positions would not stay valid.
  std::unordered_map<std::string, Order> order;
  for (const auto& g : out) {
    int rank = 0;
    if (g.parentId) {
      auto it = byId.find(*g.parentId);
      // Gives the rank resultGroupRank would find, but through the map rather than a scan of all
      // nodes.
      rank = it == byId.end() ? 99 : resultGroupRankOfType(it->second->propertyType);
    }
    order.emplace(g.key, Order{rank, resultGroupPath(g.key)});
  }
  // Groups come out of the map in key order, and the stable sort keeps that order where rank and
  // path are equal.
  std::stable_sort(out.begin(), out.end(), [&](const ResultGroup& x, const ResultGroup& y) {
    const Order& a = order.at(x.key);
    const Order& b = order.at(y.key);
    if (a.rank != b.rank) return a.rank < b.rank;
    return resultPathBefore(a.path, b.path);
  });
  return out;
}

}  // namespace tenvora

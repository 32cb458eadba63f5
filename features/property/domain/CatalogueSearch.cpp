#include "features/property/domain/CatalogueSearch.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <map>
#include <unordered_map>

#include "features/property/domain/UnitOrdering.h"

namespace tenvora {
namespace {

using ById = std::unordered_map<std::string, const PropertyModel*>;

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
  for (auto p = parentId; p && seen.insert(*p).second;) {
    auto it = byId.find(*p);
    if (it == byId.end()) break;
    up.push_back(*it->second);
    p = it->second->parentId;
  }
  return {up.rbegin(), up.rend()};
}

const char* kParentMark = "_parent_";

std::string pathOf(const std::vector<PropertyModel>& chain) {
  std::string out;
  for (std::size_t i = 0; i < chain.size(); ++i) {
    if (i) out += "  >  ";
    out += chain[i].propertyName;
  }
  return out;
}

std::vector<std::string> pathParts(const std::string& key) {
  const std::string path = key.substr(0, key.find(kParentMark));
  std::vector<std::string> parts;
  for (const QString& part : QString::fromStdString(path).split(" > ")) parts.push_back(part.trimmed().toStdString());
  if (path.empty()) parts.clear();
  return parts;
}

}  // namespace

std::string searchQueryOf(const std::string& text) { return QString::fromStdString(text).toLower().trimmed().toStdString(); }

std::vector<PropertyModel> runCatalogueSearch(const std::vector<PropertyModel>& nodes, const CatalogueSearchInput& in) {
  const std::string query = searchQueryOf(in.text);
  const bool filtering = in.filters && hasActiveAdvancedFilters(*in.filters);
  std::vector<PropertyModel> candidates;
  if (query.empty() && !filtering) return candidates;
  static const std::vector<Contract> kNoContracts;
  static const std::vector<Tenant> kNoTenants;
  const auto& contracts = in.ledger ? in.ledger->contracts : kNoContracts;
  const auto& tenants = in.ledger ? in.ledger->tenants : kNoTenants;
  if (query.empty()) {
    candidates = nodes;
  } else {
    const bool needsTenants = in.type == PropertySearchType::tenantName || in.type == PropertySearchType::all;
    const auto matching = needsTenants ? tenantIdsMatching(query, tenants) : std::unordered_set<std::string>{};
    const bool walkUp = in.type != PropertySearchType::propertyArea && in.type != PropertySearchType::bedroomCount &&
                        in.type != PropertySearchType::bathroomCount;
    const ById byId = firstById(nodes);
    // Own matches once per node; the ancestor walk then only looks them up.
    std::unordered_map<const PropertyModel*, bool> own;
    own.reserve(nodes.size());
    const auto ownMatch = [&](const PropertyModel* n) {
      auto it = own.find(n);
      if (it != own.end()) return it->second;
      const bool m = matchesSearch(*n, query, in.type, matching, contracts);
      own.emplace(n, m);
      return m;
    };
    std::unordered_map<std::string, bool> below;  // id -> the node or an ancestor matches
    for (const auto& n : nodes) {
      bool keep = ownMatch(&n);
      if (!keep && walkUp) {
        std::vector<std::string> path;
        std::unordered_set<std::string> seen;
        if (n.propertyId) seen.insert(*n.propertyId);
        for (auto p = n.parentId; p && seen.insert(*p).second;) {
          if (auto known = below.find(*p); known != below.end()) {
            keep = known->second;
            break;
          }
          auto it = byId.find(*p);
          if (it == byId.end()) break;
          path.push_back(*p);
          if (ownMatch(it->second)) {
            keep = true;
            break;
          }
          p = it->second->parentId;
        }
        // Every node on the way has the same answer: its own match or one above it.
        for (const auto& id : path) below.emplace(id, keep);
      }
      if (n.propertyId) below.emplace(*n.propertyId, keep);
      if (keep) candidates.push_back(n);
    }
  }
  if (filtering && in.ledger) {
    static const std::unordered_set<std::string> kNoIds;
    candidates = applyAdvancedFilterPass(nodes, *in.filters, in.unresolvedIds ? *in.unresolvedIds : kNoIds, *in.ledger, candidates);
  }
  return candidates;
}

std::string resultGroupKey(const PropertyModel& node, const std::vector<PropertyModel>& nodes) {
  if (!node.parentId) return "root_General";
  return pathOf(chainOf(node.parentId, firstById(nodes))) + kParentMark + *node.parentId;
}

int resultGroupRank(const std::string& key, const std::vector<PropertyModel>& nodes) {
  if (key.rfind("root_", 0) == 0) return 0;
  const auto at = key.rfind(kParentMark);
  if (at == std::string::npos) return 99;
  const std::string parent = key.substr(at + std::string(kParentMark).size());
  for (const auto& n : nodes)
    if (n.propertyId == parent) {
      const std::string t = QString::fromStdString(n.propertyType.value_or("")).toLower().toStdString();
      return t == "site" ? 1 : t == "building" ? 2 : t == "floor" ? 3 : 4;
    }
  return 99;
}

namespace {

// Paths compared part by part: floor names by their level, other names as texts; a shorter path first.
bool pathBefore(const std::vector<std::string>& pa, const std::vector<std::string>& pb) {
  for (std::size_t i = 0; i < std::min(pa.size(), pb.size()); ++i) {
    if (pa[i] == pb[i]) continue;
    const auto oa = UnitOrdering::parseFloorName(pa[i]).order, ob = UnitOrdering::parseFloorName(pb[i]).order;
    if (oa == 999 && ob == 999) return pa[i] < pb[i];
    return oa < ob;
  }
  return pa.size() < pb.size();
}

int rankOfType(const std::optional<std::string>& type) {
  const std::string t = QString::fromStdString(type.value_or("")).toLower().toStdString();
  return t == "site" ? 1 : t == "building" ? 2 : t == "floor" ? 3 : 4;
}

}  // namespace

bool compareResultGroups(const std::string& a, const std::string& b, const std::vector<PropertyModel>& nodes) {
  const int ra = resultGroupRank(a, nodes), rb = resultGroupRank(b, nodes);
  if (ra != rb) return ra < rb;
  return pathBefore(pathParts(a), pathParts(b));
}

std::vector<ResultGroup> groupSearchResults(const std::vector<PropertyModel>& results, const std::vector<PropertyModel>& nodes) {
  const ById byId = firstById(nodes);
  std::map<std::string, ResultGroup> groups;
  for (const auto& r : results) {
    std::string key;
    std::vector<PropertyModel> chain;
    if (r.parentId) {
      chain = chainOf(r.parentId, byId);
      key = pathOf(chain) + kParentMark + *r.parentId;
    } else {
      key = "root_General";
    }
    auto& g = groups[key];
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
    std::vector<std::string> parts;
  };
  std::unordered_map<std::string, Order> order;
  for (const auto& g : out) {
    int rank = 0;
    if (g.parentId) {
      auto it = byId.find(*g.parentId);
      rank = it == byId.end() ? 99 : rankOfType(it->second->propertyType);
    }
    order.emplace(g.key, Order{rank, pathParts(g.key)});
  }
  std::stable_sort(out.begin(), out.end(), [&](const ResultGroup& x, const ResultGroup& y) {
    const Order& a = order.at(x.key);
    const Order& b = order.at(y.key);
    if (a.rank != b.rank) return a.rank < b.rank;
    return pathBefore(a.parts, b.parts);
  });
  return out;
}

}  // namespace tenvora

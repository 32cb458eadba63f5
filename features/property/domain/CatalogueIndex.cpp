/*
 * Turns a flat property list into tables indexed by small integer keys and answers search, filter
 * and grouping queries from them. The constructor numbers the ids, then builds child lists, upward
 * walks, search texts and groups; setLedger adds tenant and contract facts per key. A query goes
 * through search, which matches text and lets nodes inherit matches from ancestors, then through
 * filterPass, and the resulting positions go to group and resultGroups. Const methods fill memos
 * on first use, and walks share one set of marks, so a walk must finish before another begins. The
 * cache at the end decides which part to rebuild.
 */
#include "features/property/domain/CatalogueIndex.h"

#include <algorithm>
#include <map>

#include "features/property/domain/UnitOrdering.h"

namespace tenvora {

// Keys marked during one walk; a new walk is one counter step, not a clear.
struct CatalogueIndex::Marks {
  // Holds, per key, the number of the walk that last marked it. If walk 3 marks key 5, at[5] is 3,
  // and in walk 4 the key counts as unmarked again without any write.
  std::vector<std::uint32_t> at;
  std::uint32_t walk = 0;
  void begin(std::size_t keys) {
    if (at.size() < keys) at.resize(keys, 0);
    // When the 32-bit counter wraps to 0, zeroed entries would read as marked and old stamps could
    // match later walks, so the stamps are wiped and counting restarts at 1.
    if (++walk == 0) {
      std::fill(at.begin(), at.end(), 0);
      walk = 1;
    }
  }
  // Returns false when this walk has already met the key, which is what ends a loop over cyclic
  // parent links. The key must lie below the count given to begin.
  bool mark(int key) {
    if (at[std::size_t(key)] == walk) return false;
    at[std::size_t(key)] = walk;
    return true;
  }
  bool marked(int key) const { return at[std::size_t(key)] == walk; }
};

// The ledger's facts per key, and the memos that depend on it.
struct CatalogueIndex::Ledger {
  std::vector<int> firstTenant;   // the first tenant assigned to the key, -1 for none
  std::vector<char> anyActive;    // an open contract with a tenant id
  std::vector<char> ownRented;    // an active contract of the first assigned tenant
  // Counts contracts rather than tenants, so two open contracts on one id give 2, the least that
  // passes the doubleOccupied filter.
  std::vector<int> openCount;     // open contracts, tenant or not
  std::vector<char> badOpen;      // an open contract without a known tenant
  struct Person {
    int key = -1;  // the tenant id's key, -1 without id
    std::string fullName, businessName;
    bool hasBusiness = false;
  };
  std::vector<Person> tenants;
  // Number of distinct tenant ids, which sizes the per-query table of matching tenants in search.
  // Several tenant entries with the same id share one key.
  std::size_t tenantKeys = 0;
  struct Open {
    int propertyKey;
    int tenantKey;
  };
  std::vector<Open> openWithTenant;  // open contracts naming a ledger tenant, ledger order
  // Memos: per node (-1 not yet known), per key.
  mutable std::vector<signed char> status, ancestor;
  // These are signed char because -1 means unknown and plain char may be unsigned. They live in
  // Ledger so that a new ledger drops them together with the facts they came from.
  mutable std::vector<signed char> partial, orphan, occupiedBelow;
};

namespace {
constexpr signed char kUnknown = -1;
// Plain case-sensitive substring test, so names are lowered beforehand. An empty query would match
// any text, which is why search handles that case separately.
bool textHas(const std::string& text, const std::string& query) { return text.find(query) != std::string::npos; }
}  // namespace

CatalogueIndex::CatalogueIndex(const std::vector<PropertyModel>& nodes)
    : nodes_(&nodes), tree_(nodes), marks_(std::make_unique<Marks>()) {
  const std::size_t n = nodes.size();
  const auto intern = [this](const std::string& id) {
    // The size is read before the insertion, so a new id gets the next free number and a known id
    // keeps its own. For A, then B with parent A, then C with parent Z, the keys are A=0, B=1,
    // C=2, Z=3.
    auto [it, fresh] = keys_.emplace(id, int(keys_.size()));
    return it->second;
  };
  nodeKey_.resize(n, -1);
  parentKey_.resize(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    if (nodes[i].propertyId) nodeKey_[i] = intern(*nodes[i].propertyId);
    if (nodes[i].parentId) parentKey_[i] = intern(*nodes[i].parentId);
  }
  const std::size_t keyCount = keys_.size();
  // Sized only after the loop above, when parent ids that name no node have their keys too. Such a
  // key keeps -1 here but can still have children.
  firstNode_.assign(keyCount, -1);
  children_.resize(keyCount);
  for (std::size_t i = 0; i < n; ++i) {
    // With duplicate ids the first node in list order represents the id in upward steps, while
    // children_ still records each duplicate under its own parent.
    if (nodeKey_[i] >= 0 && firstNode_[std::size_t(nodeKey_[i])] < 0) firstNode_[std::size_t(nodeKey_[i])] = int(i);
    if (parentKey_[i] >= 0) children_[std::size_t(parentKey_[i])].push_back(std::uint32_t(i));
  }
  descendants_.resize(keyCount);

  // Upward walks: from the parent, each id once, ending after a key that names no node.
  upStart_.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    upStart_.push_back(std::uint32_t(upKeys_.size()));
    marks_->begin(keyCount);
    // Marking the node's own id first ends a cycle before it returns to the start. If A's parent
    // is B and B's parent is A, A's walk is just B; a node that is its own parent gets an empty
    // walk.
    if (nodeKey_[i] >= 0) marks_->mark(nodeKey_[i]);
    for (int p = parentKey_[i]; p >= 0 && marks_->mark(p);) {
      // Stored before the check for a node, so an unresolved parent id still appears as the last
      // key. A ledger entry on that id can therefore count as an ancestor's.
      upKeys_.push_back(p);
      const int j = firstNode_[std::size_t(p)];
      if (j < 0) break;
      p = parentKey_[std::size_t(j)];
    }
  }
  // Closing entry, so that upStart_[i + 1] also bounds the walk of the last node.
  upStart_.push_back(std::uint32_t(upKeys_.size()));

  lowerName_.reserve(n);
  lowerOwners_.resize(n);
  areaText_.reserve(n);
  bedText_.reserve(n);
  bathText_.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const auto& node = nodes[i];
    lowerName_.push_back(lowerText(node.propertyName));
    if (node.owners)
      for (const auto& o : *node.owners) lowerOwners_[i].push_back(lowerText(o.name));
    areaText_.push_back(numberText(node.propertyArea));
    bedText_.push_back(numberText(node.bedroomCount));
    bathText_.push_back(numberText(node.bathroomCount));
  }

  // Room counts come from the tree and do not depend on the ledger, so setLedger leaves them
  // alone.
  roomCounts_.reserve(n);
  for (const auto& node : nodes) roomCounts_.push_back(roomCountsOf(node, tree_));

  // Groups: one per parent key (and one for roots), then put in their order once for every query.
  std::map<std::string, std::uint32_t> byKey;
  // UINT32_MAX means the parent has no group yet. The chain and group key are worked out once per
  // distinct parent, not once per child.
  std::vector<std::uint32_t> groupOfParent(keyCount, UINT32_MAX);
  std::vector<int> groupRank;
  std::vector<ResultGroupPath> groupPath;
  // Returns the number of the group with this key, creating it if needed. Two parents that yield
  // the same key share one group, which keeps the parent id, chain and rank of the first one met.
  const auto addGroup = [&](std::string key, std::optional<std::string> parent, std::vector<std::uint32_t> chain,
                            int rank) {
    auto [it, fresh] = byKey.emplace(key, std::uint32_t(groupKey_.size()));
    if (!fresh) return it->second;
    // The path must be taken from the key before the next line moves the key away.
    groupPath.push_back(resultGroupPath(key));
    groupKey_.push_back(std::move(key));
    groupParent_.push_back(std::move(parent));
    groupChain_.push_back(std::move(chain));
    groupRank.push_back(rank);
    return it->second;
  };
  groupOf_.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const int p = parentKey_[i];
    if (p < 0) {
      groupOf_[i] = addGroup("root_General", std::nullopt, {}, 0);
      continue;
    }
    if (groupOfParent[std::size_t(p)] == UINT32_MAX) {
      std::vector<std::uint32_t> up;
      marks_->begin(keyCount);
      // Collects the ancestors nearest first, starting with the parent itself, and stops at a
      // missing node or a repeated id. For D under C under B under A this gives C, B, A, which the
      // reverse below turns into A, B, C.
      for (int k = p; k >= 0 && marks_->mark(k);) {
        const int j = firstNode_[std::size_t(k)];
        if (j < 0) break;
        up.push_back(std::uint32_t(j));
        k = parentKey_[std::size_t(j)];
      }
      std::reverse(up.begin(), up.end());
      std::vector<PropertyModel> chain;
      for (const auto j : up) chain.push_back(nodes[j]);
      const int parent = firstNode_[std::size_t(p)];
      // A parent id that names no node has no type to rank by and gets 99; roots were given 0
      // above.
      const int rank = parent < 0 ? 99 : resultGroupRankOfType(nodes[std::size_t(parent)].propertyType);
      groupOfParent[std::size_t(p)] =
          addGroup(resultGroupKeyOf(chain, *nodes[i].parentId), nodes[i].parentId, std::move(up), rank);
    }
    groupOf_[i] = groupOfParent[std::size_t(p)];
  }
  // Groups numbered in key order; a query orders the groups it holds by rank and path from there, as the
  // plain grouping does.
  std::vector<std::uint32_t> position(groupKey_.size());
  std::uint32_t at = 0;
  // The map iterates in key order, so position turns a creation number into a sorted one. If "b"
  // was created as 0 and "a" as 1, then position[0] is 1 and position[1] is 0.
  for (const auto& [key, g] : byKey) position[g] = at++;
  const auto reorder = [&](auto& list) {
    std::remove_reference_t<decltype(list)> sorted(list.size());
    for (std::size_t g = 0; g < list.size(); ++g) sorted[position[g]] = std::move(list[g]);
    list = std::move(sorted);
  };
  // The five group lists are parallel and must all move by the same permutation, and groupOf_ has
  // to be renumbered with it, or nodes would point at other groups.
  reorder(groupKey_);
  reorder(groupParent_);
  reorder(groupChain_);
  reorder(groupRank);
  reorder(groupPath);
  groupRank_ = std::move(groupRank);
  groupPath_ = std::move(groupPath);
  for (auto& g : groupOf_) g = position[g];

  unitRank_.resize(n);
  const auto units = UnitOrdering::unitOrder(nodes);
  // Inverts the order into a rank per node: units {2, 0, 1} gives node 2 rank 0, node 0 rank 1 and
  // node 1 rank 2. group can then sort by comparing two integers.
  for (std::size_t at = 0; at < units.size(); ++at) unitRank_[units[at]] = std::uint32_t(at);

  // The queries read l_ without a null check, so an empty ledger part is installed here. It has to
  // come after the keys are complete, since its tables are sized by them.
  setLedger(nullptr);
}

// Defined here because Ledger and Marks are incomplete types in the header, and unique_ptr needs
// the full type to delete them.
CatalogueIndex::~CatalogueIndex() = default;

// Gives -1 both for an absent id and for one the list never mentions. A key of 0 or more does not
// prove that a node exists, as the id may occur only as a parent.
int CatalogueIndex::keyOf(const std::optional<std::string>& id) const {
  if (!id) return -1;
  auto it = keys_.find(*id);
  return it == keys_.end() ? -1 : it->second;
}

std::optional<std::uint32_t> CatalogueIndex::find(const std::string& id) const {
  const int k = keyOf(id);
  if (k < 0 || firstNode_[std::size_t(k)] < 0) return std::nullopt;
  return std::uint32_t(firstNode_[std::size_t(k)]);
}

// Builds a whole new Ledger and swaps it in at the end, which also resets the memos tied to the
// old one. Descendant lists stay, because they depend on the node list alone. A null ledger leaves
// the facts at "no tenant, no contract".
void CatalogueIndex::setLedger(std::shared_ptr<const PropertyLedger> ledger) {
  ledger_ = std::move(ledger);
  auto l = std::make_unique<Ledger>();
  const std::size_t keyCount = keys_.size();
  l->firstTenant.assign(keyCount, -1);
  l->anyActive.assign(keyCount, 0);
  l->ownRented.assign(keyCount, 0);
  l->openCount.assign(keyCount, 0);
  l->badOpen.assign(keyCount, 0);
  l->status.assign(size(), kUnknown);
  l->ancestor.assign(size(), kUnknown);
  l->partial.assign(keyCount, kUnknown);
  l->orphan.assign(keyCount, kUnknown);
  l->occupiedBelow.assign(keyCount, kUnknown);
  if (ledger_) {
    const auto& tenants = ledger_->tenants;
    std::unordered_map<std::string, int> tenantKeys;
    for (std::size_t t = 0; t < tenants.size(); ++t) {
      const auto& tenant = tenants[t];
      Ledger::Person person;
      // Repeated tenant ids map to the key of their first appearance; a tenant without an id keeps
      // -1 and cannot be matched to a contract.
      if (tenant.tenantId) person.key = tenantKeys.emplace(*tenant.tenantId, int(tenantKeys.size())).first->second;
      person.fullName = lowerText(tenant.tenantFirstName + " " + tenant.tenantLastName.value_or(""));
      if (tenant.businessName) {
        person.hasBusiness = true;
        person.businessName = lowerText(*tenant.businessName);
      }
      l->tenants.push_back(std::move(person));
      const int k = keyOf(tenant.propertyId);
      // Only the first tenant in ledger order is kept for a property; later ones do not replace
      // it.
      if (k >= 0 && l->firstTenant[std::size_t(k)] < 0) l->firstTenant[std::size_t(k)] = int(t);
    }
    l->tenantKeys = tenantKeys.size();
    for (const auto& c : ledger_->contracts) {
      // A contract with an end date contributes nothing to the facts below, whatever that date is.
      if (c.contractEndedOn) continue;
      const int k = keyOf(c.propertyId);
      const auto known = c.tenantId ? tenantKeys.find(*c.tenantId) : tenantKeys.end();
      if (known != tenantKeys.end()) l->openWithTenant.push_back({k, known->second});
      if (k < 0) continue;
      const auto at = std::size_t(k);
      ++l->openCount[at];
      // An empty tenant id counts as unknown here, yet it still sets anyActive below, which asks
      // only that the id is present.
      if (!c.tenantId || c.tenantId->empty() || known == tenantKeys.end()) l->badOpen[at] = 1;
      if (!c.tenantId) continue;
      l->anyActive[at] = 1;
      const int first = l->firstTenant[at];
      // Relies on the tenant loop having finished, since firstTenant must be final before
      // contracts are compared with it. A first tenant without an id cannot match, as c.tenantId
      // is set at this point.
      if (first >= 0 && tenants[std::size_t(first)].tenantId == c.tenantId) l->ownRented[at] = 1;
    }
  }
  l_ = std::move(l);
}

// The upward walk of a node: from its parent, each id once, ending after a key that names no node.
template <class Visit>
void CatalogueIndex::walkUp(const NodeRef& r, Visit visit) const {
  // Nodes of the list use the walk stored by the constructor. Copies start from their own
  // parentId, which may differ from the listed node's, so they are walked live below.
  if (r.pos >= 0) {
    for (auto at = upStart_[std::size_t(r.pos)]; at < upStart_[std::size_t(r.pos) + 1]; ++at)
      if (!visit(upKeys_[at])) return;
    return;
  }
  // The marks stay in use while visit runs, so visit must not call anything that begins another
  // walk, such as descendantsOfKey.
  marks_->begin(keys_.size());
  if (r.key >= 0) marks_->mark(r.key);
  for (int p = keyOf(r.node->parentId); p >= 0 && marks_->mark(p);) {
    if (!visit(p)) return;
    const int j = firstNode_[std::size_t(p)];
    if (j < 0) return;
    p = parentKey_[std::size_t(j)];
  }
}

bool CatalogueIndex::ancestorActive(const NodeRef& r) const {
  // The memo is per list position; a copy has no position and is worked out again on each call.
  signed char* memo = r.pos >= 0 ? &l_->ancestor[std::size_t(r.pos)] : nullptr;
  if (memo && *memo != kUnknown) return *memo;
  bool active = false;
  walkUp(r, [&](int p) {
    active = l_->anyActive[std::size_t(p)];
    return !active;
  });
  if (memo) *memo = active;
  return active;
}

const std::vector<std::uint32_t>& CatalogueIndex::descendantsOfKey(int key) const {
  static const std::vector<std::uint32_t> kNone;
  if (key < 0) return kNone;
  // descendants_ is not resized after construction, so the returned reference stays valid for the
  // life of the index.
  auto& memo = descendants_[std::size_t(key)];
  if (memo) return *memo;
  std::vector<std::uint32_t> out;
  marks_->begin(keys_.size());
  // The starting key counts as seen, so a cycle cannot list a node among its own descendants.
  marks_->mark(key);
  // Each group of children is appended whole, then each child's own group, depth first.
  const auto groupOf = [&](int k) {
    std::vector<std::uint32_t> group;
    // The group is filtered completely before anything in it is marked, so siblings sharing an id
    // are both kept. Children without an id cannot be marked and are accepted here.
    for (const auto c : children_[std::size_t(k)])
      if (nodeKey_[c] < 0 || !marks_->marked(nodeKey_[c])) group.push_back(c);
    for (const auto c : group) {
      if (nodeKey_[c] >= 0) marks_->mark(nodeKey_[c]);
      out.push_back(c);
    }
    return group;
  };
  struct Frame {
    std::vector<std::uint32_t> group;
    std::size_t next = 0;
  };
  // An explicit stack keeps deep trees off the call stack. With R over A and B, A over C, C over
  // E, and B over D, the output is A, B, C, E, D.
  std::vector<Frame> stack;
  stack.push_back({groupOf(key)});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.group.size()) {
      stack.pop_back();
      continue;
    }
    // The position advances before the push, because push_back may reallocate the stack and leave
    // top dangling. Children without an id have no key and so open no group.
    const int k = nodeKey_[top.group[top.next++]];
    if (k >= 0) stack.push_back({groupOf(k)});
  }
  memo = std::move(out);
  return *memo;
}

const std::vector<std::uint32_t>& CatalogueIndex::descendants(std::uint32_t node) const {
  return descendantsOfKey(nodeKey_[node]);
}

std::string CatalogueIndex::occupancyOf(const NodeRef& r) const {
  // The memo stores an index into this table: 0 vacant, 1 rented, 2 pending.
  static const std::string kTexts[] = {kVacant, kRentedSp, kPending};
  signed char* memo = r.pos >= 0 ? &l_->status[std::size_t(r.pos)] : nullptr;
  if (memo && *memo != kUnknown) return kTexts[*memo];
  const int key = r.key;
  signed char s = 0;
  // A node without an id is vacant even under a rented parent, since the ancestor check is reached
  // only with a key.
  if (key < 0) {
    s = 0;
  } else if (l_->firstTenant[std::size_t(key)] >= 0) {
    // An assigned tenant decides the status alone: rented if that tenant holds an open contract
    // here, otherwise pending, even when another tenant has one.
    s = l_->ownRented[std::size_t(key)] ? 1 : 2;
  } else if (l_->anyActive[std::size_t(key)] || ancestorActive(r)) {
    s = 1;
  } else {
    // Kept per key, so a listed node and its copies share the answer. One descendant with a tenant
    // or an open contract is enough to make this node rented.
    auto& below = l_->occupiedBelow[std::size_t(key)];
    if (below == kUnknown) {
      below = 0;
      for (const auto d : descendantsOfKey(key)) {
        const int k = nodeKey_[d];
        if (k >= 0 && (l_->firstTenant[std::size_t(k)] >= 0 || l_->anyActive[std::size_t(k)])) {
          below = 1;
          break;
        }
      }
    }
    s = below ? 1 : 0;
  }
  if (memo) *memo = s;
  return kTexts[s];
}

std::string CatalogueIndex::occupancy(std::uint32_t node) const { return occupancyOf(ref(node)); }

bool CatalogueIndex::partialOfKey(int key) const {
  if (key < 0) return false;
  auto& memo = l_->partial[std::size_t(key)];
  if (memo == kUnknown) {
    const auto& below = descendantsOfKey(key);
    std::size_t k = 0;
    for (const auto d : below)
      if (nodeKey_[d] >= 0 && l_->anyActive[std::size_t(nodeKey_[d])]) ++k;
    // Partial means some but not all descendants have an open contract: 1 of 4 is partial, 0 of 4
    // and 4 of 4 are not. The node's own contract is not counted, and descendants without an id
    // raise only the total.
    memo = k > 0 && k < below.size();
  }
  return memo;
}

bool CatalogueIndex::partiallyOccupied(std::uint32_t node) const { return partialOfKey(nodeKey_[node]); }

bool CatalogueIndex::orphanOfKey(int key) const {
  if (key < 0) return false;
  auto& memo = l_->orphan[std::size_t(key)];
  if (memo == kUnknown) {
    // The node's own flag is checked first, so the descendants are visited only when it is clear.
    memo = l_->badOpen[std::size_t(key)];
    if (!memo)
      for (const auto d : descendantsOfKey(key))
        if (nodeKey_[d] >= 0 && l_->badOpen[std::size_t(nodeKey_[d])]) {
          memo = 1;
          break;
        }
  }
  return memo;
}

bool CatalogueIndex::orphanLease(std::uint32_t node) const { return orphanOfKey(nodeKey_[node]); }

RoomCounts CatalogueIndex::roomCounts(std::uint32_t node) const { return roomCounts_[node]; }

RoomCounts CatalogueIndex::roomCountsOfRef(const NodeRef& r) const {
  if (r.pos >= 0) return roomCounts_[std::size_t(r.pos)];
  return roomCountsOf(*r.node, tree_);
}

// Tells a node let by its own contract from one that is rented only through an ancestor or
// descendant. If a tenant is assigned, the contract must be that tenant's.
bool CatalogueIndex::hasOwnTenantContract(int key) const {
  if (key < 0 || !l_->anyActive[std::size_t(key)]) return false;
  return l_->firstTenant[std::size_t(key)] < 0 || l_->ownRented[std::size_t(key)];
}

// marked is indexed by key and must cover all of keys_. The node itself counts as well as what
// lies below it.
bool CatalogueIndex::anyBelow(int key, const std::vector<char>& marked) const {
  if (key < 0) return false;
  if (marked[std::size_t(key)]) return true;
  for (const auto d : descendantsOfKey(key))
    if (nodeKey_[d] >= 0 && marked[std::size_t(nodeKey_[d])]) return true;
  return false;
}

CatalogueIndex::NodeRef CatalogueIndex::ref(std::uint32_t node) const { return {&(*nodes_)[node], nodeKey_[node], int(node)}; }

bool CatalogueIndex::passesFirst(const NodeRef& r, const AdvancedPropertyFilters& f, const std::vector<char>& unresolved) const {
  const auto& n = *r.node;
  if (!f.propertyTypes.empty() && (!n.propertyType || !f.propertyTypes.count(*n.propertyType))) return false;
  // When partial occupancy is among the wanted statuses, a partially occupied node passes this
  // test whatever its own status. Any other node needs its status in the set and, if rented, a
  // contract of its own.
  if (!f.occupancyStatuses.empty() && !(f.occupancyStatuses.count(kPartiallyOccupied) && partialOfKey(r.key))) {
    const std::string s = occupancyOf(r);
    if (!f.occupancyStatuses.count(s)) return false;
    if (s == kRentedSp && !hasOwnTenantContract(r.key)) return false;
  }
  const RoomCounts rooms = roomCountsOfRef(r);
  if (!f.bedroomRange.contains(rooms.bedrooms) || !f.bathroomRange.contains(rooms.bathrooms)) return false;
  // A missing area is tested as 0, so a range that excludes 0 drops the node.
  if (!f.areaRange.contains(n.propertyArea.value_or(0))) return false;
  if (f.doubleOccupied == true && (r.key < 0 || l_->openCount[std::size_t(r.key)] <= 1)) return false;
  // The two filters here work both ways: true keeps nodes with a hit on or below them, false keeps
  // those without one, and unset skips the test.
  if (f.unresolvedTasks && anyBelow(r.key, unresolved) != *f.unresolvedTasks) return false;
  if (f.orphanLease && orphanOfKey(r.key) != *f.orphanLease) return false;
  return true;
}

std::vector<std::size_t> CatalogueIndex::filterRefs(const std::vector<NodeRef>& candidates, const AdvancedPropertyFilters& f,
                                                    const std::unordered_set<std::string>& unresolvedIds) const {
  std::vector<char> unresolved(keys_.size(), 0);
  for (const auto& id : unresolvedIds)
    if (const int k = keyOf(id); k >= 0) unresolved[std::size_t(k)] = 1;
  std::vector<std::size_t> passed;
  for (std::size_t c = 0; c < candidates.size(); ++c)
    if (passesFirst(candidates[c], f, unresolved)) passed.push_back(c);
  // A node gives way to a child of it that passed, unless it is the one the filter asks about.
  std::vector<char> parentOfPassed(keys_.size(), 0);
  // Looks at direct children only. If a grandchild passed but the child between did not, the
  // grandparent is not marked and stays in the result.
  for (const auto p : passed)
    if (const int k = keyOf(candidates[p].node->parentId); k >= 0) parentOfPassed[std::size_t(k)] = 1;
  const bool partialWanted = f.occupancyStatuses.count(kPartiallyOccupied) > 0;
  std::vector<std::size_t> out;
  for (const auto p : passed) {
    const int key = candidates[p].key;
    // Without this step a parent and its passing child would both be listed. A node without an id
    // or children stays, as does one that itself has an unresolved task or is partially occupied
    // when that was asked for.
    const bool keep = key < 0 || children_[std::size_t(key)].empty() ||
                      (f.unresolvedTasks == true && unresolved[std::size_t(key)]) ||
                      (partialWanted && partialOfKey(key)) || !parentOfPassed[std::size_t(key)];
    if (keep) out.push_back(p);
  }
  return out;
}

std::vector<std::uint32_t> CatalogueIndex::filterPass(const std::vector<std::uint32_t>& candidates,
                                                      const AdvancedPropertyFilters& f,
                                                      const std::unordered_set<std::string>& unresolvedIds) const {
  std::vector<NodeRef> refs;
  refs.reserve(candidates.size());
  for (const auto c : candidates) refs.push_back(ref(c));
  std::vector<std::uint32_t> out;
  for (const auto at : filterRefs(refs, f, unresolvedIds)) out.push_back(candidates[at]);
  return out;
}

std::optional<std::vector<PropertyModel>> CatalogueIndex::filterPass(const std::vector<PropertyModel>& candidates,
                                                                     const AdvancedPropertyFilters& f,
                                                                     const std::unordered_set<std::string>& unresolvedIds) const {
  std::vector<NodeRef> refs;
  refs.reserve(candidates.size());
  for (const auto& c : candidates) {
    const int key = keyOf(c.propertyId);
    if (c.propertyId && key < 0) return std::nullopt;  // an id the list does not hold: the index knows nothing of it
    // The reference points into candidates, so it is good only during this call; position -1 makes
    // the helpers work from the copy's own fields.
    refs.push_back({&c, key, -1});
  }
  std::vector<PropertyModel> out;
  for (const auto at : filterRefs(refs, f, unresolvedIds)) out.push_back(candidates[at]);
  return out;
}

bool CatalogueIndex::ownMatch(std::uint32_t node, const std::string& query, PropertySearchType type,
                              const std::vector<char>& tenantHits) const {
  const auto owner = [&] {
    for (const auto& o : lowerOwners_[node])
      if (textHas(o, query)) return true;
    return false;
  };
  // An empty tenantHits means no tenant matched or the field is not searched; otherwise it holds
  // one entry per key.
  const auto tenant = [&] { return nodeKey_[node] >= 0 && !tenantHits.empty() && tenantHits[std::size_t(nodeKey_[node])]; };
  switch (type) {
    case PropertySearchType::propertyName: return textHas(lowerName_[node], query);
    case PropertySearchType::ownerName: return owner();
    case PropertySearchType::tenantName: return tenant();
    case PropertySearchType::propertyArea: return textHas(areaText_[node], query);
    case PropertySearchType::bedroomCount: return textHas(bedText_[node], query);
    case PropertySearchType::bathroomCount: return textHas(bathText_[node], query);
    case PropertySearchType::all:
      return textHas(lowerName_[node], query) || owner() || textHas(areaText_[node], query) ||
             textHas(bedText_[node], query) || textHas(bathText_[node], query) || tenant();
  }
  return false;
}

std::vector<std::uint32_t> CatalogueIndex::search(const CatalogueQuery& q) const {
  const std::string query = searchQueryOf(q.text);
  const bool filtering = q.filters && hasActiveAdvancedFilters(*q.filters);
  std::vector<std::uint32_t> candidates;
  // No text and no active filter gives an empty result, not the whole list.
  if (query.empty() && !filtering) return candidates;
  const std::size_t n = size();
  if (query.empty()) {
    candidates.resize(n);
    for (std::size_t i = 0; i < n; ++i) candidates[i] = std::uint32_t(i);
  } else {
    // The keys of the nodes with an open contract of a tenant whose name matches, once per query.
    std::vector<char> tenantHits;
    // Tenant names are resolved to tenant keys first and then to property keys through the open
    // contracts, so each node needs just one lookup in ownMatch.
    if (ledger_ && (q.type == PropertySearchType::tenantName || q.type == PropertySearchType::all)) {
      std::vector<char> named(l_->tenantKeys, 0);
      bool any = false;
      for (const auto& t : l_->tenants)
        if (t.key >= 0 && (textHas(t.fullName, query) || (t.hasBusiness && textHas(t.businessName, query)))) {
          named[std::size_t(t.key)] = 1;
          any = true;
        }
      if (any) {
        tenantHits.assign(keys_.size(), 0);
        for (const auto& c : l_->openWithTenant)
          if (c.propertyKey >= 0 && named[std::size_t(c.tenantKey)]) tenantHits[std::size_t(c.propertyKey)] = 1;
      }
    }
    // Own matches are computed for the whole list before inheritance, because an ancestor may
    // stand later in the list than its descendant.
    std::vector<char> own(n);
    for (std::size_t i = 0; i < n; ++i) own[i] = ownMatch(std::uint32_t(i), query, q.type, tenantHits);
    // Area, bedroom and bathroom searches match a node's own value only; names, owners and tenants
    // also match through an ancestor, so a hit on a building brings in the rooms below it.
    const bool walkUp = q.type != PropertySearchType::propertyArea && q.type != PropertySearchType::bedroomCount &&
                        q.type != PropertySearchType::bathroomCount;
    for (std::size_t i = 0; i < n; ++i) {
      bool keep = own[i];
      for (auto at = upStart_[i]; !keep && walkUp && at < upStart_[i + 1]; ++at) {
        const int j = firstNode_[std::size_t(upKeys_[at])];
        // Only the last key of a walk can lack a node, so nothing further up is skipped.
        if (j < 0) break;
        keep = own[std::size_t(j)];
      }
      if (keep) candidates.push_back(std::uint32_t(i));
    }
  }
  // Without a ledger the filters are skipped, so a query with filters but no text returns the full
  // list.
  if (filtering && ledger_) {
    static const std::unordered_set<std::string> kNoIds;
    candidates = filterPass(candidates, *q.filters, q.unresolvedIds ? *q.unresolvedIds : kNoIds);
  }
  return candidates;
}

std::vector<HitGroup> CatalogueIndex::group(const std::vector<std::uint32_t>& hits) const {
  std::vector<int> slot(groupKey_.size(), -1);
  std::vector<HitGroup> out;
  for (const auto h : hits) {
    int& s = slot[groupOf_[h]];
    if (s < 0) {
      s = int(out.size());
      out.push_back({groupOf_[h], {}});
    }
    out[std::size_t(s)].nodes.push_back(h);
  }
  // Group numbers follow key order, so this sort makes the result independent of the order of the
  // hits. The stable sort after it then leaves groups of equal rank and path in key order.
  std::sort(out.begin(), out.end(), [](const HitGroup& a, const HitGroup& b) { return a.group < b.group; });
  std::stable_sort(out.begin(), out.end(), [this](const HitGroup& a, const HitGroup& b) {
    if (groupRank_[a.group] != groupRank_[b.group]) return groupRank_[a.group] < groupRank_[b.group];
    return resultPathBefore(groupPath_[a.group], groupPath_[b.group]);
  });
  for (auto& g : out)
    std::sort(g.nodes.begin(), g.nodes.end(), [this](std::uint32_t a, std::uint32_t b) { return unitRank_[a] < unitRank_[b]; });
  return out;
}

std::vector<ResultGroup> CatalogueIndex::resultGroups(const std::vector<HitGroup>& groups) const {
  std::vector<ResultGroup> out;
  out.reserve(groups.size());
  for (const auto& g : groups) {
    ResultGroup r;
    r.key = groupKey_[g.group];
    r.parentId = groupParent_[g.group];
    // The chain holds list positions from the topmost ancestor down to the parent, and is empty
    // for the root group.
    for (const auto c : groupChain_[g.group]) r.chain.push_back((*nodes_)[c]);
    r.results = copies(g.nodes);
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<PropertyModel> CatalogueIndex::copies(const std::vector<std::uint32_t>& hits) const {
  std::vector<PropertyModel> out;
  out.reserve(hits.size());
  for (const auto h : hits) out.push_back((*nodes_)[h]);
  return out;
}

const CatalogueIndex& CatalogueIndexCache::get(const std::vector<PropertyModel>& nodes, std::uint64_t listVersion,
                                               std::shared_ptr<const PropertyLedger> ledger) {
  // The version catches a list changed in place and the address catches a different list. A
  // rebuild destroys the old index, so a reference from an earlier call must not be kept.
  if (!index_ || listVersion != listVersion_ || &index_->nodes() != &nodes) {
    index_ = std::make_unique<CatalogueIndex>(nodes);
    listVersion_ = listVersion;
    ++listBuilds_;
    if (ledger) {
      index_->setLedger(std::move(ledger));
      ++ledgerBuilds_;
    }
  } else if (index_->ledger() != ledger.get()) {
    index_->setLedger(std::move(ledger));
    ++ledgerBuilds_;
  }
  return *index_;
}

}  // namespace tenvora

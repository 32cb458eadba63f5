/*
 * Checks CatalogueIndex against the plain property functions, which serve as the reference, and
 * CatalogueIndexCache by its build counts. generatedPortfolio builds one fixed list of nodes with
 * its ledger; the comparing tests put the same question to the index and to the plain functions
 * and match the answers as labels, in order. The index answers in positions in the node list, so
 * copies() turns hits back into nodes first. The ledger is handed over separately through
 * setLedger and can be absent.
 */
#include <gtest/gtest.h>

#include "features/property/domain/CatalogueIndex.h"
#include "features/property/domain/UnitOrdering.h"

using namespace tenvora;

namespace {

PropertyModel indexNode(std::optional<std::string> id, const std::string& type, std::optional<std::string> parent,
                    const std::string& name) {
  PropertyModel p;
  p.propertyId = std::move(id);
  p.propertyType = type;
  p.parentId = std::move(parent);
  p.propertyName = name;
  return p;
}

// A generated portfolio with every shape the predicates tell apart: own and summed room counts, rooms let,
// pending, double let and orphaned, ended contracts; and broken rows: a parent loop, a missing parent, a
// node without id and a repeated id.
struct Portfolio {
  std::vector<PropertyModel> nodes;
  PropertyLedger ledger;
};

// The seed is fixed, so each run gets the same 60 nodes: 2 sites, 4 buildings, 12 floors and 36
// rooms, then 6 broken rows. The draws share one sequence, so adding or moving a call of next()
// changes the data drawn after it.
Portfolio generatedPortfolio() {
  Portfolio w;
  unsigned seed = 7;
  const auto next = [&seed](unsigned n) {
    // Unsigned arithmetic wraps on overflow, which the generator relies on. The result lies in 0
    // to n - 1, so n must not be 0. With a 32-bit unsigned the first draw is 52332 after the
    // shift, and 52332 % 5 = 2 names room S0B0F0R0 "Room 12 S0B0F0".
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  const std::vector<std::string> floorNames{"Ground Floor", "1st Floor", "2nd Floor", "Basement 1"};
  const std::vector<std::string> roomNames{"101", "B1", "Room 12", "Suite", "7"};
  std::vector<std::string> rooms;
  for (int s = 0; s < 2; ++s) {
    const std::string sid = "S" + std::to_string(s);
    w.nodes.push_back(indexNode(sid, "site", std::nullopt, s ? "Hill" : "Sunrise"));
    if (s) w.nodes.back().bedroomCount = 3;  // a site's own counts stand
    for (int b = 0; b < 2; ++b) {
      const std::string bid = sid + "B" + std::to_string(b);
      w.nodes.push_back(indexNode(bid, "building", sid, b ? "Tower" : "Annex"));
      if (b && s) w.nodes.back().bedroomCount = 4;
      for (int f = 0; f < 3; ++f) {
        const std::string fid = bid + "F" + std::to_string(f);
        // The sum runs from 0 to 4 and wraps: S1B1F2 gives 2 + 1 + 1 = 4, which is "Ground Floor"
        // again.
        w.nodes.push_back(indexNode(fid, "floor", bid, floorNames[std::size_t((f + s + b) % 4)]));
        for (int r = 0; r < 3; ++r) {
          auto room = indexNode(fid + "R" + std::to_string(r), "room", fid, roomNames[next(5)] + " " + fid);
          // A room whose draw is 0 keeps its counts unset, while a count drawn as 0 is stored as a
          // real zero. The predicates have to treat the two cases alike in both implementations.
          if (next(4)) {
            room.bedroomCount = double(next(4));
            room.bathroomCount = next(3) * 0.5;
          }
          if (next(3)) room.propertyArea = 40.0 + next(100);
          if (next(2)) room.owners = std::vector<PropertyOwner>{{.id = "o", .name = "Owner " + std::to_string(next(5))}};
          // The id is read before the move below, after which room can no longer be relied on.
          // Tenants and most contracts draw their room from this list.
          rooms.push_back(*room.propertyId);
          w.nodes.push_back(std::move(room));
        }
      }
    }
  }
  // Shuffled so that children often come before their parents.
  for (std::size_t i = w.nodes.size(); i > 1; --i) std::swap(w.nodes[i - 1], w.nodes[next(unsigned(i))]);
  // L1 and L2 name each other as parent, so a walk up from LR reaches no root and has to notice
  // the loop to end. Being added after the shuffle, the broken rows keep fixed places at the end
  // of the list.
  w.nodes.push_back(indexNode("L1", "floor", "L2", "Loop a"));
  w.nodes.push_back(indexNode("L2", "floor", "L1", "Loop b"));
  w.nodes.push_back(indexNode("LR", "room", "L1", "Loop room"));
  w.nodes.push_back(indexNode("X", "room", "gone", "Lost room"));
  w.nodes.push_back(indexNode(std::nullopt, "room", "S0B0F0", "No id room"));
  // Shares its id with a generated room of S0B1 but hangs under a floor of the other site. The
  // index and the plain functions must resolve the id in the same way.
  w.nodes.push_back(indexNode("S0B1F1R0", "room", "S1B0F2", "Twin room"));

  const std::vector<std::string> first{"Hana", "Abebe", "Sara", "Acme"};
  for (int t = 0; t < 12; ++t) {
    Tenant tenant;
    tenant.tenantId = "T" + std::to_string(t);
    tenant.tenantFirstName = first[std::size_t(t % 4)];
    // T0, T3, T6 and T9 get no last name. The names beginning with "Family1" belong to T1, T10 and
    // T11.
    if (t % 3) tenant.tenantLastName = "Family" + std::to_string(t);
    if (t % 4 == 3) tenant.businessName = "Acme Trading";
    if (t % 5) tenant.propertyId = rooms[next(unsigned(rooms.size()))];
    w.ledger.tenants.push_back(tenant);
  }
  for (int c = 0; c < 20; ++c) {
    Contract contract;
    const unsigned pick = next(8);
    // A pick of 0 leaves the tenant unset, 1 names a tenant that is not in the list, and 3 to 7
    // draw from T0 to T11, so one tenant can hold several contracts.
    if (pick) contract.tenantId = pick == 1 ? "T-unknown" : pick == 2 ? "" : "T" + std::to_string(next(12));
    // The last two contracts sit above room level, on the looped floor L1 and on building S0B1.
    contract.propertyId = c == 19 ? "S0B1" : c == 18 ? "L1" : rooms[next(unsigned(rooms.size()))];
    if (!next(4)) contract.contractEndedOn = DateTime::utc(2025, 1, 1);
    w.ledger.contracts.push_back(contract);
  }
  return w;
}

// The name is part of the label because the id alone cannot tell the twin rooms apart, and a node
// without an id shows "-".
std::string label(const PropertyModel& n) { return n.propertyId.value_or("-") + "/" + n.propertyName; }

std::vector<std::string> labels(const std::vector<PropertyModel>& list) {
  std::vector<std::string> out;
  for (const auto& n : list) out.push_back(label(n));
  return out;
}

std::vector<std::string> labels(const CatalogueIndex& index, const std::vector<std::uint32_t>& hits) {
  return labels(index.copies(hits));
}

// The search as the plain functions define it, node by node.
std::vector<PropertyModel> plainSearch(const Portfolio& w, const std::string& text, PropertySearchType type,
                                       const AdvancedPropertyFilters& f, const std::unordered_set<std::string>& unresolved,
                                       bool ledgerLoaded) {
  // While the ledger is not loaded, text is matched against no tenants and no contracts.
  static const PropertyLedger kNone;
  const PropertyLedger& ledger = ledgerLoaded ? w.ledger : kNone;
  const std::string query = searchQueryOf(text);
  std::vector<PropertyModel> candidates;
  // With neither text nor an active filter the answer is empty, not the whole list.
  if (query.empty() && !hasActiveAdvancedFilters(f)) return candidates;
  for (const auto& n : w.nodes)
    if (query.empty() || matchesSearchOrAncestor(w.nodes, ledger.contracts, n, query, type, ledger.tenants))
      candidates.push_back(n);
  // Without the ledger the text matches go back unfiltered: an empty query with a room filter then
  // returns all 60 nodes.
  if (!hasActiveAdvancedFilters(f) || !ledgerLoaded) return candidates;
  const AdvancedFilterContext c{&w.nodes, &f, &unresolved, &w.ledger};
  std::vector<PropertyModel> passed;
  for (const auto& n : candidates)
    if (matchesAdvancedFilters(n, c)) passed.push_back(n);
  // isMostSpecificMatch weighs a node against the complete list of passed nodes, so this loop
  // cannot be merged with the one above.
  std::vector<PropertyModel> out;
  for (const auto& n : passed)
    if (isMostSpecificMatch(n, c, passed)) out.push_back(n);
  return out;
}

AdvancedPropertyFilters withFilter(std::function<void(AdvancedPropertyFilters&)> change) {
  AdvancedPropertyFilters f = defaultAdvancedFilters();
  change(f);
  return f;
}

// The aliasing constructor joins an empty owner to the ledger's address: the pointer is not null,
// but it counts no references and deletes nothing. The ledger must outlive the index it is given
// to.
std::shared_ptr<const PropertyLedger> borrowed(const PropertyLedger& ledger) {
  return std::shared_ptr<const PropertyLedger>(std::shared_ptr<void>(), &ledger);
}

}  // namespace

TEST(CatalogueIndex, NodeFactsAgreeWithThePlainFunctions) {
  const Portfolio w = generatedPortfolio();
  CatalogueIndex index(w.nodes);
  index.setLedger(borrowed(w.ledger));
  for (std::uint32_t i = 0; i < index.size(); ++i) {
    const auto& n = w.nodes[i];
    SCOPED_TRACE(label(n));
    EXPECT_EQ(labels(index.copies(index.descendants(i))), labels(descendantsOf(n, w.nodes)));
    EXPECT_EQ(index.roomCounts(i), roomCountsOf(n, w.nodes));
    EXPECT_EQ(index.occupancy(i), occupancyStatus(n, w.ledger, w.nodes));
    EXPECT_EQ(index.partiallyOccupied(i), isPartiallyOccupied(n, w.ledger, w.nodes));
    // A node without an id is expected to have no orphan lease; the && answers false before the
    // plain function is asked.
    EXPECT_EQ(index.orphanLease(i), n.propertyId && hasOrphanLease(n, w.ledger, w.nodes));
  }
}

TEST(CatalogueIndex, SearchFiltersAndGroupsAgreeWithThePlainFunctions) {
  const Portfolio w = generatedPortfolio();
  CatalogueIndex index(w.nodes);
  const std::unordered_set<std::string> unresolved{"S0B0F1R2", "S1B1F0", "LR"};
  // The raw texts go to both sides, capitals and outer spaces included, so the preparation of the
  // query is compared too. With 13 queries, 13 filters and 2 ledger states the loops below make
  // 338 searches.
  const std::vector<std::pair<std::string, PropertySearchType>> queries{
      {"", PropertySearchType::all},           {"1", PropertySearchType::all},
      {" ROOM ", PropertySearchType::propertyName}, {"tower", PropertySearchType::propertyName},
      {"loop", PropertySearchType::all},       {"hana", PropertySearchType::tenantName},
      {"acme", PropertySearchType::all},       {"family1", PropertySearchType::tenantName},
      {"owner 3", PropertySearchType::ownerName}, {"2", PropertySearchType::bedroomCount},
      {"0.5", PropertySearchType::bathroomCount}, {"4", PropertySearchType::propertyArea},
      {"zz", PropertySearchType::all}};
  const std::vector<AdvancedPropertyFilters> filters{
      defaultAdvancedFilters(),
      withFilter([](auto& f) { f.propertyTypes = {"room"}; }),
      withFilter([](auto& f) { f.propertyTypes = {"floor", "building"}; }),
      withFilter([](auto& f) { f.occupancyStatuses = {kVacant}; }),
      withFilter([](auto& f) { f.occupancyStatuses = {kRentedSp}; }),
      withFilter([](auto& f) { f.occupancyStatuses = {kPending, kPartiallyOccupied}; }),
      withFilter([](auto& f) { f.bedroomRange = {1, 2}; }),
      withFilter([](auto& f) { f.areaRange = {60, 10000}; }),
      withFilter([](auto& f) { f.unresolvedTasks = true; }),
      withFilter([](auto& f) { f.unresolvedTasks = false; }),
      withFilter([](auto& f) { f.doubleOccupied = true; }),
      withFilter([](auto& f) { f.orphanLease = true; }),
      withFilter([](auto& f) { f.orphanLease = false; })};
  for (const bool ledgerLoaded : {false, true}) {
    // Both rounds use the same index, so this also checks that a ledger can be set on an index
    // that has already answered searches.
    index.setLedger(ledgerLoaded ? borrowed(w.ledger) : nullptr);
    for (const auto& [text, type] : queries)
      for (const auto& f : filters) {
        // f refers into the vector, so the difference of addresses is its position there and names
        // the failing filter.
        SCOPED_TRACE("query '" + text + "' type " + std::to_string(int(type)) + " filter " +
                     std::to_string(&f - filters.data()) + (ledgerLoaded ? " with ledger" : " without ledger"));
        const auto expected = plainSearch(w, text, type, f, unresolved, ledgerLoaded);
        const auto hits = index.search({.text = text, .type = type, .filters = &f, .unresolvedIds = &unresolved});
        // A mismatch ends the test here, since the groups compared below are built from these two
        // lists.
        ASSERT_EQ(labels(index, hits), labels(expected));
        const auto plainGroups = groupSearchResults(expected, w.nodes);
        const auto groups = index.resultGroups(index.group(hits));
        // The sizes must agree before plainGroups is read at g.
        ASSERT_EQ(groups.size(), plainGroups.size());
        for (std::size_t g = 0; g < groups.size(); ++g) {
          EXPECT_EQ(groups[g].key, plainGroups[g].key);
          EXPECT_EQ(groups[g].parentId, plainGroups[g].parentId);
          EXPECT_EQ(labels(groups[g].chain), labels(plainGroups[g].chain));
          EXPECT_EQ(labels(groups[g].results), labels(plainGroups[g].results));
        }
      }
  }
}

TEST(CatalogueIndex, FilterPassOverCopiesMatchesThePositions) {
  const Portfolio w = generatedPortfolio();
  const auto f = withFilter([](auto& f) { f.occupancyStatuses = {kVacant, kPartiallyOccupied}; });
  const std::unordered_set<std::string> none;
  const auto viaList = applyAdvancedFilterPass(w.nodes, f, none, w.ledger, w.nodes);
  CatalogueIndex index(w.nodes);
  index.setLedger(borrowed(w.ledger));
  std::vector<std::uint32_t> all(index.size());
  for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
  EXPECT_EQ(labels(viaList), labels(index, index.filterPass(all, f, none)));
  // A candidate whose id the list does not hold is judged node by node.
  auto stranger = indexNode("Z", "room", "S0B0F0", "Stranger");
  // Z is not in w.nodes, though its parent is, and the ledger holds no contract or tenant for it.
  EXPECT_EQ(labels(applyAdvancedFilterPass(w.nodes, f, none, w.ledger, {stranger})), std::vector<std::string>{"Z/Stranger"});
}

TEST(CatalogueIndex, CacheRebuildsOnANewListVersionOrLedgerAndReusesOtherwise) {
  std::vector<PropertyModel> nodes{indexNode("S", "site", std::nullopt, "Sunrise"), indexNode("R", "room", "S", "Room 1")};
  auto ledger = std::make_shared<PropertyLedger>();
  const auto defaults = defaultAdvancedFilters();
  const auto find = [&](const CatalogueIndex& index, const std::string& text) {
    return labels(index, index.search({.text = text, .type = PropertySearchType::propertyName, .filters = &defaults}));
  };
  CatalogueIndexCache cache;
  const CatalogueIndex* first = &cache.get(nodes, 1, ledger);
  EXPECT_EQ(&cache.get(nodes, 1, ledger), first);
  EXPECT_EQ(cache.listBuilds(), 1);
  EXPECT_EQ(cache.ledgerBuilds(), 1);
  // A new ledger snapshot rebuilds only the ledger part.
  auto later = std::make_shared<PropertyLedger>(*ledger);
  // The copy has equal content but another address, so a fresh snapshot counts as new even when
  // nothing in it changed.
  EXPECT_EQ(&cache.get(nodes, 1, later), first);
  EXPECT_EQ(cache.listBuilds(), 1);
  EXPECT_EQ(cache.ledgerBuilds(), 2);
  EXPECT_EQ(first->ledger(), later.get());
  // A changed list under a new version is indexed anew.
  nodes[1].propertyName = "Suite 9";
  // The vector was changed in place, so version 2 announces the change. The pointer first is not
  // used from here on, as a rebuild may replace what it points to.
  const CatalogueIndex& rebuilt = cache.get(nodes, 2, later);
  EXPECT_EQ(cache.listBuilds(), 2);
  EXPECT_EQ(find(rebuilt, "suite"), std::vector<std::string>{"R/Suite 9"});
  // The old name must be gone from the index, not just joined by the new one.
  EXPECT_TRUE(find(rebuilt, "room").empty());
  EXPECT_EQ(&cache.get(nodes, 2, later), &rebuilt);
  EXPECT_EQ(cache.listBuilds(), 2);
}

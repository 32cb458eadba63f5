/*
 * Checks how the catalogue turns property nodes, leases, tenants and counts into what a card
 * shows, and how few tiles a long grid builds. Most tests build a small tree of nodes, lay leases
 * or tenants over it as facts, derive the card's facts and compare the ribbon, footer, chips or
 * menu entries that follow. The card test goes one step further and feeds derived facts and log
 * counts into a real widget, then records the tabs it asks for. The grid test stands apart and
 * uses plain labels as tiles.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "features/property/domain/UnitOrdering.h"
#include "core/ui/widgets/LazyGrid.h"
#include "features/property/presentation/catalogue/CatalogueLogFigures.h"
#include "features/property/presentation/catalogue/PropertyCardFacts.h"
#include "features/property/presentation/catalogue/PropertyListView.h"
#include "features/property/presentation/catalogue/PropertyStatChips.h"
#include "features/property/presentation/catalogue/widgets/PropertyCard.h"
#include "features/property/presentation/catalogue/widgets/UnresolvedCountBadge.h"

using namespace tenvora;

namespace {

// The id doubles as the name, so a title or name in a result can be traced straight back to its
// node. A node without a parent is a root.
PropertyModel cnode(const std::string& id, const std::string& type, std::optional<std::string> parent = std::nullopt) {
  PropertyModel p;
  p.propertyId = id;
  p.propertyType = type;
  p.propertyName = id;
  p.parentId = std::move(parent);
  return p;
}

CatalogueTenant ctenant(const std::string& id, const std::string& first, std::optional<std::string> last = std::nullopt) {
  return {id, first, std::move(last)};
}

// The lease is stamped as a room's whatever property it is put on, even a building or a floor.
// Only the quick action check below compares that type with the node's; the leases laid on B or
// N100 still count for the card facts.
CatalogueLease clease(const std::string& property, std::optional<CatalogueTenant> t, bool open = true) {
  CatalogueLease l;
  l.propertyId = property;
  l.propertyType = PropertyType::room;
  l.contractOpen = open;
  l.tenant = std::move(t);
  return l;
}

// S > B > F > R1, R2
std::vector<PropertyModel> cportfolio() {
  return {cnode("S", "site"), cnode("B", "building", "S"), cnode("F", "floor", "B"), cnode("R1", "room", "F"),
          cnode("R2", "room", "F")};
}

// Marks both the ledger and the lease list as loaded and copies each node's parent link, the
// root's empty one included. There are no leases or tenants yet, so the unchanged result describes
// a vacant portfolio. Each node must have an id, since it is dereferenced as the key.
CatalogueLeaseFacts cledgerWith(const std::vector<PropertyModel>& nodes) {
  CatalogueLeaseFacts f;
  f.ledgerLoaded = true;
  f.leasesLoaded = true;
  for (const auto& n : nodes) f.ledgerParents[*n.propertyId] = n.parentId;
  return f;
}

// An unknown id gives the first node instead of a failure, so a case must name a node that exists,
// and the list must not be empty.
const PropertyModel& cbyId(const std::vector<PropertyModel>& nodes, const std::string& id) {
  for (const auto& n : nodes)
    if (n.propertyId == id) return n;
  return nodes.front();
}

}  // namespace

TEST(PropertyCardFacts, LeaseTenantRelativesAndTheirViews) {
  const auto nodes = cportfolio();
  const DescendantsMap map = buildDescendantsMap(nodes);
  struct Case {
    const char* what;
    std::string id;
    // Lays the leases and tenants of one case over facts that already hold the whole tree.
    std::function<void(CatalogueLeaseFacts&)> setUp;
    bool hasLease, hasTenant, viaRelative, vacant, pending;
    OccupancyRibbon ribbon;
    FooterAction footer;
  };
  // The case lambdas capture this tenant by reference, so it has to outlive the loop that runs
  // them.
  const auto abebe = ctenant("t1", "Abebe", "Kebede");
  const std::vector<Case> cases{
      {"nothing anywhere", "R1", [](auto&) {}, false, false, false, true, false, OccupancyRibbon::vacant, FooterAction::addTenant},
      {"own lease, same tenant assigned", "R1",
       [&](auto& f) {
         // Lease and assignment both name t1, so nothing is pending and the footer goes to the
         // ledger.
         f.unitLeases["R1"] = clease("R1", abebe);
         f.tenantsByNode["R1"] = {abebe};
       },
       true, true, false, false, false, OccupancyRibbon::rented, FooterAction::tenantLedger},
      {"assigned tenant, no lease", "R1", [&](auto& f) { f.tenantsByNode["R1"] = {abebe}; }, false, true, false, false, true,
       OccupancyRibbon::none, FooterAction::createLease},
      {"lease of one tenant, another assigned first", "R1",
       [&](auto& f) {
         // The lease is t1's but the node's first tenant is t2. The unit counts as rented and as
         // pending at once: the open lease decides the ribbon and the footer, the mismatch only
         // the pending flag.
         f.unitLeases["R1"] = clease("R1", abebe);
         f.tenantsByNode["R1"] = {ctenant("t2", "Sara")};
       },
       true, true, false, false, true, OccupancyRibbon::rented, FooterAction::tenantLedger},
      {"two tenants of one name are still two", "R1",
       [&](auto& f) {
         // The ids t1 and t9 differ although the names are equal. Comparing names would make this
         // case look settled and lose the pending flag.
         f.unitLeases["R1"] = clease("R1", abebe);
         f.tenantsByNode["R1"] = {ctenant("t9", "Abebe", "Kebede")};
       },
       true, true, false, false, true, OccupancyRibbon::rented, FooterAction::tenantLedger},
      {"floor with a leased room", "F", [&](auto& f) { f.unitLeases["R2"] = clease("R2", abebe); }, false, false, true, false,
       false, OccupancyRibbon::occupied, FooterAction::typeButton},
      {"room of a leased building", "R1", [&](auto& f) { f.unitLeases["B"] = clease("B", abebe); }, false, false, true, false,
       false, OccupancyRibbon::occupied, FooterAction::typeButton},
      {"only the lease list, ledger not loaded", "R1",
       [&](auto& f) {
         // Without the ledger only the lease list is read. The closed lease of R1 comes first and
         // must be passed over for the open one behind it. The lease's tenant does not count as an
         // assigned one, so hasTenant stays false and nothing is pending.
         f.ledgerLoaded = false;
         f.leases = {clease("R1", std::nullopt, false), clease("R1", abebe)};
         f.unitLeases["B"] = clease("B", abebe);  // not read without a ledger
       },
       true, false, false, false, false, OccupancyRibbon::rented, FooterAction::tenantLedger},
  };
  for (const auto& c : cases) {
    // Fresh facts for each case, so that no lease or tenant leaks from one case into the next.
    CatalogueLeaseFacts facts = cledgerWith(nodes);
    c.setUp(facts);
    const auto& n = cbyId(nodes, c.id);
    const auto f = deriveCardFacts(n, nodes, map, facts);
    EXPECT_EQ(f.hasLease, c.hasLease) << c.what;
    EXPECT_EQ(f.hasTenant, c.hasTenant) << c.what;
    EXPECT_EQ(f.occupiedViaRelative, c.viaRelative) << c.what;
    EXPECT_EQ(f.isVacant, c.vacant) << c.what;
    EXPECT_EQ(isPending(f), c.pending) << c.what;
    EXPECT_EQ(ribbonFor(f), c.ribbon) << c.what;
    EXPECT_EQ(footerFor(n, f, "title").action, c.footer) << c.what;
  }
  // The lease list alone gives the open lease with its tenant's name on the footer.
  CatalogueLeaseFacts listOnly;
  listOnly.leasesLoaded = true;
  listOnly.leases = {clease("R1", std::nullopt, false), clease("R1", abebe)};
  // Index 3 is R1 in the order of the portfolio: S, B, F, R1, R2.
  const auto f = deriveCardFacts(nodes[3], nodes, map, listOnly);
  EXPECT_EQ(f.leaseTenantName, std::optional<std::string>("Abebe Kebede"));
  // The tenant's name takes the place of the title "R1" that is passed in.
  EXPECT_EQ(footerFor(nodes[3], f, "R1").label.toStdString(), "Abebe Kebede");
  // Leases loading: the footer waits.
  listOnly.leaseLoading = true;
  // The facts are derived again because the loading flag is read through them. It wins over the
  // open lease that is still in the list.
  EXPECT_EQ(footerFor(nodes[3], deriveCardFacts(nodes[3], nodes, map, listOnly), "R1").action, FooterAction::loading);
}

TEST(PropertyCardFacts, AncestorWalkIsCappedAndEndsOnLoops) {
  // A chain of 150 floors above a room; the lease sits at the top, beyond 100 steps.
  std::vector<PropertyModel> nodes;
  CatalogueLeaseFacts facts;
  facts.ledgerLoaded = true;
  // N0 is the root and each N(i) hangs under N(i-1). Seen from the room, N149 is step 1, N100 is
  // step 50 and N0 is step 150.
  for (int i = 0; i < 150; ++i) {
    const std::string id = "N" + std::to_string(i);
    nodes.push_back(cnode(id, "floor", i ? std::optional<std::string>("N" + std::to_string(i - 1)) : std::nullopt));
    // The parent link goes into the ledger facts as well as the node, as the two are handed over
    // separately.
    facts.ledgerParents[id] = nodes.back().parentId;
  }
  nodes.push_back(cnode("R", "room", "N149"));
  facts.unitLeases["N0"] = clease("N0", std::nullopt);
  // The descendants map is empty, so only the walk upwards could find a lease here. N0 is 150
  // steps away and stays out of reach.
  EXPECT_FALSE(deriveCardFacts(nodes.back(), nodes, {}, facts).occupiedViaRelative);
  // At 50 steps this lease is within the cap, which shows that the result above came from the
  // distance and not from a broken chain.
  facts.unitLeases["N100"] = clease("N100", std::nullopt);
  EXPECT_TRUE(deriveCardFacts(nodes.back(), nodes, {}, facts).occupiedViaRelative);
  // A loop: A above C above A; the descendants walk ends too.
  std::vector<PropertyModel> loop{cnode("A", "floor", "C"), cnode("C", "floor", "A")};
  CatalogueLeaseFacts lf;
  lf.ledgerLoaded = true;
  // The same loop in the ledger's links. No lease lies on it, so the walk has to stop by itself
  // and report nothing; a walk without an end would hang the test.
  lf.ledgerParents = {{"A", "C"}, {"C", "A"}};
  EXPECT_FALSE(deriveCardFacts(loop[0], loop, {}, lf).occupiedViaRelative);
}

TEST(PropertyCards, QuickActionMenuStates) {
  CatalogueLeaseFacts facts;
  // The pair reads as lease loading, then open lease found. With nothing loaded both are false.
  EXPECT_EQ(quickActionLeaseState(facts, "R1", PropertyType::room), (QuickActionLeaseState{false, false}));
  facts.leaseLoading = true;
  EXPECT_EQ(quickActionLeaseState(facts, "R1", PropertyType::room), (QuickActionLeaseState{true, false}));
  facts.leaseLoading = false;
  facts.leasesLoaded = true;
  facts.leases = {clease("R1", std::nullopt)};
  EXPECT_EQ(quickActionLeaseState(facts, "R1", PropertyType::room), (QuickActionLeaseState{false, true}));
  // The node's type changed since the contract: it does not count.
  EXPECT_EQ(quickActionLeaseState(facts, "R1", PropertyType::floor), (QuickActionLeaseState{false, false}));

  // Flattens the entries to their keys and marks a disabled one with "(off)", so that order,
  // wording and state are compared in one go.
  const auto labels = [](const std::vector<QuickActionEntry>& e) {
    std::vector<std::string> out;
    for (const auto& x : e) out.push_back(x.labelKey.toStdString() + (x.enabled ? "" : "(off)"));
    return out;
  };
  // The first argument switches between adding and editing the tenant, the lease state between
  // adding, editing and a disabled loading entry. The other entries and their order stay the same.
  EXPECT_EQ(labels(quickActionEntries(false, {false, false})),
            (std::vector<std::string>{"editProperty", "addTenant", "addLease", "ledger", "delete"}));
  EXPECT_EQ(labels(quickActionEntries(true, {true, false})),
            (std::vector<std::string>{"editProperty", "editTenant", "loading(off)", "ledger", "delete"}));
  EXPECT_EQ(labels(quickActionEntries(true, {false, true}))[2], "editLease");
}

TEST(PropertyStatChips, HeaderChipsRebuildRuleAndCardRow) {
  CatalogueCounts loaded;
  // One zero and one kind left out altogether: neither may give a chip, so three of the five kinds
  // remain.
  loaded.byId["B"] = {{"tenants", 1}, {"sites", 0}, {"floors", 3}, {"rooms", 12}};
  // Writes a chip as label=value and appends "~" while it is loading.
  const auto texts = [](const std::vector<StatChipModel>& chips) {
    std::vector<std::string> out;
    for (const auto& c : chips) out.push_back(c.label.toStdString() + "=" + c.value.toStdString() + (c.loading ? "~" : ""));
    return out;
  };
  // Expected labels go through the translation too, so the test holds in whatever language is
  // active. The count of 1 is labelled with the key "tenant", the counts of 3 and 12 with "floors"
  // and "rooms".
  const auto label = [](const char* key, const char* value) { return translate(key).toStdString() + "=" + value; };
  EXPECT_EQ(texts(headerChipsFor(loaded, std::string("B"))),
            (std::vector<std::string>{label("tenant", "1"), label("floors", "3"), label("rooms", "12")}));
  CatalogueCounts zeros;
  zeros.byId["B"] = {{"tenants", 0}};
  // A node that is known to have only zeros shows no chips at all, unlike the unknown node X
  // below, which gets all five as loading.
  EXPECT_TRUE(headerChipsFor(zeros, std::string("B")).empty());
  EXPECT_EQ(headerChipsFor(loaded, std::string("X")).size(), 5u);  // not found: loading chips
  EXPECT_TRUE(headerChipsFor(loaded, std::string("X"))[0].loading);
  CatalogueCounts error{CatalogueCounts::Kind::error, {}, "boom"};
  // The message "boom" is replaced by "!", while "ERR" is shown as it stands.
  EXPECT_EQ(headerChipsFor(error, std::string("B"))[0].value.toStdString(), "!");
  error.message = "ERR";
  EXPECT_EQ(headerChipsFor(error, std::string("B"))[0].value.toStdString(), "ERR");

  CatalogueCounts without;  // loaded, but without B
  CatalogueCounts changed = loaded;
  changed.byId["B"]["rooms"] = 13;
  const CatalogueCounts loading{CatalogueCounts::Kind::loading};
  // Holds pointers to the count objects above, which must live until the loop has ended.
  struct Case {
    const CatalogueCounts* before;
    const CatalogueCounts* after;
    bool rebuild;
  };
  // Chips are rebuilt when B's figures arrive or change, here rooms from 12 to 13. They stay as
  // they are when the new counts are loading or lack B. An error rebuilds even when it is compared
  // with itself.
  for (const auto& c : std::vector<Case>{{&loading, &loaded, true}, {&loaded, &loaded, false}, {&loaded, &changed, true},
                                          {&loaded, &without, false}, {&loaded, &loading, false}, {&error, &error, true}})
    EXPECT_EQ(shouldRebuild(*c.before, *c.after, std::string("B")), c.rebuild);

  std::vector<std::string> row;
  // The number is the chip's fixed position among the five kinds, not its place in the result.
  // Positions 1 and 2 drop out, and floors and rooms still keep 3 and 4.
  for (const auto& [i, v] : countChipValuesFor(loaded, "B")) row.push_back(std::to_string(i) + ":" + v.toStdString());
  EXPECT_EQ(row, (std::vector<std::string>{"0:1", "3:3", "4:12"}));
  // An error fills all five positions, whereas an empty id gives none.
  EXPECT_EQ(countChipValuesFor(error, "B").size(), 5u);
  EXPECT_TRUE(countChipValuesFor(loaded, "").empty());
  EXPECT_TRUE(hasNonZeroCounts(loaded, "B"));
  EXPECT_FALSE(hasNonZeroCounts(zeros, "B"));
}

TEST(PropertyCards, CardShowsTaskModeBadgeAreaAndRestrictedFooter) {
  auto nodes = cportfolio();
  nodes[2].propertyName = "ground floor";
  nodes[2].propertyArea = 99.6;
  const DescendantsMap map = buildDescendantsMap(nodes);
  // Each row holds a node, whether it is an expense, and an amount. For F the first count is its
  // own rows and the second those of the rooms below. F has 1 of its own and 3 below; counting
  // expenses only, R1's first row drops out and leaves 1 and 2. The amount takes in both levels:
  // 10 + 5 + 7 = 22.
  auto figures = std::make_shared<const CatalogueLogFigures>(
      std::vector<OpenLogRow>{{"F", true, 10}, {"R1", false, 0}, {"R1", true, 5}, {"R2", true, 7}},
      std::make_shared<const DescendantsMap>(map));
  EXPECT_EQ(figures->issuesAndExpenses("F"), (UnresolvedLogCounts{1, 3}));
  EXPECT_EQ(figures->expenses("F"), (UnresolvedLogCounts{1, 2}));
  EXPECT_DOUBLE_EQ(figures->expenseAmount("F"), 22);

  std::vector<int> tabs;
  int denied = 0;
  PropertyCardInputs in;
  in.node = nodes[2];
  // The card gets a pointer to the list, so the nodes have to outlive both cards.
  in.allProperties = &nodes;
  in.facts = deriveCardFacts(nodes[2], nodes, map, cledgerWith(nodes));
  in.logCounts = figures->issuesAndExpenses("F");
  in.canManage = true;
  in.openTab = [&](int t) { tabs.push_back(t); };
  PropertyCard card(in);
  EXPECT_TRUE(card.taskMode());
  EXPECT_TRUE(card.showsMainChip());
  EXPECT_EQ(card.mainChipText(), translate("task") + ": " + localizedFloorName("ground floor"));
  EXPECT_EQ(card.title(), localizedFloorName("ground floor"));
  EXPECT_EQ(card.badge()->text().toStdString(), "1|3");
  ASSERT_NE(card.findChild<QWidget*>("areaChip"), nullptr);
  card.chooseQuickAction("lease");
  card.tapFooter();
  // The lease entry asks for tab 2 and the footer of this vacant floor for tab 0, in the order of
  // the two calls.
  EXPECT_EQ(tabs, (std::vector<int>{2, 0}));

  // Restricted: the guarded actions warn and start nothing; the ledger entry still asks.
  in.canManage = false;
  in.node = nodes[3];
  in.facts = deriveCardFacts(nodes[3], nodes, map, cledgerWith(nodes));
  // Drops the two tabs of the first card, or the check for no tabs would fail on them.
  tabs.clear();
  PropertyCard restricted(in);
  for (const char* v : {"edit", "delete", "tenant", "lease"}) restricted.chooseQuickAction(v);
  restricted.tapMainChip();
  restricted.tapFooter();
  EXPECT_TRUE(tabs.empty());
  restricted.chooseQuickAction("ledger");
  EXPECT_EQ(tabs, std::vector<int>{3});
  EXPECT_FALSE(restricted.footerButton()->isActive());
  // The catalogue's own lock, not the sign-in field's one of the same look up.
  ASSERT_NE(restricted.footerButton()->iconView(), nullptr);
  EXPECT_EQ(restricted.footerButton()->iconView()->icon().name, "catalogue_lock");
  (void)denied;
}

TEST(LazyGrid, BuildsOnlyTheRowsNearTheView) {
  // Counts every tile ever made, also those dropped since, while builtTileCount gives only the
  // tiles that exist now.
  int made = 0;
  LazyGrid grid;
  grid.resize(640, 480);
  grid.setTileSize(300, 180);
  // 999 tiles in 3 columns make 333 full rows, the number the height below is built from.
  grid.setItems(999, [&](int, int i) {
    ++made;
    auto* tile = new QLabel(QString::number(i));
    return tile;
  });
  grid.show();
  EXPECT_EQ(grid.columns(), 3);  // 640 px of 300-wide tiles, 8 apart: three that share the width
  // Rows are 188 px apart with their gap, so 480 px show about three rows, or nine tiles. The
  // limit leaves room for some rows beyond the edge but not for a large part of the 999.
  EXPECT_LT(grid.builtTileCount(), 30);
  EXPECT_GT(grid.builtTileCount(), 0);
  const int first = made;
  // The gap is counted after each row, the last one included: 333 * 188 = 62604.
  EXPECT_EQ(grid.contentHeight(), 333 * 180 + 333 * 8);
  // Far down: the first rows are dropped, the new ones built.
  grid.verticalScrollBar()->setValue(grid.contentHeight() / 2);
  // Half of the height is near row 166, far from row 0, whose tiles must be gone rather than just
  // hidden.
  EXPECT_EQ(grid.tileAt(0, 0), nullptr);
  EXPECT_LT(grid.builtTileCount(), 30);
  EXPECT_GT(made, first);
}

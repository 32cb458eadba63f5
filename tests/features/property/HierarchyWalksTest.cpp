/*
 * Checks the upward and downward walks over nodes linked by parent ids, on a small regular tree,
 * on orphaned, id-less and looping nodes, and on one very deep chain. Each test builds a flat list
 * with nodeOf, walks it through ancestorChain or descendantIdSet, and compares the ids. The walks
 * accept either plain containers, a map for the chain and a list for the set, or a PropertyIndex
 * built from the same list.
 */
#include <gtest/gtest.h>

#include "features/property/domain/HierarchyWalks.h"
#include "tests/features/property/PropertyFixtures.h"

using namespace tenvora;
using test::nodeOf;

namespace {
std::vector<PropertyModel> smallTree() {
  return {nodeOf("s", "Site", "site"),          nodeOf("b", "Block", "building", "s"),
          nodeOf("f0", "Ground Floor", "floor", "b"), nodeOf("f1", "1st Floor", "floor", "b"),
          nodeOf("r1", "001", "room", "f0"),    nodeOf("r2", "101", "room", "f1"),
          nodeOf("r3", "102", "room", "f1")};
}
// Nodes without an id are left out of the map, and of two nodes with the same id the later one
// stays.
std::unordered_map<std::string, PropertyModel> byId(const std::vector<PropertyModel>& nodes) {
  std::unordered_map<std::string, PropertyModel> m;
  for (const auto& n : nodes)
    if (n.propertyId) m[*n.propertyId] = n;
  return m;
}
std::vector<std::string> idsOf(const std::vector<PropertyModel>& nodes) {
  std::vector<std::string> out;
  for (const auto& n : nodes) out.push_back(n.propertyId.value_or("?"));
  return out;
}
using Ids = std::unordered_set<std::string>;
}  // namespace

TEST(HierarchyWalks, ChainsRunRootFirstAndSetsHoldEverythingBelow) {
  auto nodes = smallTree();
  // The parent id names no node in the list: the upward walk then ends at the orphan itself, while
  // the downward walk from that absent id still finds it.
  nodes.push_back(nodeOf("orphan", "Lost", "room", "missing-floor"));
  PropertyModel noId = nodeOf("", "No id", "room", "f1");
  // nodeOf sets an id even for an empty string, so it is removed here; the node hangs below f1 and
  // must not turn up in the set of b.
  noId.propertyId.reset();
  nodes.push_back(noId);
  const auto map = byId(nodes);
  EXPECT_EQ(idsOf(ancestorChain("r2", map)), (std::vector<std::string>{"s", "b", "f1", "r2"}));
  EXPECT_EQ(idsOf(ancestorChain("s", map)), (std::vector<std::string>{"s"}));
  EXPECT_EQ(idsOf(ancestorChain("orphan", map)), (std::vector<std::string>{"orphan"}));
  EXPECT_TRUE(ancestorChain("unknown", map).empty());
  EXPECT_TRUE(ancestorChain(std::nullopt, map).empty());

  EXPECT_EQ(descendantIdSet("b", nodes), (Ids{"f0", "f1", "r1", "r2", "r3"}));
  EXPECT_EQ(descendantIdSet("s", nodes).count("s"), 0u);
  EXPECT_TRUE(descendantIdSet("r3", nodes).empty());
  EXPECT_EQ(descendantIdSet("missing-floor", nodes), (Ids{"orphan"}));
  const PropertyIndex index(nodes);
  EXPECT_EQ(idsOf(ancestorChain("r1", index)), (std::vector<std::string>{"s", "b", "f0", "r1"}));
}

TEST(HierarchyWalks, LoopingParentLinksEndEveryWalk) {
  // a -> b -> c -> a, and d hangs below the loop; e is its own parent.
  std::vector<PropertyModel> nodes{nodeOf("a", "A", "site", "c"), nodeOf("b", "B", "building", "a"),
                                   nodeOf("c", "C", "floor", "b"), nodeOf("d", "D", "room", "c"),
                                   nodeOf("e", "E", "room", "e")};
  const auto map = byId(nodes);
  // From d the walk goes c, b, a; the parent of a is c again, already passed, so it stops there
  // and answers root first.
  EXPECT_EQ(idsOf(ancestorChain("d", map)), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(idsOf(ancestorChain("e", map)), (std::vector<std::string>{"e"}));
  // The loop leads back to a, yet the starting id stays out of its own set.
  EXPECT_EQ(descendantIdSet("a", nodes), (Ids{"b", "c", "d"}));
  EXPECT_TRUE(descendantIdSet("e", nodes).empty());
}

TEST(HierarchyWalks, AVeryDeepChainNeedsNoRecursion) {
  constexpr int kDepth = 20000;
  std::vector<PropertyModel> nodes;
  nodes.reserve(kDepth);
  for (int i = 0; i < kDepth; ++i)
    nodes.push_back(nodeOf("n" + std::to_string(i), "N", "room",
                           i ? std::optional<std::string>("n" + std::to_string(i - 1)) : std::nullopt));
  const PropertyIndex index(nodes);
  const auto chain = ancestorChain("n" + std::to_string(kDepth - 1), index);
  ASSERT_EQ(chain.size(), static_cast<size_t>(kDepth));
  EXPECT_EQ(chain.front().propertyId, "n0");
  EXPECT_EQ(descendantIdSet("n0", index).size(), static_cast<size_t>(kDepth - 1));
}

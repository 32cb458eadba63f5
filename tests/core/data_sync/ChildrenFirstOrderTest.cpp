/*
 * Checks the order in which records that refer to parents are deleted: a child comes before its
 * parent, so no parent goes while a listed child still points to it. A table of small cases covers
 * chains, forests, cycles and duplicates, and one long chain covers depth.
 */
#include <gtest/gtest.h>

#include "core/data/sync/ChildrenFirstOrder.h"

namespace tenvora {
namespace {

using Ids = std::vector<std::string>;

struct OrderCase {
  const char* name;
  Ids ids;
  ParentMap parents;
  Ids expected;
};

TEST(OrderChildrenFirst, ChainsForestsAndCycles) {
  // Each root is finished with its descendants before the next root starts, so a1, a2 and a come
  // before b1 and b. Ids that no root reaches, such as x and y pointing at each other, follow at
  // the end in job order, so none is lost.
  const OrderCase cases[] = {
      {"chain in job order", {"site", "building", "floor"}, {{"building", "site"}, {"floor", "building"}},
       {"floor", "building", "site"}},
      {"chain in reverse job order", {"room", "floor", "site", "building"},
       {{"building", "site"}, {"floor", "building"}, {"room", "floor"}},
       {"room", "floor", "building", "site"}},
      {"forest: siblings keep job order", {"a", "b", "a1", "b1", "a2"},
       {{"a1", "a"}, {"a2", "a"}, {"b1", "b"}},
       {"a1", "a2", "a", "b1", "b"}},
      {"parent outside the list makes a root", {"floor", "room"}, {{"floor", "site-not-deleted"}, {"room", "floor"}},
       {"room", "floor"}},
      {"two-cycle no root reaches", {"x", "y", "lone"}, {{"x", "y"}, {"y", "x"}}, {"lone", "x", "y"}},
      {"cycle hanging below a root", {"r", "c1", "c2"}, {{"c1", "c2"}, {"c2", "c1"}, {"r", "none"}},
       {"r", "c1", "c2"}},
      {"self parent", {"s", "t"}, {{"s", "s"}}, {"t", "s"}},
      {"duplicates once", {"a", "b", "a"}, {{"b", "a"}}, {"b", "a"}},
      {"empty", {}, {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(orderChildrenFirst(c.ids, c.parents), c.expected) << c.name;
}

// With one call per level, 50000 levels could overflow the stack. Each parent is listed before its
// child here, so the result is the exact reverse of the input.
TEST(OrderChildrenFirst, DeepChainNeedsNoRecursion) {
  Ids ids;
  ParentMap parents;
  const int n = 50000;
  for (int i = 0; i < n; ++i) {
    ids.push_back("p" + std::to_string(i));
    if (i > 0) parents["p" + std::to_string(i)] = "p" + std::to_string(i - 1);
  }
  const Ids ordered = orderChildrenFirst(ids, parents);
  ASSERT_EQ(ordered.size(), static_cast<size_t>(n));
  EXPECT_EQ(ordered.front(), "p49999");
  EXPECT_EQ(ordered.back(), "p0");
}

}  // namespace
}  // namespace tenvora

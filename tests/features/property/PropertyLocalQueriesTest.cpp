/*
 * Checks the queries that summarize open logs per node: id sets, counts split between a node and
 * everything below it, and expense sums. The fixture writes logs to a real local store, while the
 * tree exists just as the node list handed to the queries. Some queries look at the whole store
 * and others at the given list, and the logs of node o, which is not in the list, tell the two
 * apart.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "features/property/data/PropertyLocalQueries.h"
#include "tests/features/property/PropertyFixtures.h"
#include "tests/support/EventLoop.h"
#include "tests/support/EveryPropertyVisible.h"

using namespace tenvora;
using test::nodeOf;

namespace {

class UnresolvedSummaries : public ::testing::Test {
 protected:
  void SetUp() override {
    data = test::openLocalRepository(dir.path(), clock);
    ASSERT_TRUE(data);
    queries = std::make_shared<PropertyLocalQueries>(data, test::everyPropertyVisible(data));
    // site s > building b > floors f0 (room r1) and f1 (rooms r2, r3); o is another owner's site.
    nodes = {nodeOf("s", "Site", "site"), nodeOf("b", "Block", "building", "s"),
             nodeOf("f0", "Ground Floor", "floor", "b"), nodeOf("f1", "1st Floor", "floor", "b"),
             nodeOf("r1", "001", "room", "f0"), nodeOf("r2", "101", "room", "f1"), nodeOf("r3", "102", "room", "f1")};
    log("r1", "issue", std::nullopt, false);
    log("r1", "issue", std::nullopt, false);
    log("r1", "expense", 30.0, false);
    log("r2", "expense", 100.0, false);
    log("r2", "expense", std::nullopt, false);  // counted, adds 0
    log("r3", "expense", 999.0, true);          // paid: counted nowhere
    log("f1", "issue", std::nullopt, false);
    log("f1", "note", std::nullopt, false);     // notes are no open work
    log("o", "expense", 5000.0, false);         // outside the listed nodes
  }
  // Each call takes a fresh id, so a second identical log adds a row instead of replacing the
  // first. A resolved log gets the current time as its resolution, which is what marks an expense
  // as paid.
  void log(const std::string& node, const std::string& type, std::optional<double> amount, bool resolved) {
    PropertyLog l;
    l.logId = "l" + std::to_string(next++);
    l.propertyId = node;
    l.logType = type;
    l.title = "t";
    l.amount = amount;
    if (resolved) l.resolvedAt = clock->now();
    ASSERT_TRUE(data->upsertLocalOnly(l).ok());
  }
  // A failed query is recorded and replaced by an empty value, so the test goes on to its next
  // check.
  template <class T>
  T run(QCoro::Task<Result<T>>&& task) {
    auto r = test::runTask(std::move(task));
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.failure().message);
    return r.ok() ? r.value() : T{};
  }

  int next = 0;
  // Declared before the store, so the folder outlives the database opened in it.
  QTemporaryDir dir;
  std::shared_ptr<test::FakeClock> clock = std::make_shared<test::FakeClock>();
  std::shared_ptr<DataRepository> data;
  std::shared_ptr<PropertyLocalQueries> queries;
  std::vector<PropertyModel> nodes;
};
using Ids = std::unordered_set<std::string>;
}  // namespace

TEST_F(UnresolvedSummaries, IdSetsCountsAndAmounts) {
  EXPECT_EQ(run(queries->unresolvedLogPropertyIds()), (Ids{"r1", "r2", "f1", "o"}));
  EXPECT_EQ(run(queries->unresolvedExpensePropertyIds()), (Ids{"r1", "r2", "o"}));
  // Store-wide: 30 + 100 + 0 + 5000 gives 5130 over 4 logs; the paid 999 is left out.
  EXPECT_EQ(run(queries->unresolvedExpenseTotals()), (UnresolvedExpenseTotals{4, 5130.0}));

  // The first number belongs to the node itself, the second to the nodes below: r1 has two issues
  // and one expense of its own and no children.
  EXPECT_EQ(run(queries->countUnresolvedIssuesAndExpenses(nodes, "r1")), (UnresolvedLogCounts{3, 0}));
  // f1 has one issue of its own, its note not counted, and below it the two open expenses of r2.
  EXPECT_EQ(run(queries->countUnresolvedIssuesAndExpenses(nodes, "f1")), (UnresolvedLogCounts{1, 2}));
  EXPECT_EQ(run(queries->countUnresolvedExpenses(nodes, "b")), (UnresolvedLogCounts{0, 3}));
  EXPECT_EQ(run(queries->countUnresolvedLogs(nodes, {"note"}, "s")), (UnresolvedLogCounts{0, 1}));
  // 30 from r1 and 100 from r2, reached through the floors; a node's own expenses count too, as
  // the next check on r2 shows.
  EXPECT_DOUBLE_EQ(run(queries->unresolvedExpenseAmount("b", nodes)), 130.0);
  EXPECT_DOUBLE_EQ(run(queries->unresolvedExpenseAmount("r2", nodes)), 100.0);
  EXPECT_DOUBLE_EQ(run(queries->unresolvedExpenseAmount("r3", nodes)), 0.0);
}

TEST_F(UnresolvedSummaries, TheExpenseListCoversOnlyTheListedNodes) {
  // Rooms r1 and r2 hold the three open expenses; r3 is missing because its single expense is
  // paid.
  const auto summary = run(queries->unresolvedExpenseProperties(nodes));
  EXPECT_EQ(test::namesOf(summary.nodes), (std::vector<std::string>{"001", "101"}));
  // Not the store-wide 4 and 5130: node o is not in the list.
  EXPECT_EQ(summary.count, 3);
  EXPECT_DOUBLE_EQ(summary.total, 130.0);
  // With just the site in the list, the rooms' expenses are out of reach and the result is empty.
  const auto none = run(queries->unresolvedExpenseProperties({nodeOf("s", "Site", "site")}));
  EXPECT_TRUE(none.nodes.empty());
  EXPECT_EQ(none.count, 0);
}

TEST_F(UnresolvedSummaries, ManyIdsAndAFailingStore) {
  // A subtree larger than SQLite's bound-parameter limit still reads in one query.
  std::vector<PropertyModel> wide{nodeOf("top", "Top", "site")};
  for (int i = 0; i < 40000; ++i) wide.push_back(nodeOf("w" + std::to_string(i), "R", "room", "top"));
  // The log sits on the last of the 40000 rooms, so a read that lost the tail of the id list would
  // give 0 instead of 7.
  log("w39999", "expense", 7.0, false);
  EXPECT_DOUBLE_EQ(run(queries->unresolvedExpenseAmount("top", wide)), 7.0);
  EXPECT_EQ(run(queries->countUnresolvedExpenses(wide, "top")), (UnresolvedLogCounts{0, 1}));

  // Has to come last, as no log can be read afterwards. A store error must surface as a failure,
  // not as a total or count of zero.
  data->database().exec("DROP TABLE local.PropertyLog");
  EXPECT_FALSE(test::runTask(queries->unresolvedExpenseTotals()).ok());
  EXPECT_FALSE(test::runTask(queries->countUnresolvedExpenses(nodes, "b")).ok());
}

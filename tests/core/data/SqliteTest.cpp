/*
 * Exercises the SQLite wrapper against real databases: bound values, access to columns by name,
 * and transactions that end with their scope. The first test works in memory, while the second
 * uses a file because it also checks the journal mode.
 */
#include <gtest/gtest.h>

#include "core/data/sqlite/Sqlite.h"
#include "tests/support/TempHome.h"

using namespace tenvora::sqlite;

TEST(Sqlite, BindsValuesAndReadsRowsByColumn) {
  auto db = Database::open(":memory:");
  db->exec("CREATE TABLE t (_local_id INTEGER PRIMARY KEY AUTOINCREMENT, name VARCHAR, n INTEGER, r DOUBLE)");
  // The quote and the SQL inside the text must come back verbatim, since a bound value is never
  // parsed as a statement.
  db->execute("INSERT INTO t (name, n, r) VALUES (?, ?, ?)", {std::string("a'; DROP TABLE t; --"), std::int64_t{5}, 1.5});
  db->execute("INSERT INTO t (name, n, r) VALUES (?, ?, ?)", {Null{}, Null{}, Null{}});
  auto rows = db->query("SELECT * FROM t ORDER BY _local_id");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text("name"), "a'; DROP TABLE t; --");
  EXPECT_EQ(rows[0].integer("n"), 5);
  EXPECT_EQ(rows[0].real("r"), 1.5);
  EXPECT_TRUE(isNull(rows[1]["name"]));
  EXPECT_EQ(db->columnsOf("t"), (std::vector<std::string>{"_local_id", "name", "n", "r"}));
}

TEST(Sqlite, TransactionRollsBackUnlessCommittedAndNests) {
  // Declared before the database, so the connection is destroyed before the directory holding its
  // file.
  tenvora::test::TempHome home;
  auto db = Database::open((home.path() + "/x.db").toStdString());
  db->exec("CREATE TABLE t (v INTEGER)");
  {
    // Leaving the block without commit undoes the insert.
    auto tx = db->transaction();
    db->execute("INSERT INTO t VALUES (1)");
  }
  EXPECT_TRUE(db->query("SELECT * FROM t").empty());
  {
    auto outer = db->transaction();
    db->execute("INSERT INTO t VALUES (1)");
    {
      auto inner = db->transaction();
      db->execute("INSERT INTO t VALUES (2)");
    }  // inner rolled back only
    // The inner transaction has already ended, so this keeps 1 and not 2.
    outer.commit();
  }
  EXPECT_EQ(db->query("SELECT * FROM t").size(), 1u);
  EXPECT_THROW(db->execute("INSERT INTO missing VALUES (1)"), Error);
  // An in-memory database could not report "wal" here.
  EXPECT_EQ(db->queryOne("PRAGMA journal_mode")->text("journal_mode"), "wal");
  EXPECT_EQ(db->queryOne("PRAGMA synchronous")->integer("synchronous"), 2);
}

/*
 * Runs the migration history against SQLite, in memory except for the last test, and checks the
 * schema, the rows and the recorded versions it leaves. applyMigrations is tried on a new
 * database, on one that has part of the history and on ones where a step fails; on success it
 * returns the versions applied in that call. describeColumns and kNewestSchema pin the tables
 * column by column, while schemaText and schemaShape compare whole databases, the first by exact
 * SQL text and the second by structure. The last test opens the database file through
 * openLocalDatabase.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/data/schema/LocalDatabase.h"
#include "core/data/schema/MigrationRunner.h"
#include "core/data/schema/SchemaMigrations.h"
#include "tests/core/data_models/SchemaHelpers.h"
#include "tests/support/TempHome.h"

using namespace tenvora;
using namespace tenvora::test;
using sqlite::Value;

namespace {

// Expected tables with their columns in order, in the form describeColumns returns: name, type,
// then PRIMARY KEY or UNIQUE. NOT NULL and defaults do not show in that form. The comparison is by
// vector, so a column moved within its table fails even if nothing else changed. A migration that
// changes a table's columns needs its entry here updated.
const std::map<std::string, std::vector<std::string>> kNewestSchema{
    {"Property",
     {"_local_id INTEGER PRIMARY KEY", "property_id VARCHAR UNIQUE", "parent_id VARCHAR", "user_id VARCHAR",
      "property_name VARCHAR", "property_area DOUBLE", "property_address VARCHAR", "property_picture_urls TEXT",
      "created_by VARCHAR", "property_type VARCHAR", "property_condition VARCHAR", "owners TEXT",
      "updated_at DATETIME", "bedroom_count DOUBLE", "bathroom_count DOUBLE"}},
    {"SummaryCount",
     {"_local_id INTEGER PRIMARY KEY", "property_id VARCHAR UNIQUE", "user_id VARCHAR", "parent_id VARCHAR",
      "property_counts TEXT", "property_type TEXT"}},
    {"SummaryCountTotal",
     {"_local_id INTEGER PRIMARY KEY", "total_sites INTEGER", "total_buildings INTEGER", "total_floors INTEGER",
      "total_rooms INTEGER", "total_tenants INTEGER", "user_id VARCHAR UNIQUE", "total_count_type VARCHAR UNIQUE"}},
    {"Agreement",
     {"_local_id INTEGER PRIMARY KEY", "agreement_id VARCHAR UNIQUE", "contract_id VARCHAR", "payment_cycle INTEGER",
      "rent_price DOUBLE", "user_id VARCHAR", "property_id VARCHAR", "created_by VARCHAR", "updated_at DATETIME"}},
    {"Contract",
     {"_local_id INTEGER PRIMARY KEY", "contract_id VARCHAR UNIQUE", "user_id VARCHAR", "tenant_id VARCHAR",
      "property_id VARCHAR", "contract_start_date DATETIME", "contract_ended_on DATETIME", "created_by VARCHAR",
      "government_contract_url VARCHAR", "property_type VARCHAR", "updated_at DATETIME", "contract_end_date DATETIME",
      "is_duration_preferred BOOLEAN"}},
    {"Payment",
     {"_local_id INTEGER PRIMARY KEY", "payment_id VARCHAR UNIQUE", "agreement_id VARCHAR",
      "actual_payed_date DATETIME", "paid_amount DOUBLE", "paid_for_cycle INTEGER", "user_id VARCHAR",
      "property_id VARCHAR", "created_by VARCHAR", "updated_at DATETIME"}},
    {"Tenant",
     {"_local_id INTEGER PRIMARY KEY", "tenant_id VARCHAR UNIQUE", "tenant_first_name VARCHAR",
      "tenant_last_name VARCHAR", "business_name VARCHAR", "tenant_phone VARCHAR", "tenant_picture_url VARCHAR",
      "tenant_id_url VARCHAR", "property_id VARCHAR", "user_id VARCHAR", "created_by VARCHAR",
      "updated_at DATETIME"}},
    {"UserPropertyAccess",
     {"_local_id INTEGER PRIMARY KEY", "user_id VARCHAR", "id VARCHAR UNIQUE", "property_id VARCHAR",
      "updated_at DATETIME"}},
    {"PropertyLog",
     {"_local_id INTEGER PRIMARY KEY", "log_id VARCHAR UNIQUE", "property_id VARCHAR", "user_id VARCHAR",
      "log_type VARCHAR", "title VARCHAR", "description VARCHAR", "amount DOUBLE", "created_at DATETIME",
      "resolved_at DATETIME", "updated_at DATETIME", "metadata TEXT"}},
};

// Copies the oldest n migrations, which gives the history as an older database knows it. n must
// not exceed the size of the full history, since nothing checks the iterator range.
std::vector<Migration> firstMigrations(size_t n) {
  const auto& all = schemaMigrations();
  return {all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n)};
}

// Exact snapshot of the schema. SQLite keeps no SQL for the indexes it makes itself for UNIQUE
// columns, so their NULL sql becomes empty text while the name still counts.
std::vector<std::string> schemaText(sqlite::Database& db) {
  std::vector<std::string> out;
  for (const auto& row : db.query("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"))
    out.push_back(*row.text("name") + ": " + row.text("sql").value_or(""));
  return out;
}

TEST(Migrations, ThirtySixInAscendingOrderEndingAtTheNewest) {
  const auto& all = schemaMigrations();
  ASSERT_EQ(all.size(), 36u);
  EXPECT_EQ(all.front().version, 20250530215038);
  EXPECT_EQ(all.back().version, kNewestSchemaVersion);
  // Strictly less, so two migrations with the same version fail as well.
  for (size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].version, all[i].version);
  // The undo of the index migration drops that index.
  const auto& index = all[28];
  // Index 28 is the 29th migration, the first that a database holding 28 still lacks.
  ASSERT_EQ(index.down.size(), 1u);
  EXPECT_EQ(std::get<DropIndex>(index.down[0]).name, "index_UserPropertyAccess_on_id");
}

TEST(Migrations, FreshDatabaseEndsAtTheNewestSchema) {
  auto db = sqlite::Database::open(":memory:");
  auto applied = applyMigrations(*db, schemaMigrations());
  ASSERT_TRUE(applied) << applied.failure().message;
  EXPECT_EQ(applied.value().size(), 36u);
  EXPECT_EQ(recordedVersions(*db).size(), 36u);
  EXPECT_EQ(currentSchemaVersion(*db), kNewestSchemaVersion);

  // MigrationVersions is not in kNewestSchema, so it is added by hand; it goes in ahead of
  // Agreement, which is why the list is sorted afterwards. The sqlite_sequence table that SQLite
  // adds for AUTOINCREMENT is left out by userTables.
  std::vector<std::string> expectedTables{"MigrationVersions"};
  for (const auto& [table, columns] : kNewestSchema) {
    expectedTables.push_back(table);
    EXPECT_EQ(describeColumns(*db, table), columns) << table;
  }
  std::sort(expectedTables.begin(), expectedTables.end());
  EXPECT_EQ(userTables(*db), expectedTables);
  for (const char* name : {"index_UserPropertyAccess_on_id", "index_PropertyLog_on_property_id",
                           "index_PropertyLog_on_log_type", "index_PropertyLog_on_resolved_at",
                           "index_Property_on_user_id", "index_Property_on_parent_id",
                           "index_PropertyLog_on_log_type_resolved_at", "index_Contract_on_user_id_contract_ended_on",
                           "index_Agreement_on_contract_id", "index_Payment_on_agreement_id"})
    EXPECT_TRUE(db->queryOne("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {std::string(name)}))
        << name;
  EXPECT_TRUE(db->query("SELECT * FROM SummaryCount").empty());
  EXPECT_TRUE(db->query("SELECT * FROM SummaryCountTotal").empty());

  // A second run finds the versions recorded and applies nothing, so repeated starts leave the
  // database alone.
  auto again = applyMigrations(*db, schemaMigrations());
  ASSERT_TRUE(again);
  EXPECT_TRUE(again.value().empty());
  EXPECT_EQ(recordedVersions(*db).size(), 36u);
}

TEST(Migrations, OlderDatabaseGetsExactlyTheMissingOnesAndKeepsItsRows) {
  auto db = sqlite::Database::open(":memory:");
  // Stops after 28 of the 36 migrations, so eight remain. The rows below are inserted in this
  // older layout, with columns such as contract_duration and issues that are gone at the newest
  // schema.
  ASSERT_TRUE(applyMigrations(*db, firstMigrations(28)));
  ASSERT_EQ(currentSchemaVersion(*db), 20251207204725);
  db->execute("INSERT INTO Contract (contract_id, tenant_id, contract_duration, contract_start_date, property_type) "
              "VALUES (?, ?, ?, ?, ?)",
              {std::string("c1"), std::string("t1"), std::int64_t{12}, std::string("2026-01-05T09:07:03.004"),
               std::string("room")});
  db->execute("INSERT INTO Property (property_id, property_name, issues, owners, property_area) VALUES (?, ?, ?, ?, ?)",
              {std::string("p1"), std::string("Site"), std::string("[]"), std::string("[]"), 12.5});
  db->execute("INSERT INTO UserPropertyAccess (id, user_id, property_id) VALUES (?, ?, ?)",
              {std::string("u1_p1"), std::string("u1"), std::string("p1")});

  auto applied = applyMigrations(*db, schemaMigrations());
  ASSERT_TRUE(applied) << applied.failure().message;
  EXPECT_EQ(applied.value(), (std::vector<std::int64_t>{20251218171926, 20260106213152, 20260125122748,
                                                        20260125154045, 20260128102534, 20261216010000,
                                                        20261216040000, 20261217010000}));
  for (const auto& [table, columns] : kNewestSchema) EXPECT_EQ(describeColumns(*db, table), columns) << table;

  auto contract = db->queryOne("SELECT * FROM Contract");
  ASSERT_TRUE(contract);
  EXPECT_EQ(contract->integer("_local_id"), 1);
  EXPECT_EQ(contract->text("contract_id"), "c1");
  EXPECT_EQ(contract->text("tenant_id"), "t1");
  EXPECT_EQ(contract->text("contract_start_date"), "2026-01-05T09:07:03.004");
  // The new flag is not derived from the old duration of 12; the existing row gets NULL, which
  // reads as unset.
  EXPECT_TRUE(sqlite::isNull((*contract)["is_duration_preferred"]));
  EXPECT_EQ(contract->find("contract_duration"), nullptr);
  auto property = db->queryOne("SELECT * FROM Property");
  ASSERT_TRUE(property);
  EXPECT_EQ(property->text("property_name"), "Site");
  EXPECT_EQ(property->real("property_area"), 12.5);
  EXPECT_EQ(property->find("issues"), nullptr);
  EXPECT_EQ(db->query("SELECT * FROM UserPropertyAccess").size(), 1u);

  // The rebuilt tables keep their unique key and its AUTOINCREMENT.
  EXPECT_THROW(db->execute("INSERT INTO Contract (contract_id) VALUES (?)", {std::string("c1")}), sqlite::Error);
  EXPECT_THROW(db->execute("INSERT INTO Property (property_id) VALUES (?)", {std::string("p1")}), sqlite::Error);
  EXPECT_TRUE(db->queryOne("SELECT 1 FROM sqlite_master WHERE name = 'Contract' AND sql LIKE '%AUTOINCREMENT%'"));
}

TEST(Migrations, AFailedMigrationLeavesTheDatabaseAsBefore) {
  auto db = sqlite::Database::open(":memory:");
  ASSERT_TRUE(applyMigrations(*db, firstMigrations(3)));
  // A row in the table that the broken migration alters, to show that data survives the rollback
  // as well as the schema.
  db->execute("INSERT INTO Tenant (tenant_id, tenant_first_name) VALUES (?, ?)",
              {std::string("t1"), std::string("Almaz")});
  const auto before = schemaText(*db);

  auto broken = firstMigrations(3);
  // The failing step comes last: by then one column has been added and Tenant rebuilt, since
  // SQLite cannot add a UNIQUE column with ALTER TABLE. Both changes must be rolled back when
  // dropping the unknown column fails.
  broken.push_back({20250603195507,
                    {AddColumn{"nickname", ColumnType::varchar, "Tenant", false},
                     AddColumn{"property_id", ColumnType::varchar, "Tenant", true},  // rebuilds Tenant
                     DropColumn{"no_such_column", "Tenant"}},
                    {}});
  auto failed = applyMigrations(*db, broken);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.failure().kind, FailureKind::cache);
  EXPECT_NE(failed.failure().message.find("20250603195507"), std::string::npos) << failed.failure().message;
  // The comparison is on SQL text, so even a table left rebuilt with equal columns but other
  // wording would show.
  EXPECT_EQ(schemaText(*db), before);
  EXPECT_EQ(currentSchemaVersion(*db), 20250601101014);
  EXPECT_EQ(db->query("SELECT * FROM Tenant").size(), 1u);

  // Nothing of it stayed behind, so the real history still applies on the next start.
  auto applied = applyMigrations(*db, schemaMigrations());
  ASSERT_TRUE(applied) << applied.failure().message;
  EXPECT_EQ(applied.value().size(), 33u);
  EXPECT_EQ(db->queryOne("SELECT tenant_first_name FROM Tenant")->text("tenant_first_name"), "Almaz");
}

// Everything a later migration or a query can see of a table: columns, keys, AUTOINCREMENT, indexes.
std::vector<std::string> schemaShape(sqlite::Database& db) {
  // Unlike schemaText this ignores how the SQL is written, because a table made in one step and
  // one altered many times can have the same structure under different text.
  std::vector<std::string> out;
  for (const auto& table : userTables(db)) {
    for (const auto& c : describeColumns(db, table)) out.push_back(table + "." + c);
    const auto sql = db.queryOne("SELECT sql FROM sqlite_master WHERE name = ?", {table})->text("sql").value_or("");
    if (sql.find("AUTOINCREMENT") != std::string::npos) out.push_back(table + " AUTOINCREMENT");
    for (const auto& index : db.query("SELECT name, \"unique\", origin FROM pragma_index_list(?)", {table})) {
      // Origin is c for an index made by CREATE INDEX, and u or pk for one that SQLite made for a
      // constraint.
      std::string d = table + " index " + index.text("origin").value_or("") + index.text("unique").value_or("");
      // SQLite numbers its automatic index names, so they say nothing about structure; such an
      // index is identified by its columns alone.
      if (index.text("origin") == "c") d += " " + *index.text("name");
      // seqno keeps the columns in index order, since an index on two columns is not the same as
      // one with them swapped.
      for (const auto& col : db.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {*index.text("name")}))
        d += " " + *col.text("name");
      out.push_back(d);
    }
  }
  // Sorting removes the order of creation, and with it the order of columns within a table; column
  // order is checked through kNewestSchema instead.
  std::sort(out.begin(), out.end());
  return out;
}

TEST(Migrations, ANewDatabaseGetsInOneStepWhatTheStepByStepRunLeaves) {
  // The sizes are spread over the history and end with all 36. Each is at least 2, so that
  // something is left to replay after the first migration: at 28, one version is recorded
  // beforehand and 27 follow.
  for (size_t n : {2u, 4u, 8u, 17u, 20u, 28u, 36u}) {
    auto folded = sqlite::Database::open(":memory:");
    ASSERT_TRUE(applyMigrations(*folded, firstMigrations(n)));
    // One migration first: the rest then replay one by one on a database that is no longer new.
    auto replayed = sqlite::Database::open(":memory:");
    ASSERT_TRUE(applyMigrations(*replayed, firstMigrations(1)));
    auto rest = applyMigrations(*replayed, firstMigrations(n));
    ASSERT_TRUE(rest) << rest.failure().message;
    EXPECT_EQ(rest.value().size(), n - 1);
    EXPECT_EQ(schemaShape(*folded), schemaShape(*replayed)) << n << " migrations";
    EXPECT_EQ(recordedVersions(*folded), recordedVersions(*replayed)) << n << " migrations";
  }
}

TEST(Migrations, ANewDatabaseWithABrokenHistoryStopsAtTheBrokenMigration) {
  auto db = sqlite::Database::open(":memory:");
  auto broken = firstMigrations(3);
  broken.push_back({20250603195507, {DropColumn{"no_such_column", "Tenant"}}, {}});
  auto failed = applyMigrations(*db, broken);
  ASSERT_FALSE(failed);
  EXPECT_NE(failed.failure().message.find("20250603195507"), std::string::npos) << failed.failure().message;
  // The three good migrations stay applied and recorded; the failure of the fourth does not undo
  // them, even on a new database.
  EXPECT_EQ(currentSchemaVersion(*db), 20250601101014);
  EXPECT_EQ(recordedVersions(*db).size(), 3u);
}

TEST(Migrations, UniqueAddColumnAndDropColumnRebuildKeepsConstraintsAndIndexes) {
  auto db = sqlite::Database::open(":memory:");
  // The table has what a rebuild could lose: AUTOINCREMENT, a UNIQUE column, NOT NULL with a
  // default, and a separate index.
  db->exec("CREATE TABLE `T` (`_local_id` INTEGER PRIMARY KEY AUTOINCREMENT, `k` VARCHAR UNIQUE, "
           "`n` INTEGER NOT NULL DEFAULT 7, `gone` TEXT, `idx` VARCHAR)");
  db->exec("CREATE INDEX `index_T_on_idx` ON `T` (`idx`)");
  // n is left out so that the row gets the default 7, which the rebuild has to carry over.
  db->execute("INSERT INTO T (k, gone, idx) VALUES (?, ?, ?)", {std::string("a"), std::string("x"), std::string("i")});
  const std::vector<Migration> change{{1,
                                       {DropColumn{"gone", "T"}, AddColumn{"code", ColumnType::varchar, "T", true}},
                                       {}}};
  ASSERT_TRUE(applyMigrations(*db, change));
  EXPECT_EQ(describeColumns(*db, "T"), (std::vector<std::string>{"_local_id INTEGER PRIMARY KEY", "k VARCHAR UNIQUE",
                                                                 "n INTEGER", "idx VARCHAR", "code VARCHAR UNIQUE"}));
  auto row = db->queryOne("SELECT * FROM T");
  EXPECT_EQ(row->text("k"), "a");
  EXPECT_EQ(row->integer("n"), 7);
  // Dropping a table in SQLite drops its indexes too, so a rebuild has to create this one again.
  EXPECT_TRUE(db->queryOne("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'index_T_on_idx'"));
  EXPECT_THROW(db->execute("INSERT INTO T (k) VALUES ('a')"), sqlite::Error);
  // describeColumns shows n as plain INTEGER, so NOT NULL is proven by a refused insert.
  EXPECT_THROW(db->execute("INSERT INTO T (n) VALUES (NULL)"), sqlite::Error);
}

TEST(LocalDatabase, OpensTenvoraDbInTheProductFolderAtTheNewestSchema) {
  // Declared before the database handles, so that it is destroyed after them and outlives the open
  // connections.
  TempHome home;
  EXPECT_EQ(localDatabasePath(), (home.path() + "/tenvora.db").toStdString());
  auto db = openLocalDatabase();
  ASSERT_TRUE(db) << db.failure().message;
  EXPECT_EQ(currentSchemaVersion(*db.value()), kNewestSchemaVersion);
  // WAL needs a database file, so an in-memory database could not show this. The foreign_keys
  // setting belongs to the connection and is not stored in the file, so each open has to set it.
  EXPECT_EQ(db.value()->queryOne("PRAGMA journal_mode")->text("journal_mode"), "wal");
  EXPECT_EQ(db.value()->queryOne("PRAGMA foreign_keys")->integer("foreign_keys"), 1);
  // Releases the first handle, so the second open works from what is on disk and finds the 36
  // versions recorded there.
  db.value().reset();
  auto reopened = openLocalDatabase();
  ASSERT_TRUE(reopened);
  EXPECT_EQ(recordedVersions(*reopened.value()).size(), 36u);
}

}  // namespace

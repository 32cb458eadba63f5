/*
 * Runs the adapters against a real SQLite schema, to catch mismatches that purely in-memory
 * conversions would hide. Each test starts with an empty in-memory database, brings it to the
 * newest schema through the migrations, writes records with `insert` and then reads or looks them
 * up through the same adapter that wrote them.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/data/models/ModelDictionary.h"
#include "core/data/schema/MigrationRunner.h"
#include "core/data/schema/SchemaMigrations.h"

using namespace tenvora;

namespace {

class StoredRows : public ::testing::Test {
 protected:
  // `db` is opened as the fixture is constructed, before this runs. If a migration fails, the
  // fatal assertion keeps the test body from running on a half-built schema.
  void SetUp() override { ASSERT_TRUE(applyMigrations(*db, schemaMigrations())); }

  // Builds the statement from the adapter's own cells, so a column missing from the schema makes
  // the insert fail. Two cells a and b give "`a`, `b`" and "?, ?", with the values bound in that
  // same order. Returns the rowid SQLite assigned.
  template <class T>
  std::int64_t insert(const T& record) {
    LocalRow row = localModelDictionary().adapter<T>().toLocal(record);
    std::string columns, marks;
    std::vector<sqlite::Value> values;
    for (const auto& cell : row) {
      columns += (columns.empty() ? "`" : ", `") + cell.column + "`";
      marks += marks.empty() ? "?" : ", ?";
      values.push_back(cell.value);
    }
    db->execute("INSERT INTO `" + localModelDictionary().adapter<T>().localTable() + "` (" + columns + ") VALUES (" +
                    marks + ")",
                values);
    return db->lastInsertRowId();
  }

  std::unique_ptr<sqlite::Database> db = sqlite::Database::open(":memory:");
};

// Every adapter's local column map is the newest schema of its table, type for type.
TEST_F(StoredRows, ColumnMapsMatchTheNewestSchema) {
  const auto& d = localModelDictionary();
  for (size_t i = 0; i < d.size(); ++i) {
    const auto& adapter = d.at(i);
    std::map<std::string, std::string> schema;
    for (const auto& row : db->query("SELECT name, type FROM pragma_table_info(?)", {adapter.localTable()}))
      schema[*row.text("name")] = *row.text("type");
    std::map<std::string, std::string> mapped;
    for (const auto& c : adapter.localColumns()) mapped[c.column] = std::string(sqlTypeName(c.type));
    // Comparing whole maps catches a column missing on either side as well as a differing type.
    // Column order is not checked, since both maps are sorted by name.
    EXPECT_EQ(mapped, schema) << adapter.localTable();
  }
}

TEST_F(StoredRows, RecordsWrittenAndReadBackKeepTheirValues) {
  Contract contract;
  contract.contractId = "c1";
  contract.propertyType = PropertyType::floor;
  contract.isDurationPreferred = false;
  // One date is local and the other UTC, so the checks below would notice if storage dropped the
  // difference.
  contract.contractStartDate = DateTime::local(2026, 1, 5, 9, 7, 3, 4, 5);
  contract.updatedAt = DateTime::utc(2026, 1, 5, 9, 7, 3, 4);
  const auto id = insert(contract);
  auto read = localModelDictionary().adapter<Contract>().fromLocal(*db->queryOne("SELECT * FROM Contract"));
  ASSERT_TRUE(read) << read.failure().message;
  // The key exists only after the insert, and equality includes it, so it is copied into the
  // expected record first.
  contract.primaryKey = id;
  EXPECT_EQ(read.value(), contract);
  EXPECT_TRUE(read.value().updatedAt->isUtc());
  EXPECT_FALSE(read.value().contractStartDate->isUtc());

  Property property;
  property.propertyId = "p1";
  property.propertyName = "Tower";
  property.propertyArea = 1500;
  property.owners = std::vector<PropertyOwner>{{"o1", "Abebe", std::nullopt, "+251", 50.0, true}};
  insert(property);
  auto readProperty = localModelDictionary().adapter<Property>().fromLocal(*db->queryOne("SELECT * FROM Property"));
  ASSERT_TRUE(readProperty) << readProperty.failure().message;
  EXPECT_EQ(readProperty.value().owners, property.owners);
  // The pictures were not set before the insert, yet they read back as an empty list.
  EXPECT_EQ(readProperty.value().propertyPictureUrls, std::vector<std::string>{});
  EXPECT_EQ(readProperty.value().propertyArea, 1500.0);
}

TEST_F(StoredRows, PrimaryKeyLookupFindsTheRowByItsUniqueField) {
  const auto& tenants = localModelDictionary().adapter<Tenant>();
  Tenant t;
  t.tenantId = "t1";
  t.tenantFirstName = "Almaz";
  const auto id = insert(t);
  // `t` still has no local key, so the row can be found only through its tenant id.
  EXPECT_EQ(tenants.primaryKeyLookup(t, *db), id);
  Tenant other = t;
  other.tenantId = "t2";
  EXPECT_EQ(tenants.primaryKeyLookup(other, *db), std::nullopt);
  // Without a tenant id there is nothing to search by, and the answer is again no row.
  other.tenantId.reset();
  EXPECT_EQ(tenants.primaryKeyLookup(other, *db), std::nullopt);

  const auto& grants = localModelDictionary().adapter<UserPropertyAccess>();
  const auto grantId = insert(UserPropertyAccess::make("u1", "p9"));
  // The second grant is built separately from the inserted one; the same user and property are
  // enough to match.
  EXPECT_EQ(grants.primaryKeyLookupAny(StoredRecord(UserPropertyAccess::make("u1", "p9")), *db), grantId);
}

// Both keys must match: another user's total of the same kind is not this user's row.
TEST_F(StoredRows, SummaryCountTotalLookupNeedsUserAndKind) {
  const auto& totals = localModelDictionary().adapter<SummaryCountTotal>();
  SummaryCountTotal mine;
  mine.userId = "u1";
  mine.totalCountType = "assets";
  const auto id = insert(mine);
  EXPECT_EQ(totals.primaryKeyLookup(mine, *db), id);
  SummaryCountTotal theirs = mine;
  theirs.userId = "u2";
  EXPECT_EQ(totals.primaryKeyLookup(theirs, *db), std::nullopt);
  SummaryCountTotal otherKind = mine;
  otherKind.totalCountType = "rooms";
  EXPECT_EQ(totals.primaryKeyLookup(otherKind, *db), std::nullopt);
}

}  // namespace

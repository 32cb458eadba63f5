/*
 * Holds the schema history of the local database as data: a list of versioned migrations, each
 * with its forward commands and the down commands derived from them. build() writes each change as
 * a chain on a temporary Builder, migration() turns that chain into a Migration, and
 * schemaMigrations() builds the list once and hands out the same reference from then on. No
 * database is touched here. The shape of a table is the sum of the steps that name it, read from
 * top to bottom. Versions rise from entry to entry, so a new migration goes at the end with a
 * higher number.
 */
#include "core/data/schema/SchemaMigrations.h"

#include <initializer_list>
#include <string>

namespace tenvora {
namespace {

using Commands = std::vector<MigrationCommand>;
// Shorthands for the column lists in build(). One differs from its enumerator by more than case:
// DOUBLE is ColumnType::real.
constexpr auto VARCHAR = ColumnType::varchar;
constexpr auto INTEGER = ColumnType::integer;
constexpr auto DOUBLE = ColumnType::real;
constexpr auto TEXT = ColumnType::text;
constexpr auto DATETIME = ColumnType::dateTime;
constexpr auto BOOLEAN = ColumnType::boolean;

// Small builders so each migration reads like its change.
struct Builder {
  // Commands stay in call order, so a chain has to create a table before adding its columns, and
  // drop a column before adding it again under the same name. The methods return *this, and the
  // temporary Builder lives until the end of the full expression, so migration() can still read
  // it.
  Commands commands;
  Builder& create(const std::string& table) {
    // CreateTable carries only the name; the columns follow as AddColumn commands of their own.
    commands.push_back(CreateTable{table});
    return *this;
  }
  Builder& dropTable(const std::string& table) {
    commands.push_back(DropTable{table});
    return *this;
  }
  Builder& unique(const std::string& table, const std::string& column, ColumnType type) {
    // The last field marks the column as unique, where add() passes false. One call makes one
    // column unique by itself; a unique combination of columns goes through uniqueIndex().
    commands.push_back(AddColumn{column, type, table, true});
    return *this;
  }
  Builder& add(const std::string& table, std::initializer_list<const char*> columns, ColumnType type) {
    // One command per column, in list order, all with the same type: {"user_id", "parent_id"} with
    // VARCHAR becomes two AddColumn commands. Columns of another type need another add().
    for (const char* c : columns) commands.push_back(AddColumn{c, type, table, false});
    return *this;
  }
  Builder& drop(const std::string& table, std::initializer_list<const char*> columns) {
    for (const char* c : columns) commands.push_back(DropColumn{c, table});
    return *this;
  }
  Builder& index(const std::string& table, std::vector<std::string> columns) {
    // One call gives one index over all the listed columns, and their order matters to the lookups
    // it can serve. Two calls with one column each give two separate indexes.
    commands.push_back(CreateIndex{std::move(columns), table, false});
    return *this;
  }
  Builder& uniqueIndex(const std::string& table, std::vector<std::string> columns) {
    commands.push_back(CreateIndex{std::move(columns), table, true});
    return *this;
  }
};

// The down commands are computed from the same list, so an entry in build() states only its
// forward change and the two directions can't be edited apart.
Migration migration(std::int64_t version, const Builder& b) { return {version, b.commands, downCommandsOf(b.commands)}; }

std::vector<Migration> build() {
  std::vector<Migration> m;
  // One create and eleven columns, so twelve commands. Of the three INTEGER columns,
  // property_status is dropped later and the other two become VARCHAR.
  m.push_back(migration(20250530215038,
                        Builder{}
                            .create("Property")
                            .unique("Property", "property_id", VARCHAR)
                            .add("Property", {"parent_id", "user_id", "property_name"}, VARCHAR)
                            .add("Property", {"property_area"}, DOUBLE)
                            .add("Property", {"property_address"}, VARCHAR)
                            .add("Property", {"property_type", "property_status", "property_condition"}, INTEGER)
                            .add("Property", {"issues", "property_picture_urls"}, TEXT)));
  // Both creates can come first because every column command names its own table.
  m.push_back(migration(20250530220329,
                        Builder{}
                            .create("SummaryCount")
                            .create("SummaryCountTotal")
                            .unique("SummaryCount", "property_id", VARCHAR)
                            .add("SummaryCount", {"user_id", "parent_id"}, VARCHAR)
                            .add("SummaryCount", {"property_type"}, INTEGER)
                            .add("SummaryCount", {"property_counts"}, TEXT)
                            .unique("SummaryCountTotal", "user_id", VARCHAR)
                            .unique("SummaryCountTotal", "total_count_type", INTEGER)
                            .add("SummaryCountTotal",
                                 {"total_sites", "total_buildings", "total_floors", "total_rooms", "total_tenants"},
                                 INTEGER)));
  // No command here declares a foreign key. The tables are linked only by matching ids: a payment
  // holds agreement_id, an agreement holds contract_id, and a contract holds tenant_id and
  // property_id.
  m.push_back(migration(
      20250601101014,
      Builder{}
          .create("Agreement")
          .create("Contract")
          .create("Payment")
          .create("Tenant")
          .unique("Agreement", "agreement_id", VARCHAR)
          .add("Agreement", {"contract_id"}, VARCHAR)
          .add("Agreement", {"payment_cycle"}, INTEGER)
          .add("Agreement", {"rent_price"}, DOUBLE)
          .unique("Contract", "contract_id", VARCHAR)
          .add("Contract", {"user_id", "tenant_id", "property_id"}, VARCHAR)
          .add("Contract", {"property_type"}, INTEGER)
          .add("Contract", {"contract_start_date"}, DATETIME)
          .add("Contract", {"contract_duration"}, INTEGER)
          .add("Contract", {"contract_ended_on"}, DATETIME)
          .unique("Payment", "payment_id", VARCHAR)
          .add("Payment", {"agreement_id"}, VARCHAR)
          .add("Payment", {"actual_payed_date"}, DATETIME)
          .add("Payment", {"paid_amount"}, DOUBLE)
          .add("Payment", {"paid_for_cycle"}, INTEGER)
          .unique("Tenant", "tenant_id", VARCHAR)
          .add("Tenant",
               {"tenant_first_name", "tenant_last_name", "business_name", "tenant_phone", "tenant_picture_url",
                "tenant_id_url", "government_contract_url"},
               VARCHAR)));
  // Together with the next migration this empties SummaryCountTotal: the table is dropped, then
  // created again with the same columns and types, and no command carries rows across.
  m.push_back(migration(20250603195507, Builder{}.dropTable("SummaryCountTotal")));
  m.push_back(migration(20250603200356,
                        Builder{}
                            .create("SummaryCountTotal")
                            .unique("SummaryCountTotal", "user_id", VARCHAR)
                            .unique("SummaryCountTotal", "total_count_type", INTEGER)
                            .add("SummaryCountTotal",
                                 {"total_sites", "total_buildings", "total_floors", "total_rooms", "total_tenants"},
                                 INTEGER)));
  // A column's type is changed by dropping the column and adding it again, here from INTEGER to
  // VARCHAR. The order is fixed, since the name must be free before the add, and the old values
  // are not copied.
  m.push_back(migration(20250603211304, Builder{}
                                            .drop("SummaryCountTotal", {"total_count_type"})
                                            .unique("SummaryCountTotal", "total_count_type", VARCHAR)));
  // Here the drop and add serve to lift the uniqueness: both columns come back as VARCHAR through
  // add() instead of unique().
  m.push_back(migration(20250603213928, Builder{}
                                            .drop("SummaryCountTotal", {"user_id", "total_count_type"})
                                            .add("SummaryCountTotal", {"user_id", "total_count_type"}, VARCHAR)
                                            .add("SummaryCountTotal", {"updated_at"}, DATETIME)));
  // Takes back the step before it: both columns are unique again and updated_at is gone. The types
  // stay VARCHAR, so total_count_type does not return to its first INTEGER form.
  m.push_back(migration(20250603214158, Builder{}
                                            .drop("SummaryCountTotal", {"user_id", "total_count_type", "updated_at"})
                                            .unique("SummaryCountTotal", "user_id", VARCHAR)
                                            .unique("SummaryCountTotal", "total_count_type", VARCHAR)));
  // The first of three steps on the same column, which goes from INTEGER to TEXT, back to INTEGER,
  // and to TEXT again. TEXT is the type that stays. Each step drops the column, so values stored
  // under one type do not reach the next.
  m.push_back(migration(20250604110700,
                        Builder{}.drop("SummaryCount", {"property_type"}).add("SummaryCount", {"property_type"}, TEXT)));
  m.push_back(migration(20250604110846, Builder{}
                                            .drop("SummaryCount", {"property_type"})
                                            .add("SummaryCount", {"property_type"}, INTEGER)));
  m.push_back(migration(20250604110948,
                        Builder{}.drop("SummaryCount", {"property_type"}).add("SummaryCount", {"property_type"}, TEXT)));
  // Dropped for good; no later step adds property_status again.
  m.push_back(migration(20250707101624, Builder{}.drop("Property", {"property_status"})));
  m.push_back(migration(20250714172846, Builder{}.add("Tenant", {"property_id"}, VARCHAR)));
  m.push_back(migration(20250719182409, Builder{}.add("Tenant", {"user_id"}, VARCHAR)));
  // Contract has had both columns since it was created. Until this step a payment led to its
  // property only by way of agreement_id and then contract_id; now the ids are on the row itself.
  // The commands only add the columns and fill in nothing for existing rows.
  m.push_back(migration(20250728202704, Builder{}
                                            .add("Agreement", {"user_id", "property_id"}, VARCHAR)
                                            .add("Payment", {"user_id", "property_id"}, VARCHAR)));
  // Covers the five tables that hold properties, tenants and leases. The two summary tables do not
  // get the column.
  m.push_back(migration(20250729123354, Builder{}
                                            .add("Agreement", {"created_by"}, VARCHAR)
                                            .add("Contract", {"created_by"}, VARCHAR)
                                            .add("Payment", {"created_by"}, VARCHAR)
                                            .add("Property", {"created_by"}, VARCHAR)
                                            .add("Tenant", {"created_by"}, VARCHAR)));
  // This table goes through three shapes in four migrations. It ends as it starts here, with a
  // unique id and plain user_id and property_id columns.
  m.push_back(migration(20250731171629, Builder{}
                                            .create("UserPropertyAccess")
                                            .unique("UserPropertyAccess", "id", VARCHAR)
                                            .add("UserPropertyAccess", {"user_id", "property_id"}, VARCHAR)));
  m.push_back(migration(20250731175528, Builder{}.dropTable("UserPropertyAccess")));
  // The second shape has no id, and property_id is unique, so a property can appear in one row
  // only. The next migration lifts that limit.
  m.push_back(migration(20250731181323, Builder{}
                                            .create("UserPropertyAccess")
                                            .add("UserPropertyAccess", {"user_id"}, VARCHAR)
                                            .unique("UserPropertyAccess", "property_id", VARCHAR)));
  // property_id is dropped and added again to lose its uniqueness, which lets several rows name
  // the same property. The unique id returns as the row's own key.
  m.push_back(migration(20250731182733, Builder{}
                                            .drop("UserPropertyAccess", {"property_id"})
                                            .unique("UserPropertyAccess", "id", VARCHAR)
                                            .add("UserPropertyAccess", {"property_id"}, VARCHAR)));
  // The column moves from Tenant to Contract by name only. The drop and the add are separate
  // commands, and no URL is copied from one table to the other.
  m.push_back(migration(20250811135802, Builder{}
                                            .drop("Tenant", {"government_contract_url"})
                                            .add("Contract", {"government_contract_url"}, VARCHAR)));
  // Three columns turn from INTEGER to VARCHAR. Contract.property_type changes in the same
  // migration as Property.property_type, so the two tables keep the same type for it.
  // SummaryCount.property_type is TEXT by now and needs no change.
  m.push_back(migration(20251011092702, Builder{}
                                            .drop("Property", {"property_type", "property_condition"})
                                            .drop("Contract", {"property_type"})
                                            .add("Contract", {"property_type"}, VARCHAR)
                                            .add("Property", {"property_type", "property_condition"}, VARCHAR)));
  m.push_back(migration(20251109132040, Builder{}.add("Property", {"owners"}, TEXT)));
  // The same five tables that received created_by. UserPropertyAccess follows in the next
  // migration, and PropertyLog has updated_at from its creation.
  m.push_back(migration(20251123153200, Builder{}
                                            .add("Agreement", {"updated_at"}, DATETIME)
                                            .add("Contract", {"updated_at"}, DATETIME)
                                            .add("Payment", {"updated_at"}, DATETIME)
                                            .add("Property", {"updated_at"}, DATETIME)
                                            .add("Tenant", {"updated_at"}, DATETIME)));
  m.push_back(migration(20251124100216, Builder{}.add("UserPropertyAccess", {"updated_at"}, DATETIME)));
  // DOUBLE rather than INTEGER, so a count such as 1.5 can be stored.
  m.push_back(migration(20251201105849, Builder{}.add("Property", {"bedroom_count", "bathroom_count"}, DOUBLE)));
  m.push_back(migration(20251206095846, Builder{}
                                            .add("Agreement", {"duration_unit"}, VARCHAR)
                                            .add("Contract", {"contract_end_date"}, DATETIME)));
  // Removes what the migration before it added to Agreement; the contract_end_date added there to
  // Contract stays.
  m.push_back(migration(20251207204725, Builder{}.drop("Agreement", {"duration_unit"})));
  // id was already added as a unique column. This puts an explicit unique index on it as well,
  // which is a schema object of its own.
  m.push_back(migration(20251218171926, Builder{}.uniqueIndex("UserPropertyAccess", {"id"})));
  // contract_duration goes, while contract_end_date, added earlier, stays beside
  // contract_start_date. Nothing here works out an end date from the old duration.
  m.push_back(migration(20260106213152, Builder{}
                                            .drop("Contract", {"contract_duration"})
                                            .add("Contract", {"is_duration_preferred"}, BOOLEAN)));
  m.push_back(migration(20260125122748,
                        Builder{}
                            .create("PropertyLog")
                            .unique("PropertyLog", "log_id", VARCHAR)
                            .add("PropertyLog", {"property_id", "user_id", "log_type", "title", "description"}, VARCHAR)
                            .add("PropertyLog", {"amount"}, DOUBLE)
                            .add("PropertyLog", {"is_resolved"}, BOOLEAN)
                            .add("PropertyLog", {"created_at", "resolved_at", "updated_at"}, DATETIME)));
  // After this, resolved_at is the column left that tells about resolution, and the indexes
  // further down are built on it.
  m.push_back(migration(20260125154045,
                        Builder{}.drop("PropertyLog", {"is_resolved"}).add("PropertyLog", {"metadata"}, TEXT)));
  m.push_back(migration(20260128102534, Builder{}.drop("Property", {"issues"})));
  // The log summaries and the tree reads filter on these columns.
  m.push_back(migration(20261216010000, Builder{}
                                            .index("PropertyLog", {"property_id"})
                                            .index("PropertyLog", {"log_type"})
                                            .index("PropertyLog", {"resolved_at"})
                                            .index("Property", {"user_id"})
                                            .index("Property", {"parent_id"})));
  // The dashboard reads the expense logs by type and resolution, the unit counts the owner's open leases.
  m.push_back(migration(20261216040000, Builder{}
                                            .index("PropertyLog", {"log_type", "resolved_at"})
                                            .index("Contract", {"user_id", "contract_ended_on"})));
  // A ledger patch reads a few contracts' agreements and those agreements' payments.
  m.push_back(migration(20261217010000, Builder{}
                                            .index("Agreement", {"contract_id"})
                                            .index("Payment", {"agreement_id"})));
  return m;
}

}  // namespace

const std::vector<Migration>& schemaMigrations() {
  // Built on the first call; C++ makes that initialization happen once even when threads race for
  // it. The reference stays valid for the rest of the program, so callers can keep it.
  static const std::vector<Migration> migrations = build();
  return migrations;
}

}  // namespace tenvora

/*
 * Describes the backend's tables as data and derives the rest from that description. makeTables
 * lists for each table its columns, key, references, further unique sets and access scope, and
 * createSql turns one such entry into a CREATE TABLE statement. The list is built on the first
 * call of backendTables and shared from then on, so the pointers that findTable and
 * TableDef::column return into it stay valid. referenceColumns walks the same list, so a foreign
 * key added to a table appears there without further work.
 */
#include "tools/local_backend/Schema.h"

namespace tenvora::local {
namespace {
using K = ColumnKind;
// These shorthands pair a column name with its kind. They carry no nullability: apart from the
// key, createSql leaves a column free to hold NULL.
ColumnDef t(std::string n) { return {std::move(n), K::text}; }
ColumnDef i(std::string n) { return {std::move(n), K::integer}; }
ColumnDef r(std::string n) { return {std::move(n), K::real}; }
ColumnDef b(std::string n) { return {std::move(n), K::boolean}; }
ColumnDef j(std::string n) { return {std::move(n), K::json}; }
ColumnDef ts(std::string n) { return {std::move(n), K::timestamp}; }

// The entries are filled by position, in the order of TableDef's members: name, key, autoKey,
// columns, foreignKeys, uniques, scope. Two neighbouring empty braces therefore mean no foreign
// keys and no uniques, and a member added in the middle of TableDef shifts all that follow.
std::vector<TableDef> makeTables() {
  std::vector<TableDef> v;
  // The unique set on email compares letter case, as SQLite does by default. Addresses that differ
  // only in case are kept apart by addressTaken in ServerFunctions.cpp, not by this constraint.
  v.push_back({"users", "user_id", false,
               {t("user_id"), t("first_name"), t("last_name"), t("phone"), t("email"), t("role"), t("created_by"),
                b("is_blocked"), t("blocked_reason"), t("country_code"), ts("created_at")},
               {},
               {{"email"}},
               Scope::users});
  // parent_id refers to the same table and does not cascade, so with foreign keys enforced a node
  // that still has children cannot be deleted. A NULL parent_id is not checked, which is what lets
  // a top node exist.
  v.push_back({"properties", "property_id", false,
               {t("property_id"), t("parent_id"), t("user_id"), t("property_name"), r("property_area"), r("bedroom_count"),
                r("bathroom_count"), t("property_address"), t("property_type"), t("property_condition"), j("owners"),
                j("property_picture_urls"), t("created_by"), ts("updated_at")},
               {{"parent_id", "properties", "property_id", false}},
               {},
               Scope::portfolio});
  v.push_back({"property_logs", "log_id", false,
               {t("log_id"), t("property_id"), t("user_id"), t("log_type"), t("title"), t("description"), r("amount"),
                ts("created_at"), ts("resolved_at"), j("metadata"), ts("updated_at")},
               {{"property_id", "properties", "property_id", false}},
               {},
               Scope::portfolio});
  v.push_back({"tenants", "tenant_id", false,
               {t("tenant_id"), t("user_id"), t("tenant_first_name"), t("tenant_last_name"), t("business_name"),
                t("tenant_phone"), t("tenant_picture_url"), t("tenant_id_url"), t("property_id"), t("created_by"),
                ts("updated_at")},
               {{"property_id", "properties", "property_id", false}},
               {},
               Scope::portfolio});
  v.push_back({"lease_contracts", "contract_id", false,
               {t("contract_id"), t("user_id"), t("tenant_id"), t("property_id"), t("property_type"),
                ts("contract_start_date"), b("duration_preferred"), ts("contract_end_date"), ts("contract_ended_on"),
                t("created_by"), ts("updated_at"), t("government_contract_url")},
               {{"tenant_id", "tenants", "tenant_id", false}, {"property_id", "properties", "property_id", false}},
               {},
               Scope::portfolio});
  v.push_back({"lease_agreements", "agreement_id", false,
               {t("agreement_id"), t("contract_id"), i("payment_cycle"), r("rent_price"), t("user_id"), t("property_id"),
                t("created_by"), ts("updated_at")},
               {{"contract_id", "lease_contracts", "contract_id", false}, {"property_id", "properties", "property_id", false}},
               {},
               Scope::portfolio});
  v.push_back({"lease_payments", "payment_id", false,
               {t("payment_id"), t("agreement_id"), ts("actual_payed_date"), r("paid_amount"), i("paid_for_cycle"),
                t("user_id"), t("property_id"), ts("updated_at"), t("created_by")},
               {{"agreement_id", "lease_agreements", "agreement_id", false},
                {"property_id", "properties", "property_id", false}},
               {},
               Scope::portfolio});
  // Both references cascade: a grant goes away with its user or its property and never blocks
  // their deletion. The unique pair refuses a second grant of the same property to the same user.
  v.push_back({"user_property_access", "id", false,
               {t("id"), t("user_id"), t("property_id"), ts("updated_at")},
               {{"user_id", "users", "user_id", true}, {"property_id", "properties", "property_id", true}},
               {{"user_id", "property_id"}},
               Scope::access});
  // The key is the property's own id, so a property has at most one row here. Without a foreign
  // key, deleting the property neither fails because of this row nor removes it.
  v.push_back({"summary_counts", "property_id", false,
               {t("property_id"), t("user_id"), t("parent_id"), t("property_type"), j("property_counts")},
               {},
               {},
               Scope::portfolio});
  v.push_back({"summary_count_totals", "id", true,
               {i("id"), t("user_id"), t("total_count_type"), i("total_sites"), i("total_buildings"), i("total_floors"),
                i("total_rooms"), i("total_tenants")},
               {},
               {{"user_id", "total_count_type"}},
               Scope::portfolio});
  v.push_back({"app_versions", "id", true,
               {i("id"), t("platform"), i("version_code"), t("version_name"), i("min_supported_version_code"),
                b("is_force_update"), b("is_kill_switch_active"), t("update_message"), t("download_url"),
                ts("created_at")},
               {},
               {},
               Scope::publicRead});
  // fallback_for_ad_id is a plain integer with no declared foreign key, so the database does not
  // check it and referenceColumns does not list it.
  v.push_back({"ads", "id", true,
               {i("id"), t("ad_type"), t("ad_format"), t("title"), t("description"), t("image_url"), t("click_url"),
                t("cta_text"), t("ad_unit_id"), j("platform_target"), i("fallback_for_ad_id"), i("weight"),
                t("html_snippet"), b("is_active")},
               {},
               {},
               Scope::publicRead});
  return v;
}

// Booleans share INTEGER with whole numbers, and json and timestamp fall to TEXT by the default
// case, so the stored type alone does not tell the kind: readers need the ColumnDef. A new kind
// that is not named here becomes TEXT without a warning.
const char* sqlType(ColumnKind k) {
  switch (k) {
    case K::integer:
    case K::boolean: return "INTEGER";
    case K::real: return "REAL";
    default: return "TEXT";
  }
}
}  // namespace

// The match is exact, letter case included. The pointer refers into columns and dangles once that
// vector is changed or destroyed.
const ColumnDef* TableDef::column(const std::string& n) const {
  for (const auto& c : columns)
    if (c.name == n) return &c;
  return nullptr;
}

// For user_property_access this gives the four columns first, then two FOREIGN KEY clauses with ON
// DELETE CASCADE, then UNIQUE("user_id", "property_id"); SQL wants table constraints after the
// columns. IF NOT EXISTS leaves an existing table as it is, so a column added to the schema does
// not reach a database created earlier.
std::string TableDef::createSql() const {
  std::string sql = "CREATE TABLE IF NOT EXISTS \"" + name + "\" (";
  for (size_t k = 0; k < columns.size(); ++k) {
    const auto& c = columns[k];
    if (k) sql += ", ";
    sql += "\"" + c.name + "\" " + sqlType(c.kind);
    // SQLite accepts AUTOINCREMENT on an INTEGER primary key only, so a table with autoKey must
    // declare its key with i(). The other keys need NOT NULL spelled out, because SQLite otherwise
    // lets a text primary key hold NULL.
    if (c.name == key) sql += autoKey ? " PRIMARY KEY AUTOINCREMENT" : " PRIMARY KEY NOT NULL";
  }
  for (const auto& fk : foreignKeys)
    sql += ", FOREIGN KEY(\"" + fk.column + "\") REFERENCES \"" + fk.parentTable + "\"(\"" + fk.parentColumn + "\")" +
           (fk.cascade ? " ON DELETE CASCADE" : "");
  for (const auto& u : uniques) {
    sql += ", UNIQUE(";
    for (size_t k = 0; k < u.size(); ++k) sql += (k ? ", \"" : "\"") + u[k] + "\"";
    sql += ")";
  }
  return sql + ")";
}

const std::vector<TableDef>& backendTables() {
  static const std::vector<TableDef> tables = makeTables();
  return tables;
}

const TableDef* findTable(const std::string& name) {
  for (const auto& t : backendTables())
    if (t.name == name) return &t;
  return nullptr;
}

const std::vector<ReferenceColumn>& referenceColumns() {
  static const std::vector<ReferenceColumn> columns = [] {
    std::vector<ReferenceColumn> v;
    for (const auto& t : backendTables())
      for (const auto& fk : t.foreignKeys) v.push_back({t.name, fk.column, fk.parentTable, fk.parentColumn});
    // summary_counts declares no foreign keys, so the loop above cannot find these two columns.
    // Another column that names a row without a declared key has to be added here by hand.
    v.push_back({"summary_counts", "property_id", "properties", "property_id"});
    v.push_back({"summary_counts", "parent_id", "properties", "property_id"});
    return v;
  }();
  return columns;
}

}  // namespace tenvora::local

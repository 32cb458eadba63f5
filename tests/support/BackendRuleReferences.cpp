// The rule table's cases for what a write may name and who reads a document: generated from every reference
// column of the schema, so that a new one without its cases fails here.
#include <map>

#include "tests/support/BackendRules.h"
#include "tools/local_backend/Schema.h"

namespace tenvora::test::rules {
namespace {
// Of each referenced table, a row of the first landlord that the member granted rA reads and one it does not.
struct Named {
  std::string readable, unreadable;
};
const std::map<std::string, Named>& namedRows() {
  static const std::map<std::string, Named> rows = {
      {"properties", {"rA", "oA"}},
      {"tenants", {"tA", "tO"}},  // tO: named by a contract on the building the member passes on the way down
      {"lease_contracts", {"cA", "cO"}},
      {"lease_agreements", {"aA", "aO"}},
      {"users", {"@member", "@colleague"}},
  };
  return rows;
}

// Of each table with references, a new row the member may write, every reference naming a row it reads.
const std::map<std::string, Json>& writableRows() {
  static const std::map<std::string, Json> rows = {
      {"properties",
       {{"property_id", "pR"}, {"parent_id", "rA"}, {"user_id", "@owner"}, {"property_name", "P pR"},
        {"property_type", "room"}, {"owners", Json::array()}, {"created_by", "@member"}}},
      {"property_logs", {{"log_id", "lR"}, {"property_id", "rA"}, {"user_id", "@owner"}, {"title", "t"}}},
      {"tenants", {{"tenant_id", "tR"}, {"user_id", "@owner"}, {"property_id", "rA"}, {"tenant_first_name", "T"}}},
      {"lease_contracts", {{"contract_id", "cR"}, {"user_id", "@owner"}, {"tenant_id", "tA"}, {"property_id", "rA"}}},
      {"lease_agreements",
       {{"agreement_id", "aR"}, {"contract_id", "cA"}, {"user_id", "@owner"}, {"property_id", "rA"},
        {"rent_price", 100.0}}},
      {"lease_payments",
       {{"payment_id", "payR"}, {"agreement_id", "aA"}, {"user_id", "@owner"}, {"property_id", "rA"},
        {"paid_amount", 100.0}}},
      {"user_property_access", {{"id", "@member_mA"}, {"user_id", "@member"}, {"property_id", "mA"}}},
  };
  return rows;
}

// Stored rows the member may change, by table.
const std::map<std::string, std::string>& writableStoredRows() {
  static const std::map<std::string, std::string> rows = {
      {"properties", "mA"}, {"property_logs", "lA"}, {"tenants", "tA"}, {"lease_contracts", "cA"}};
  return rows;
}

std::string textOf(const Json& v) { return v.is_string() ? v.get<std::string>() : v.is_null() ? "(none)" : v.dump(); }

Case writeRef(std::string name, Actor a, Op op, const std::string& table, std::string key, Json row, Answer expected,
           const std::string& column, std::string after) {
  Case c{std::move(name), a, op, table, key, std::move(row), {}, std::move(expected), {}};
  return withAfter(std::move(c), table + "/" + key + "/" + column, std::move(after));
}

Case object(std::string name, Actor a, Op op, std::string bucket, std::string path, Answer expected) {
  return {std::move(name), a, op, std::move(bucket), {}, Json::object(), std::move(path), std::move(expected), {}};
}

// A case that cannot pass: a reference column the table above has no rows for.
Case missingRows(const std::string& what) {
  return {"reference cases: no rows for " + what, Actor::owner, Op::read, "properties", "pA1", Json::object(),
          {}, outcome(Outcome::error, "add its rows to BackendRuleReferences.cpp"), {}};
}

// The reference columns of a table, in the order of the list.
std::vector<local::ReferenceColumn> referencesOf(const std::string& table) {
  std::vector<local::ReferenceColumn> refs;
  for (const auto& r : local::referenceColumns())
    if (r.table == table) refs.push_back(r);
  return refs;
}

void writeCases(std::vector<Case>& v) {
  const Actor m = Actor::member, a = Actor::owner;
  const std::string n = "member granted rA: ";
  for (const auto& t : local::backendTables()) {
    const auto refs = referencesOf(t.name);
    // The summaries' rows are keyed by the property they count: their cases are written out below.
    if (refs.empty() || t.name == "summary_counts") continue;
    auto base = writableRows().find(t.name);
    if (base == writableRows().end()) {
      v.push_back(missingRows(t.name));
      continue;
    }
    const std::string key = base->second.value(t.key, "");
    const std::string first = refs.front().column;
    v.push_back(writeRef(n + t.name + " naming rows it reads", m, Op::insert, t.name, key, base->second, rows({key}),
                      first, textOf(base->second.value(first, Json()))));
    // The landlord reads every row of its own: the same row naming what the member does not read.
    Json landlords = base->second;
    landlords.erase("created_by");
    if (t.name == "user_property_access") landlords = {{"id", "@colleague_oA"}, {"user_id", "@colleague"}, {"property_id", "oA"}};
    for (const auto& fk : refs) {
      auto named = namedRows().find(fk.parentTable);
      if (named == namedRows().end()) {
        v.push_back(missingRows(t.name + "." + fk.column));
        continue;
      }
      if (t.name != "user_property_access") landlords[fk.column] = named->second.unreadable;
      Json hostile = base->second;
      hostile[fk.column] = named->second.unreadable;
      v.push_back(writeRef(n + t.name + "." + fk.column + " naming a row it does not read", m, Op::insert, t.name, key,
                        hostile, outcome(Outcome::refused), fk.column, "(gone)"));
      auto stored = writableStoredRows().find(t.name);
      if (stored == writableStoredRows().end()) continue;
      const std::string kept = textOf(fixtureRow(t.name, stored->second).value(fk.column, Json()));
      v.push_back(writeRef(n + t.name + " " + stored->second + "." + fk.column + " changed to a row it does not read",
                           m, Op::update, t.name, stored->second, {{fk.column, named->second.unreadable}},
                           outcome(Outcome::refused), fk.column, kept));
    }
    // The stored row as the sync sends it again: its references name what the member reads.
    if (auto stored = writableStoredRows().find(t.name); stored != writableStoredRows().end())
      v.push_back(writeRef(n + t.name + " " + stored->second + " sent again as stored", m, Op::upsert, t.name,
                           stored->second, fixtureRow(t.name, stored->second), rows({stored->second}), first,
                           textOf(fixtureRow(t.name, stored->second).value(first, Json()))));
    const std::string landlordKey = landlords.value(t.key, "");
    v.push_back(writeRef("landlord: " + t.name + " naming rows its member does not read", a, Op::insert, t.name,
                      landlordKey, landlords, rows({landlordKey}), first, textOf(landlords.value(first, Json()))));
  }
  // A tenant the member reads by the tenant's own place, not by a contract, may be named.
  Json contract = writableRows().at("lease_contracts");
  contract["tenant_id"] = "tB";
  v.push_back(writeRef(n + "a contract naming the tenant placed on the building it passes", m, Op::insert,
                    "lease_contracts", "cR", contract, rows({"cR"}), "tenant_id", "tB"));
  // The building's contract names the other room's tenant: it opens that tenant to nobody but the landlord.
  v.push_back({n + "the tenant of a contract on the building it passes", m, Op::read, "tenants", "tO", Json::object(),
               {}, rows({}), {}});
  v.push_back({"landlord: the tenant of the building's contract", a, Op::read, "tenants", "tO", Json::object(), {},
               rows({"tO"}), {}});
  // A tenant's place is a foreign key: another landlord's property reads as a missing one.
  v.push_back(writeRef("landlord: a tenant on another landlord's property", a, Op::insert, "tenants", "tX",
                       {{"tenant_id", "tX"}, {"user_id", "@owner"}, {"property_id", "pB1"}}, outcome(Outcome::notPresent),
                       "property_id", "(gone)"));
  // The summaries name properties without a foreign key; the same rule reads both of their columns.
  const std::string counts = "summary_counts/rA/parent_id";
  v.push_back(withAfter({n + "summary_counts rA.parent_id changed to a row it does not read", m, Op::update,
                         "summary_counts", "rA", {{"parent_id", "oA"}}, {}, outcome(Outcome::refused), {}},
                        counts, "(none)"));
  v.push_back(withAfter({n + "summary_counts rA.parent_id changed to a row it reads", m, Op::update, "summary_counts",
                         "rA", {{"parent_id", "bA"}}, {}, rows({"rA"}), {}},
                        counts, "bA"));
  v.push_back(withAfter({n + "summary_counts rA sent again as stored", m, Op::upsert, "summary_counts", "rA",
                         fixtureRow("summary_counts", "rA"), {}, rows({"rA"}), {}},
                        counts, "(none)"));
  v.push_back(withAfter({"landlord: summary_counts rA.parent_id naming another landlord's property", a, Op::update,
                         "summary_counts", "rA", {{"parent_id", "pB1"}}, {}, outcome(Outcome::refused), {}},
                        counts, "(none)"));
  v.push_back(withAfter({"landlord: summary_counts of a property it does not have", a, Op::insert, "summary_counts", "pZ",
                         {{"property_id", "pZ"}, {"user_id", "@owner"}, {"property_type", "ROOM"}}, {},
                         outcome(Outcome::refused), {}},
                        "summary_counts/pZ/property_id", "(gone)"));
}

void documentCases(std::vector<Case>& v) {
  const std::string picture = "tenants/tA/picture/f.jpg", deed = "contracts/cA/doc/d.pdf", front = "properties/pA1/a.jpg";
  const Actor anon = Actor::anonymous;
  v.push_back(object("anonymous: a property picture at the public route", anon, Op::publicRead, "property-files", front,
                     rows({front})));
  v.push_back(object("anonymous: a tenant's file at the public route", anon, Op::publicRead, "tenant-files", picture,
                     rows({})));
  v.push_back(object("anonymous: a contract document at the public route", anon, Op::publicRead, "contract-files", deed,
                     rows({})));
  v.push_back(object("landlord: downloads its tenant's file", Actor::owner, Op::sessionRead, "tenant-files", picture,
                     rows({picture})));
  v.push_back(object("landlord: downloads its contract's document", Actor::owner, Op::sessionRead, "contract-files",
                     deed, rows({deed})));
  v.push_back(object("member granted rA: downloads the file of the grant's tenant", Actor::member, Op::sessionRead,
                     "tenant-files", picture, rows({picture})));
  v.push_back(object("member without grants: a tenant's file", Actor::colleague, Op::sessionRead, "tenant-files",
                     picture, rows({})));
  v.push_back(object("member without grants: a contract document", Actor::colleague, Op::sessionRead, "contract-files",
                     deed, rows({})));
}
}  // namespace

void referenceCases(std::vector<Case>& v) {
  writeCases(v);
  documentCases(v);
}

}  // namespace tenvora::test::rules

/*
 * Defines a shared set of access-rule cases and checks backends against them: a fixture of rows
 * and stored objects, requests made by different accounts, and the answer expected for each.
 * Accounts appear as placeholders such as "@owner"; mismatch() resolves a case with the ids of one
 * backend at a time, runs it there and compares the answer with the resolved expectation. Fixture
 * and cases are function-local statics built on first use, and building the cases reads the
 * fixture. The cases assume an untouched fixture: several insert "pN" and others delete or move
 * "pA2", so state left by one case would change the answer to the next.
 */
#include "tests/support/BackendRules.h"

#include <map>

namespace tenvora::test::rules {
namespace {
using S = std::set<std::string>;

// The parent is Json rather than a string so that a top-level site can pass null; an empty string
// is a different value, and a case expects it to be answered as a missing parent. The type stays
// "site" at every depth, so parent_id alone tells the level of a node. created_by is left out,
// which lets a case show what the backend fills in when no creator is named.
Json property(const std::string& id, const Json& parent, const std::string& user = "@owner",
              const std::string& updatedAt = "2026-01-05T09:07:03.004Z") {
  return Json{{"property_id", id},          {"parent_id", parent},     {"user_id", user},
              {"property_name", "P " + id}, {"property_type", "site"}, {"owners", Json::array()},
              {"updated_at", updatedAt}};
}

// Role and creator are null for a landlord; for a manager or assistant, created_by names the
// landlord they belong to. blocked_reason is left out rather than set to null, and afterValue()
// reports both as "(none)".
Json userRow(const std::string& id, const std::string& email, const Json& role, const Json& createdBy) {
  return Json{{"user_id", id},       {"first_name", "Test"}, {"last_name", "User"},     {"phone", ""},
              {"email", email},      {"role", role},         {"created_by", createdBy}, {"is_blocked", false},
              {"country_code", "ET"}};
}

// Rows are listed so that a row comes after the rows it refers to: users, then properties from the
// top down, then tenant, contract, agreement and payment. A loader can insert them in this order
// without meeting a missing reference, so a new row belongs after its targets.
std::vector<FixtureRow> makeFixture() {
  std::vector<FixtureRow> f;
  const auto add = [&](const std::string& table, Json row) { f.push_back({table, std::move(row)}); };
  add("users", userRow("@owner", "owner@example.com", nullptr, nullptr));
  add("users", userRow("@second", "second@example.com", nullptr, nullptr));
  add("users", userRow("@member", "member@example.com", "manager", "@owner"));
  add("users", userRow("@colleague", "colleague@example.com", "assistant", "@owner"));
  // A landlord in their own right, without role or creator, so the answers to the blocked cases
  // come from the block and not from membership.
  Json blocked = userRow("@blocked", "blocked@example.com", nullptr, nullptr);
  blocked["is_blocked"] = true;
  blocked["blocked_reason"] = "Unpaid";
  add("users", blocked);
  // site pA1 > building bA > rooms rA (granted to the member), oA; mA under rA made by the member; site pA2.
  add("properties", property("pA1", nullptr));
  add("properties", property("bA", "pA1"));
  add("properties", property("rA", "bA"));
  // This date-time has no trailing Z, unlike the default. A case reads it back and expects the
  // same text, so a backend that adds a zone or converts the time fails there.
  add("properties", property("oA", "bA", "@owner", "2026-01-05T09:07:03.004"));
  Json made = property("mA", "rA");
  made["created_by"] = "@member";
  add("properties", made);
  // kA under oA, made by the colleague while granted oA and kA; the landlord has since withdrawn both grants.
  Json withdrawn = property("kA", "oA");
  withdrawn["created_by"] = "@colleague";
  add("properties", withdrawn);
  // nA under bA, made by the member while granted bA, since withdrawn: it still sees nA by its place.
  Json placed = property("nA", "bA");
  placed["created_by"] = "@member";
  add("properties", placed);
  // A site with no child, log or lease, so deleting it can succeed, and moving it below another
  // node cannot close a cycle.
  add("properties", property("pA2", nullptr));
  add("properties", property("pB1", nullptr, "@second"));
  add("properties", property("pX", nullptr, "@blocked"));
  add("property_logs", Json{{"log_id", "lA"}, {"property_id", "rA"}, {"user_id", "@owner"}, {"title", "t"}});
  // The member sees bA only as an ancestor of the grant. Their expected logs hold lA and not lB,
  // which separates seeing a node on the way down from reading what is logged there.
  add("property_logs", Json{{"log_id", "lB"}, {"property_id", "bA"}, {"user_id", "@owner"}, {"title", "t"}});
  add("property_logs", Json{{"log_id", "lK"}, {"property_id", "kA"}, {"user_id", "@owner"}, {"title", "t"}});
  // Leases: on the granted room, without a property, and on the other room.
  for (const auto& [suffix, place] :
       std::vector<std::pair<std::string, Json>>{{"A", "rA"}, {"U", nullptr}, {"O", "oA"}}) {
    // With suffix "U" the place is null. The member is expected to read the contract cU but not
    // the tenant tU, so the two tables treat a missing property differently.
    add("tenants",
        Json{{"tenant_id", "t" + suffix}, {"user_id", "@owner"}, {"property_id", place}, {"tenant_first_name", "T"}});
    add("lease_contracts",
        Json{
            {"contract_id", "c" + suffix}, {"user_id", "@owner"}, {"tenant_id", "t" + suffix}, {"property_id", place}});
    // The agreement and its payment carry no property, so their place has to be found through the
    // contract: payA leads to aA, then cA, then rA. The member is therefore expected to see aA but
    // not aO, whose contract lies on oA, although both agreements have the same null property_id.
    add("lease_agreements", Json{{"agreement_id", "a" + suffix},
                                 {"contract_id", "c" + suffix},
                                 {"user_id", "@owner"},
                                 {"property_id", nullptr},
                                 {"rent_price", 100.0}});
    add("lease_payments", Json{{"payment_id", "pay" + suffix},
                               {"agreement_id", "a" + suffix},
                               {"user_id", "@owner"},
                               {"property_id", nullptr},
                               {"paid_amount", 100.0}});
  }
  // The building the member passes on the way down: a tenant placed there, and a contract there naming the
  // other room's tenant.
  add("tenants", Json{{"tenant_id", "tB"}, {"user_id", "@owner"}, {"property_id", "bA"}, {"tenant_first_name", "T"}});
  // Contract and tenant lie in different places on purpose: the member reads cB because it is on
  // bA, but not its tenant tO, who is on oA.
  add("lease_contracts", Json{{"contract_id", "cB"}, {"user_id", "@owner"}, {"tenant_id", "tO"}, {"property_id", "bA"}});
  // The landlord's tenant, lease and payment on kA, made after the colleague's grants were withdrawn.
  add("tenants", Json{{"tenant_id", "tK"}, {"user_id", "@owner"}, {"property_id", "kA"}, {"tenant_first_name", "T"}});
  add("lease_contracts", Json{{"contract_id", "cK"}, {"user_id", "@owner"}, {"tenant_id", "tK"}, {"property_id", "kA"}});
  // Unlike the agreements from the loop, this one and its payment name their property directly, so
  // the place can be read from the row itself.
  add("lease_agreements", Json{{"agreement_id", "aK"},
                               {"contract_id", "cK"},
                               {"user_id", "@owner"},
                               {"property_id", "kA"},
                               {"rent_price", 100.0}});
  add("lease_payments", Json{{"payment_id", "payK"},
                             {"agreement_id", "aK"},
                             {"user_id", "@owner"},
                             {"property_id", "kA"},
                             {"paid_amount", 100.0}});
  // The id joins user and property with an underscore, and resolve() turns the user part into the
  // real id, giving "<id>_rA". This is the fixture's one grant, which is why the colleague can
  // serve as the member without grants.
  add("user_property_access", Json{{"id", "@member_rA"}, {"user_id", "@member"}, {"property_id", "rA"}});
  add("summary_counts", Json{{"property_id", "rA"}, {"user_id", "@owner"}, {"property_type", "ROOM"}});
  add("summary_counts", Json{{"property_id", "pA2"}, {"user_id", "@owner"}, {"property_type", "SITE"}});
  // Rows of this table, app_versions and ads carry no id here. Cases name them by their place in
  // the table, starting at "1"; see fixtureRowOf().
  add("summary_count_totals", Json{{"user_id", "@owner"}, {"total_count_type", "all"}, {"total_sites", 2}});
  add("app_versions", Json{{"platform", "windows"},
                           {"version_code", 1},
                           {"version_name", "1.0.0"},
                           {"min_supported_version_code", 1},
                           {"is_force_update", false},
                           {"is_kill_switch_active", false}});
  add("ads", Json{{"ad_type", "banner"}, {"title", "Ad"}, {"weight", 1}, {"is_active", true}});
  return f;
}

// Finds a row by its key column or, for rows stored without one, by its position among the rows of
// the same table. The position counts from 1 and ignores other tables, so the single
// summary_count_totals row is "1" wherever it stands in the list. It therefore relies on the
// backend numbering these rows in fixture order.
Json fixtureRowOf(const std::string& table, const std::string& key) {
  int place = 0;
  for (const auto& r : fixtureRows()) {
    if (r.table != table) continue;
    ++place;
    if (r.row.value(keyOf(table), Json()) == Json(key)) return r.row;
    if (!r.row.contains(keyOf(table)) && std::to_string(place) == key) {
      // Works on a copy, so the shared fixture keeps its keyless row. The key is added as a
      // number, not as the text the caller passed.
      Json row = r.row;
      row[keyOf(table)] = place;
      return row;
    }
  }
  // No match gives an empty object rather than an error. Callers that set one column on the result
  // would then send just that column, so the key they pass has to exist in the fixture.
  return Json::object();
}

// Case is filled by position: name, actor, operation, table, key, row, path, expected answer,
// after. An empty key stands for a read of the whole table, and the expected set then holds all
// the rows that account may see, so an extra row fails the case just as a lost one does.
Case readCase(std::string name, Actor a, std::string table, std::string key, S keys) {
  return {std::move(name), a, Op::read, std::move(table), std::move(key), Json::object(), {}, rows(std::move(keys)), {}};
}
// The row holds the columns to send: a few for an update, the whole row for an insert or upsert.
// Deletes pass empty braces, which make a null Json.
Case writeCase(std::string name, Actor a, Op op, std::string table, std::string key, Json row, Answer expected) {
  return {std::move(name), a, op, std::move(table), std::move(key), std::move(row), {}, std::move(expected), {}};
}
// Storage requests reuse the table slot for the bucket and leave the key empty; the object's name
// travels in the path.
Case objectCase(std::string name, Actor a, Op op, std::string bucket, std::string path, Answer expected) {
  return {std::move(name), a, op, std::move(bucket), {}, Json::object(), std::move(path), std::move(expected), {}};
}

// Two kinds of denial are kept apart throughout. "refused" is an explicit no, while "none" is a
// successful answer that touched no row, as when the caller cannot see the row at all. cases()
// copies these values while it builds the list, so its first call has to come after the static
// initialisation of this unit.
const Answer refused = outcome(Outcome::refused);
const Answer notPresent = outcome(Outcome::notPresent);
const Answer stillReferenced = outcome(Outcome::stillReferenced);
const Answer invalid = outcome(Outcome::invalid);
const Answer none = rows({});

void crossOwnerCases(std::vector<Case>& v) {
  // The second landlord against each of the first one's rows. A row naming the first landlord's rows in a
  // foreign key is answered as naming missing ones.
  struct Target {
    std::string table, key, column;
    Json changed;
    Answer overwrite;
  };
  // The last column is the answer to an upsert. A row whose foreign keys name the first landlord's
  // rows, such as lA on rA, is answered "not present", so the caller cannot tell a foreign row
  // from a missing one. A row without such a reference, such as pA1 with its null parent, is
  // refused. summary_counts is refused too, although it carries a property_id.
  const Target targets[] = {
      {"properties", "pA1", "property_name", "taken", refused},
      {"property_logs", "lA", "title", "taken", notPresent},
      {"tenants", "tA", "tenant_first_name", "taken", notPresent},
      {"lease_contracts", "cA", "government_contract_url", "https://x/y.pdf", notPresent},
      {"lease_agreements", "aA", "rent_price", 1.0, notPresent},
      {"lease_payments", "payA", "paid_amount", 1.0, notPresent},
      {"user_property_access", "@member_rA", "updated_at", "2026-01-01T00:00:00Z", notPresent},
      {"summary_counts", "rA", "property_type", "SITE", refused},
      {"summary_count_totals", "1", "total_sites", 99, refused},
      {"users", "@owner", "first_name", "taken", refused},
  };
  for (const auto& t : targets) {
    const std::string n = "second landlord, " + t.table + " of the first: ";
    v.push_back(readCase(n + "read", Actor::second, t.table, t.key, {}));
    // The second landlord cannot see the row, so the update matches nothing and is no error.
    v.push_back(writeCase(n + "update", Actor::second, Op::update, t.table, t.key, Json{{t.column, t.changed}}, none));
    // pA1 has children, yet the expected answer is an empty one and not "still referenced": the
    // row is hidden before its references count. Deleting from users is refused outright, as it is
    // for the account's own row.
    v.push_back(
        writeCase(n + "delete", Actor::second, Op::remove, t.table, t.key, {}, t.table == "users" ? refused : none));
    Json overwrite = fixtureRow(t.table, t.key);
    overwrite[t.column] = t.changed;
    v.push_back(writeCase(n + "upsert as theirs", Actor::second, Op::upsert, t.table, t.key, overwrite, t.overwrite));
    // Sends the same row again with the caller as its owner, to show that relabelling it does not
    // take it over. Two tables are skipped because user_id is no owner there: in users it is the
    // key, and in user_property_access it names the member who holds the grant.
    if (overwrite.contains("user_id") && t.table != "users" && t.table != "user_property_access") {
      overwrite["user_id"] = "@second";
      v.push_back(writeCase(n + "upsert as own", Actor::second, Op::upsert, t.table, t.key, overwrite, t.overwrite));
    }
  }
}

// Without a session, app_versions and ads stay readable and the other two tables read here come
// back empty. Inserts and uploads are refused, while updates, deletes and removals find nothing to
// act on.
void anonymousCases(std::vector<Case>& v) {
  const Actor a = Actor::anonymous;
  v.push_back(readCase("anonymous: properties", a, "properties", "", {}));
  v.push_back(readCase("anonymous: users", a, "users", "", {}));
  v.push_back(readCase("anonymous: app_versions", a, "app_versions", "", {"1"}));
  v.push_back(readCase("anonymous: ads", a, "ads", "", {"1"}));
  v.push_back(
      writeCase("anonymous: insert a property", a, Op::insert, "properties", "pN", property("pN", nullptr), refused));
  v.push_back(
      writeCase("anonymous: update a property", a, Op::update, "properties", "pA1", {{"property_name", "x"}}, none));
  // pA2 is the site its landlord can delete, so the empty answer here comes from the missing
  // session and not from a reference.
  v.push_back(writeCase("anonymous: delete a property", a, Op::remove, "properties", "pA2", {}, none));
  v.push_back(writeCase("anonymous: update users", a, Op::update, "users", "@owner", {{"first_name", "x"}}, none));
  v.push_back(
      writeCase("anonymous: insert app_versions", a, Op::insert, "app_versions", "", {{"platform", "x"}}, refused));
  v.push_back(objectCase("anonymous: upload", a, Op::upload, "property-files", "properties/pA1/x.jpg", refused));
  v.push_back(
      objectCase("anonymous: replacing upload", a, Op::replace, "property-files", "properties/pA1/a.jpg", refused));
  v.push_back(objectCase("anonymous: removal", a, Op::removal, "property-files", "properties/pA1/a.jpg", none));
  v.push_back(
      objectCase("anonymous: session read", a, Op::sessionRead, "property-files", "properties/pA1/a.jpg", none));
}

void landlordCases(std::vector<Case>& v) {
  const Actor a = Actor::owner;
  v.push_back(
      readCase("landlord: own properties only", a, "properties", "", {"pA1", "bA", "rA", "oA", "mA", "kA", "nA", "pA2"}));
  // A landlord sees the members they created as well as themselves; the second and the blocked
  // landlord must not appear.
  v.push_back(readCase("landlord: own row and members' rows", a, "users", "", {"@owner", "@member", "@colleague"}));
  v.push_back(readCase("landlord: grants of own members", a, "user_property_access", "", {"@member_rA"}));
  v.push_back(readCase("landlord: own totals", a, "summary_count_totals", "", {"1"}));
  v.push_back(readCase("landlord: app_versions", a, "app_versions", "", {"1"}));
  v.push_back(
      writeCase("landlord: update app_versions", a, Op::update, "app_versions", "1", {{"version_name", "x"}}, refused));
  v.push_back(writeCase("landlord: delete ads", a, Op::remove, "ads", "1", {}, refused));
  // A malformed key is answered like an unknown one, with no rows rather than an error.
  v.push_back(readCase("landlord: a key that is no UUID", a, "properties", "not-a-uuid", {}));
  // An empty parent is not read as "no parent": only null makes a top-level site, so this is a
  // reference to a row that does not exist.
  v.push_back(writeCase("landlord: a property with an empty parent", a, Op::insert, "properties", "pE",
                        property("pE", ""), notPresent));
  v.push_back(writeCase("landlord: update a property", a, Op::update, "properties", "pA1", {{"property_name", "x"}},
                        rows({"pA1"})));
  // pA2 still has a summary_counts row, and the delete is expected to succeed all the same, so
  // that table does not hold a property in place.
  v.push_back(
      writeCase("landlord: delete an unreferenced property", a, Op::remove, "properties", "pA2", {}, rows({"pA2"})));
  v.push_back(
      writeCase("landlord: delete a referenced property", a, Op::remove, "properties", "pA1", {}, stillReferenced));
  v.push_back(
      writeCase("landlord: insert a property", a, Op::insert, "properties", "pN", property("pN", "pA1"), rows({"pN"})));
  Json keyless = property("pN", nullptr);
  keyless["property_id"] = nullptr;
  v.push_back(writeCase("landlord: insert a property without key", a, Op::insert, "properties", "", keyless, invalid));
  Json badDate = property("pD", nullptr);
  badDate["updated_at"] = "2026-13-45T99:00:00Z";
  v.push_back(writeCase("landlord: insert an invalid date-time", a, Op::insert, "properties", "pD", badDate, invalid));
  // A column read packs key and column into the key slot as "key/column", and the expected set
  // holds the column's value instead of a row key. Comparing it as text catches a changed fraction
  // or zone.
  v.push_back(Case{"landlord: a UTC date-time reads back as sent",
                   a,
                   Op::readColumn,
                   "properties",
                   "pA1/updated_at",
                   Json::object(),
                   {},
                   rows({"2026-01-05T09:07:03.004Z"}),
                   {}});
  v.push_back(Case{"landlord: a local date-time reads back as sent",
                   a,
                   Op::readColumn,
                   "properties",
                   "oA/updated_at",
                   Json::object(),
                   {},
                   rows({"2026-01-05T09:07:03.004"}),
                   {}});
  // References name the caller's owner's rows; another owner's row reads as a missing one.
  v.push_back(writeCase("landlord: building on another landlord's site", a, Op::insert, "properties", "pX",
                        property("pX", "pB1"), notPresent));
  v.push_back(writeCase("landlord: building on a missing site", a, Op::insert, "properties", "pX",
                        property("pX", "missing"), notPresent));
  // References are checked on update as well as on insert; otherwise a building could be created
  // in a permitted place and then moved to another landlord's site.
  v.push_back(writeCase("landlord: moving a building to another landlord's site", a, Op::update, "properties", "bA",
                        {{"parent_id", "pB1"}}, notPresent));
  v.push_back(writeCase("landlord: contract on another landlord's property", a, Op::insert, "lease_contracts", "cX",
                        {{"contract_id", "cX"}, {"user_id", "@owner"}, {"tenant_id", "tA"}, {"property_id", "pB1"}},
                        notPresent));
  v.push_back(writeCase("landlord: log on another landlord's property", a, Op::insert, "property_logs", "lX",
                        {{"log_id", "lX"}, {"user_id", "@owner"}, {"property_id", "pB1"}}, notPresent));
  v.push_back(writeCase("second landlord: deletes own site", Actor::second, Op::remove, "properties", "pB1", {},
                        rows({"pB1"})));
  v.push_back(writeCase("landlord: grants a member a property", a, Op::insert, "user_property_access", "@colleague_pA2",
                        {{"id", "@colleague_pA2"}, {"user_id", "@colleague"}, {"property_id", "pA2"}},
                        rows({"@colleague_pA2"})));
  // The grantee has to be one of the landlord's own members. Another landlord is answered like an
  // unknown user, so the answer does not reveal that the account exists.
  v.push_back(writeCase("landlord: grants another landlord", a, Op::insert, "user_property_access", "@second_pA1",
                        {{"id", "@second_pA1"}, {"user_id", "@second"}, {"property_id", "pA1"}}, notPresent));
  v.push_back(writeCase("landlord: grants another landlord's property", a, Op::insert, "user_property_access",
                        "@colleague_pB1", {{"id", "@colleague_pB1"}, {"user_id", "@colleague"}, {"property_id", "pB1"}},
                        notPresent));
  // Locked columns of the own "users" row.
  v.push_back(
      writeCase("landlord: own name", a, Op::update, "users", "@owner", {{"first_name", "N"}}, rows({"@owner"})));
  // A locked column may be sent as long as its value stays the same, which lets a client write
  // back a whole row it has read.
  v.push_back(writeCase("landlord: own block unchanged", a, Op::update, "users", "@owner", {{"is_blocked", false}},
                        rows({"@owner"})));
  // Each value differs from the fixture: role and created_by are null there, is_blocked is false
  // and blocked_reason is absent. With an equal value the case would test the permitted path above
  // instead.
  for (const auto& [column, value] : std::vector<std::pair<std::string, Json>>{
           {"role", "manager"}, {"created_by", "@second"}, {"is_blocked", true}, {"blocked_reason", "x"}})
    v.push_back(
        writeCase("landlord: locked column " + column, a, Op::update, "users", "@owner", {{column, value}}, refused));
  v.push_back(writeCase("landlord: a users row of someone else", a, Op::insert, "users",
                        "00000000-0000-4000-8000-000000000001",
                        userRow("00000000-0000-4000-8000-000000000001", "new@example.com", nullptr, nullptr), refused));
  v.push_back(writeCase("landlord: delete own users row", a, Op::remove, "users", "@owner", {}, refused));
}

void memberCases(std::vector<Case>& v) {
  const Actor m = Actor::member;
  const std::string n = "member granted rA: ";
  // A grant opens the path from the top down to the granted node and what the member made: pA1,
  // bA, rA, then mA and nA. oA and kA stay hidden although they share the building, and so does
  // the other site pA2.
  v.push_back(
      readCase(n + "properties down to the grant and those they made", m, "properties", "", {"pA1", "bA", "rA", "mA", "nA"}));
  v.push_back(readCase(n + "logs of the grant", m, "property_logs", "", {"lA"}));
  v.push_back(readCase(n + "tenants", m, "tenants", "", {"tA", "tB"}));
  // cA lies on the grant, cU has no property and cB lies on the ancestor bA. cO and cK, on oA and
  // kA, must not appear.
  v.push_back(readCase(n + "contracts", m, "lease_contracts", "", {"cA", "cU", "cB"}));
  v.push_back(readCase(n + "agreements", m, "lease_agreements", "", {"aA", "aU"}));
  v.push_back(readCase(n + "payments", m, "lease_payments", "", {"payA", "payU"}));
  v.push_back(readCase(n + "summary counts", m, "summary_counts", "", {"rA"}));
  v.push_back(readCase(n + "totals", m, "summary_count_totals", "", {"1"}));
  v.push_back(readCase(n + "grants", m, "user_property_access", "", {"@member_rA"}));
  // The member sees their landlord but not the colleague, although both members have the same
  // creator.
  v.push_back(readCase(n + "users", m, "users", "", {"@member", "@owner"}));
  v.push_back(readCase("member without grants: properties", Actor::colleague, "properties", "", {}));
  v.push_back(readCase("member without grants: users", Actor::colleague, "users", "", {"@colleague", "@owner"}));
  v.push_back(
      writeCase(n + "update the grant", m, Op::update, "properties", "rA", {{"property_name", "x"}}, rows({"rA"})));
  // The member sees bA, so the write is refused openly. pA2 in the next case is out of sight and
  // the same update simply matches no row.
  v.push_back(
      writeCase(n + "update an ancestor", m, Op::update, "properties", "bA", {{"property_name", "x"}}, refused));
  v.push_back(
      writeCase(n + "update an unseen property", m, Op::update, "properties", "pA2", {{"property_name", "x"}}, none));
  Json room = property("pM", "rA");
  room["created_by"] = "@member";
  v.push_back(writeCase(n + "insert under the grant", m, Op::upsert, "properties", "pM", room, rows({"pM"})));
  // Same room and same creator with only the parent changed, so the different answer comes from
  // the place alone.
  room["parent_id"] = "bA";
  v.push_back(writeCase(n + "insert under an ancestor", m, Op::upsert, "properties", "pM", room, refused));
  v.push_back(writeCase(n + "log on the grant", m, Op::insert, "property_logs", "lM",
                        {{"log_id", "lM"}, {"user_id", "@owner"}, {"property_id", "rA"}}, rows({"lM"})));
  v.push_back(writeCase(n + "log on an ancestor", m, Op::insert, "property_logs", "lM",
                        {{"log_id", "lM"}, {"user_id", "@owner"}, {"property_id", "bA"}}, refused));
  // Rows written by a member belong to the landlord. Naming themselves in user_id is refused even
  // on the granted room.
  v.push_back(writeCase(n + "log as own owner", m, Op::insert, "property_logs", "lM",
                        {{"log_id", "lM"}, {"user_id", "@member"}, {"property_id", "rA"}}, refused));
  v.push_back(writeCase(n + "delete the referenced grant", m, Op::remove, "properties", "rA", {}, stillReferenced));
  // Having made the node is what permits this: mA has the member as its creator, pA2 in the next
  // case does not. The grant after that names mA again but goes to the colleague, and handing out
  // access to others is left to the landlord.
  v.push_back(writeCase(n + "grants self a node they made", m, Op::insert, "user_property_access", "@member_mA",
                        {{"id", "@member_mA"}, {"user_id", "@member"}, {"property_id", "mA"}}, rows({"@member_mA"})));
  v.push_back(writeCase(n + "grants self another node", m, Op::insert, "user_property_access", "@member_pA2",
                        {{"id", "@member_pA2"}, {"user_id", "@member"}, {"property_id", "pA2"}}, refused));
  v.push_back(writeCase(n + "grants a colleague", m, Op::insert, "user_property_access", "@colleague_mA",
                        {{"id", "@colleague_mA"}, {"user_id", "@colleague"}, {"property_id", "mA"}}, refused));
  v.push_back(writeCase(n + "locked column role", m, Op::update, "users", "@member", {{"role", "landlord"}}, refused));
  v.push_back(
      writeCase(n + "locked column created_by", m, Op::update, "users", "@member", {{"created_by", nullptr}}, refused));
  v.push_back(writeCase(n + "own name", m, Op::update, "users", "@member", {{"first_name", "N"}}, rows({"@member"})));
  v.push_back(writeCase(n + "the landlord's name", m, Op::update, "users", "@owner", {{"first_name", "N"}}, refused));
}

void accountCases(std::vector<Case>& v) {
  // The address is the account's: it changes only through the e-mail change functions.
  v.push_back(writeCase("landlord: own address", Actor::owner, Op::update, "users", "@owner",
                        {{"email", "elsewhere@example.com"}}, refused));
  // Sends the stored address together with a new name. The pair must pass, because the app writes
  // its users row with the address included.
  v.push_back(writeCase("landlord: own address unchanged", Actor::owner, Op::update, "users", "@owner",
                        {{"email", "owner@example.com"}, {"first_name", "N"}}, rows({"@owner"})));
  v.push_back(writeCase("member: own address", Actor::member, Op::update, "users", "@member",
                        {{"email", "someone-else@example.com"}}, refused));
  // Emptying the address counts as changing it, so null is no way round the lock.
  v.push_back(
      writeCase("member: own address emptied", Actor::member, Op::update, "users", "@member", {{"email", nullptr}}, refused));
  // A blocked landlord still reads (and so learns of the block), but writes nothing.
  const Actor b = Actor::blocked;
  const std::string n = "blocked landlord: ";
  v.push_back(readCase(n + "reads the own row", b, "users", "", {"@blocked"}));
  v.push_back(readCase(n + "reads the own properties", b, "properties", "", {"pX"}));
  // The blocked landlord sees this row, so the update is refused rather than answered as empty.
  // Even the name, which other landlords may change, stays fixed during a block.
  v.push_back(writeCase(n + "own name", b, Op::update, "users", "@blocked", {{"first_name", "N"}}, refused));
  v.push_back(writeCase(n + "unblocks themselves", b, Op::update, "users", "@blocked", {{"is_blocked", false}}, refused));
  v.push_back(writeCase(n + "insert a property", b, Op::insert, "properties", "pY", property("pY", nullptr, "@blocked"),
                        refused));
  v.push_back(
      writeCase(n + "update a property", b, Op::update, "properties", "pX", {{"property_name", "x"}}, refused));
  Json renamed = property("pX", nullptr, "@blocked");
  renamed["property_name"] = "x";
  v.push_back(writeCase(n + "upsert a property", b, Op::upsert, "properties", "pX", renamed, refused));
  // The delete is answered with an empty result and not a refusal, unlike the inserts, updates and
  // upserts of a blocked landlord. pX has to survive either way.
  v.push_back(writeCase(n + "delete a property", b, Op::remove, "properties", "pX", {}, none));
  v.push_back(objectCase(n + "upload", b, Op::replace, "property-files", "properties/pX/x.jpg", refused));
}

// A manager or assistant against rows they may only read, the columns nobody rewrites and the tree's shape.
// Each case also reads what the row holds afterwards.
void hostileCases(std::vector<Case>& v) {
  const Actor m = Actor::member, a = Actor::owner;
  const std::string n = "member granted rA: ";
  // Adds the value to be found after the request. A refusal alone would not show that nothing was
  // written; the second reading does.
  const auto after = [](Case c, const std::string& at, const std::string& value) {
    return withAfter(std::move(c), at, value);
  };
  // Every write path on what the member reads but may not write: the ancestors of the grant, the unplaced lease.
  struct ReadOnly {
    std::string table, key, column;
    Json value;
  };
  const std::string date = "2026-02-01T00:00:00Z";
  const ReadOnly readOnly[] = {
      {"properties", "bA", "property_name", "taken"},    {"properties", "pA1", "property_name", "taken"},
      {"tenants", "tB", "tenant_first_name", "taken"},   {"lease_contracts", "cU", "property_type", "taken"},
      {"lease_agreements", "aU", "updated_at", date},    {"lease_payments", "payU", "updated_at", date},
      {"lease_agreements", "aA", "updated_at", date}};
  for (const auto& r : readOnly) {
    const std::string w = n + r.table + " " + r.key + " it only reads: ";
    const std::string at = r.table + "/" + r.key + "/" + r.column;
    // What the fixture holds now is what must remain after each attempt. An absent column gives
    // null here, for instance property_type of cU.
    const Json before = fixtureRow(r.table, r.key).value(r.column, Json());
    // Has to spell values as afterValue() does. The two agree for strings and for absent columns,
    // but a number would become "(none)" here and its digits there, so the columns in the list
    // have to be text or missing from the fixture.
    const std::string kept = before.is_string() ? before.get<std::string>() : "(none)";
    // The read comes first to prove that the member sees the row; the refusals after it are then
    // about writing and not about visibility.
    v.push_back(after(readCase(w + "read", m, r.table, r.key, {r.key}), at, kept));
    v.push_back(after(writeCase(w + "update", m, Op::update, r.table, r.key, {{r.column, r.value}}, refused), at, kept));
    Json merged = fixtureRow(r.table, r.key);
    merged[r.column] = r.value;
    v.push_back(after(writeCase(w + "upsert", m, Op::upsert, r.table, r.key, merged, refused), at, kept));
    v.push_back(after(writeCase(w + "delete", m, Op::remove, r.table, r.key, {}, refused), at, kept));
  }
  // A building moved under the grant, renamed and claimed in one request; then each part alone.
  v.push_back(after(writeCase(n + "claims an ancestor by moving it under the grant", m, Op::update, "properties", "bA",
                              {{"parent_id", "rA"}, {"created_by", "@member"}, {"property_name", "taken"}}, refused),
                    "properties/bA/created_by", "(none)"));
  // The move would also close a cycle, pA1 to rA to bA and back. The landlord gets "invalid" for
  // exactly this move further down, while the member gets "refused": the right to write is decided
  // before the shape of the tree.
  v.push_back(after(writeCase(n + "moves an ancestor under the grant", m, Op::update, "properties", "pA1",
                              {{"parent_id", "rA"}}, refused),
                    "properties/pA1/parent_id", "(none)"));
  v.push_back(after(writeCase(n + "changes only created_by of the grant", m, Op::update, "properties", "rA",
                              {{"created_by", "@member"}}, refused),
                    "properties/rA/created_by", "(none)"));
  // The creator is fixed in both directions: the member can neither claim rA above nor hand mA
  // over. This matters because having made a node carries rights of its own, such as granting
  // oneself access to it.
  v.push_back(after(writeCase(n + "gives away a node they made", m, Op::update, "properties", "mA",
                              {{"created_by", "@owner"}}, refused),
                    "properties/mA/created_by", "@member"));
  v.push_back(after(writeCase(n + "changes the owner of the grant", m, Op::update, "properties", "rA",
                              {{"user_id", "@member"}}, refused),
                    "properties/rA/user_id", "@owner"));
  v.push_back(after(writeCase(n + "renames a node they made", m, Op::update, "properties", "mA",
                              {{"property_name", "renamed"}}, rows({"mA"})),
                    "properties/mA/property_name", "renamed"));
  // Being allowed to write the node is not enough for a move; the new parent has to be one the
  // member may build under. mA itself can be renamed, as the case above shows.
  v.push_back(after(writeCase(n + "moves a node they made under an ungranted node", m, Op::update, "properties", "mA",
                              {{"parent_id", "oA"}}, refused),
                    "properties/mA/parent_id", "rA"));
  v.push_back(after(writeCase(n + "moves the grant under an ungranted node", m, Op::update, "properties", "rA",
                              {{"parent_id", "pA2"}}, refused),
                    "properties/rA/parent_id", "bA"));
  // The member may write both rA and mA, so the move gets past the rights and fails on the cycle,
  // rA to mA and back to rA. Hence "invalid" and not "refused".
  v.push_back(after(writeCase(n + "moves the grant under a node they made below it", m, Op::update, "properties", "rA",
                              {{"parent_id", "mA"}}, invalid),
                    "properties/rA/parent_id", "bA"));
  // The row names no creator, and the stored one is expected to be the account that sent the
  // request.
  Json room = property("pN", "rA");
  v.push_back(after(writeCase(n + "a new room names no creator", m, Op::insert, "properties", "pN", room, rows({"pN"})),
                    "properties/pN/created_by", "@member"));
  // The same new room, now with the landlord as creator. "(gone)" means that no row with this key
  // exists afterwards, so the refused insert left nothing behind.
  room["created_by"] = "@owner";
  v.push_back(after(writeCase(n + "a new room made in the landlord's name", m, Op::insert, "properties", "pN", room,
                              refused),
                    "properties/pN/created_by", "(gone)"));
  v.push_back(after(writeCase(n + "a tenant made in the landlord's name", m, Op::insert, "tenants", "tN",
                              {{"tenant_id", "tN"}, {"user_id", "@owner"}, {"property_id", "rA"}, {"created_by", "@owner"}},
                              refused),
                    "tenants/tN/created_by", "(gone)"));
  // The sync's upserts of whole rows: the grant under an ancestor the member may not write, and a member's node
  // merged by the landlord, its creator kept.
  Json granted = fixtureRow("properties", "rA");
  // The row still names its parent bA, which the member may not write. Naming the parent it
  // already has must not count as a move, or the member could never sync the granted room.
  granted["property_name"] = "renamed";
  v.push_back(after(writeCase(n + "the grant as the sync sends it", m, Op::upsert, "properties", "rA", granted,
                              rows({"rA"})),
                    "properties/rA/property_name", "renamed"));
  Json made = fixtureRow("properties", "mA");
  made["property_name"] = "renamed";
  v.push_back(after(writeCase("landlord: a member's node as the sync sends it", a, Op::upsert, "properties", "mA", made,
                              rows({"mA"})),
                    "properties/mA/created_by", "@member"));
  // A retried insert whose first answer was lost comes again with the empty creator the app sent.
  Json retried = fixtureRow("properties", "mA");
  // A null creator in an upsert of an existing row leaves the stored one alone. Filling in the
  // caller, as for a new row, would turn the member's node into the landlord's.
  retried["created_by"] = nullptr;
  v.push_back(after(writeCase("landlord: a member's node sent again with an empty creator", a, Op::upsert, "properties",
                              "mA", retried, rows({"mA"})),
                    "properties/mA/created_by", "@member"));
  v.push_back(after(writeCase("landlord: an empty creator by update", a, Op::update, "properties", "mA",
                              {{"created_by", nullptr}}, rows({"mA"})),
                    "properties/mA/created_by", "@member"));
  // The counterpart to the retry above: with no stored row to take a creator from, the null
  // becomes the account that sent it.
  Json fresh = property("pN", "pA1");
  fresh["created_by"] = nullptr;
  v.push_back(after(writeCase("landlord: a new node by upsert with an empty creator", a, Op::upsert, "properties", "pN",
                              fresh, rows({"pN"})),
                    "properties/pN/created_by", "@owner"));
  // Grants are replaced, never moved.
  v.push_back(after(writeCase(n + "moves the own grant onto a node they made", m, Op::update, "user_property_access",
                              "@member_rA", {{"property_id", "mA"}}, refused),
                    "user_property_access/@member_rA/property_id", "rA"));
  v.push_back(after(writeCase("landlord: hands a member's grant to another member", a, Op::update,
                              "user_property_access", "@member_rA", {{"user_id", "@colleague"}}, refused),
                    "user_property_access/@member_rA/user_id", "@member"));
  // A grant is not frozen as a whole: its date may change while user and property stay. The value
  // read afterwards is the holder, to show that the permitted update left it alone.
  v.push_back(after(writeCase("landlord: the grant's date", a, Op::update, "user_property_access", "@member_rA",
                              {{"updated_at", "2026-01-02T00:00:00Z"}}, rows({"@member_rA"})),
                    "user_property_access/@member_rA/user_id", "@member"));
  // The landlord's own rows: owner and creator stay; moves stay allowed; cycles of one, two and three are refused.
  v.push_back(after(writeCase("landlord: the creator of a member's node", a, Op::update, "properties", "mA",
                              {{"created_by", "@owner"}}, refused),
                    "properties/mA/created_by", "@member"));
  v.push_back(after(writeCase("landlord: the owner of a tenant", a, Op::update, "tenants", "tA", {{"user_id", "@second"}},
                              refused),
                    "tenants/tA/user_id", "@owner"));
  v.push_back(after(writeCase("landlord: a new site names no creator", a, Op::insert, "properties", "pN",
                              property("pN", nullptr), rows({"pN"})),
                    "properties/pN/created_by", "@owner"));
  v.push_back(after(writeCase("landlord: moves a building to the other site", a, Op::update, "properties", "bA",
                              {{"parent_id", "pA2"}}, rows({"bA"})),
                    "properties/bA/parent_id", "pA2"));
  // oA lies two levels below pA1, so the whole site moves into the other tree. Nothing hangs below
  // pA2, so no cycle arises and the move is allowed.
  v.push_back(after(writeCase("landlord: moves a site under another", a, Op::update, "properties", "pA2",
                              {{"parent_id", "oA"}}, rows({"pA2"})),
                    "properties/pA2/parent_id", "oA"));
  // The parent is given to pA1, which is the root of that branch. "one" makes it its own parent,
  // "two" runs pA1 to bA and back, and "three" runs pA1 to rA to bA and back, so a check that
  // looks only at the direct parent would miss the last two.
  const std::pair<std::string, std::string> cycles[] = {{"one", "pA1"}, {"two", "bA"}, {"three", "rA"}};
  for (const auto& [length, parent] : cycles) {
    v.push_back(after(writeCase("landlord: a cycle of " + length, a, Op::update, "properties", "pA1",
                                {{"parent_id", parent}}, invalid),
                      "properties/pA1/parent_id", "(none)"));
    // The same cycle sent as a whole row, because an upsert that meets an existing key has to
    // apply the rule for updates too.
    Json merged = fixtureRow("properties", "pA1");
    merged["parent_id"] = parent;
    v.push_back(after(writeCase("landlord: a cycle of " + length + " by upsert", a, Op::upsert, "properties", "pA1",
                                merged, invalid),
                      "properties/pA1/parent_id", "(none)"));
  }
  // The app's own first write of a users row, and its later ones.
  const Json first = {{"user_id", "@newcomer"}, {"first_name", "New"}, {"last_name", "Comer"}, {"phone", ""},
                      {"email", "newcomer@example.com"}};
  v.push_back(after(writeCase("newcomer: first write of the own users row", Actor::newcomer, Op::upsert, "users",
                              "@newcomer", first, rows({"@newcomer"})),
                    "users/@newcomer/first_name", "New"));
  // The row carries no role, creator or block. Writing it over the existing row must not count as
  // changing those locked columns, which makes this the everyday save of a profile.
  v.push_back(after(writeCase("landlord: the own users row as the app writes it", a, Op::upsert, "users", "@owner",
                              {{"user_id", "@owner"}, {"first_name", "Again"}, {"last_name", "User"}, {"phone", ""},
                               {"email", "owner@example.com"}},
                              rows({"@owner"})),
                    "users/@owner/first_name", "Again"));
}

// Rights to an object depend on the record its folder names and on the objects already lying
// there. A folder without a record is covered by "not-yet-synced", where the first landlord has an
// object, and by "fresh", which holds nothing.
void storageCases(std::vector<Case>& v) {
  const Actor a = Actor::owner, m = Actor::member, b = Actor::second;
  // The second landlord against each of the first one's objects.
  for (const auto& o : fixtureObjects()) {
    const std::string n = "second landlord, " + o.bucket + "/" + o.path + ": ";
    // Keeps the folder and swaps the file name: "tenants/tA/picture/f.jpg" gives
    // "tenants/tA/picture/b.jpg". Nothing has that name, so a refusal comes from the folder and
    // not from an object in the way.
    const std::string sibling = o.path.substr(0, o.path.rfind('/') + 1) + "b.jpg";
    v.push_back(objectCase(n + "replacing upload", b, Op::replace, o.bucket, o.path, refused));
    // The list includes "properties/pB1/a.jpg", whose record belongs to the second landlord. They
    // are refused there as well, because the folder already holds another landlord's object.
    v.push_back(objectCase(n + "upload beside it", b, Op::upload, o.bucket, sibling, refused));
    v.push_back(objectCase(n + "removal", b, Op::removal, o.bucket, o.path, none));
    v.push_back(objectCase(n + "session read", b, Op::sessionRead, o.bucket, o.path, none));
  }
  v.push_back(objectCase("second landlord: upload into an empty folder", b, Op::replace, "property-files",
                         "properties/fresh/x.jpg", rows({"properties/fresh/x.jpg"})));
  const std::string own = "properties/pA1/a.jpg";
  v.push_back(objectCase("landlord: replacing upload", a, Op::replace, "property-files", own, rows({own})));
  // A plain upload must not overwrite, so an existing name is invalid even for its owner; the
  // replacing upload above succeeds on the same path.
  v.push_back(objectCase("landlord: upload over an object", a, Op::upload, "property-files", own, invalid));
  v.push_back(objectCase("landlord: removal", a, Op::removal, "property-files", own, rows({own})));
  v.push_back(objectCase("landlord: session read", a, Op::sessionRead, "property-files", own, rows({own})));
  // The first landlord's object went up before the second landlord made a row with that id.
  v.push_back(objectCase("landlord: session read under another landlord's record", a, Op::sessionRead,
                         "property-files", "properties/pB1/a.jpg", none));
  v.push_back(objectCase("landlord: replacing upload under another landlord's record", a, Op::replace,
                         "property-files", "properties/pB1/a.jpg", refused));
  v.push_back(objectCase("landlord: session read without record", a, Op::sessionRead, "property-files",
                         "properties/not-yet-synced/n.jpg", rows({"properties/not-yet-synced/n.jpg"})));
  // The prefix "properties/pA1/" has 15 characters, so 1024 - 15 = 1009 times "x" makes exactly
  // 1024 bytes. This is the longest accepted name; one more "x" gives the refused name of 1025
  // bytes in the list below.
  const std::string longest = "properties/pA1/" + std::string(1024 - 15, 'x');
  v.push_back(objectCase("landlord: a name of 1024 bytes", a, Op::replace, "property-files", longest, rows({longest})));
  // Upload names take the form record folder, id, rest, with no empty or dot segment. The landlord
  // may write to pA1, so the entries under it are refused for their spelling alone. The control
  // character's literal is split because "b" is a hex digit: in one piece, the escape would
  // swallow it and yield a different character.
  const std::pair<std::string, std::string> refusedNames[] = {
      {"outside the record folders", "x.jpg"},
      {"a folder without an id", "properties/x.jpg"},
      {"an unknown folder", "misc/pA1/x.jpg"},
      {"an empty id", "properties//x.jpg"},
      {"a \"..\" segment", "properties/pA1/../x.jpg"},
      {"a \".\" segment", "properties/pA1/./x.jpg"},
      {"an empty segment", "properties/pA1//x.jpg"},
      {"a backslash", "properties/pA1/a\\b.jpg"},
      {"a control character",
       "properties/pA1/a\x01"
       "b.jpg"},
      {"a trailing slash", "properties/pA1/x/"},
      {"a name of 1025 bytes", longest + "x"},
  };
  for (const auto& [what, name] : refusedNames)
    v.push_back(objectCase("landlord: upload with " + what, a, Op::replace, "property-files", name, refused));
  v.push_back(objectCase("landlord: upload to an unknown bucket", a, Op::replace, "other-files", "properties/pA1/x.jpg",
                         refused));
  const std::string n = "member granted rA: ";
  v.push_back(objectCase(n + "upload to the grant", m, Op::replace, "property-files", "properties/rA/m.jpg",
                         rows({"properties/rA/m.jpg"})));
  v.push_back(objectCase(n + "replace the landlord's object", m, Op::replace, "property-files", "properties/rA/r.jpg",
                         rows({"properties/rA/r.jpg"})));
  v.push_back(objectCase(n + "upload to the tenant of the grant", m, Op::replace, "tenant-files", "tenants/tA/id/m.jpg",
                         rows({"tenants/tA/id/m.jpg"})));
  // Seeing an ancestor does not permit uploads there, although the session read of the object on
  // pA1 further down succeeds for the same member.
  v.push_back(
      objectCase(n + "upload to an ancestor", m, Op::replace, "property-files", "properties/bA/x.jpg", refused));
  v.push_back(objectCase(n + "upload to an unseen property", m, Op::replace, "property-files", "properties/pA2/x.jpg",
                         refused));
  // No record exists for this folder yet, so the landlord's object in it decides: their member may
  // add to it, while the second landlord is refused in the same folder.
  v.push_back(objectCase(n + "upload beside the landlord's unsynced object", m, Op::replace, "property-files",
                         "properties/not-yet-synced/m.jpg", rows({"properties/not-yet-synced/m.jpg"})));
  v.push_back(objectCase(n + "removal under the grant's contract", m, Op::removal, "contract-files",
                         "contracts/cA/doc/d.pdf", rows({"contracts/cA/doc/d.pdf"})));
  v.push_back(objectCase(n + "session read on the way down", m, Op::sessionRead, "property-files", own, rows({own})));
  v.push_back(objectCase("member without grants: upload", Actor::colleague, Op::replace, "property-files",
                         "properties/pA1/c.jpg", refused));
  // What a removed assistant uploaded stays the landlord's, and nobody else's.
  const FixtureObject& former = formerMembersObject();
  // A name in the same folder as the former member's object. That object is not in
  // fixtureObjects(), so the loop above does not reach it and its cases are spelled out here.
  const std::string beside = "properties/oA/b.jpg";
  const std::string f = "landlord, a removed assistant's upload: ";
  v.push_back(objectCase(f + "session read", a, Op::sessionRead, former.bucket, former.path, rows({former.path})));
  v.push_back(objectCase(f + "replacing upload", a, Op::replace, former.bucket, former.path, rows({former.path})));
  v.push_back(objectCase(f + "upload beside it", a, Op::upload, former.bucket, beside, rows({beside})));
  v.push_back(objectCase(f + "removal", a, Op::removal, former.bucket, former.path, rows({former.path})));
  const std::string s2 = "second landlord, a removed assistant's upload: ";
  v.push_back(objectCase(s2 + "session read", b, Op::sessionRead, former.bucket, former.path, none));
  v.push_back(objectCase(s2 + "replacing upload", b, Op::replace, former.bucket, former.path, refused));
  v.push_back(objectCase(s2 + "upload beside it", b, Op::upload, former.bucket, beside, refused));
  v.push_back(objectCase(s2 + "removal", b, Op::removal, former.bucket, former.path, none));
  v.push_back(objectCase("member without grants: session read", Actor::colleague, Op::sessionRead, "property-files",
                         own, none));
}

void procedureCases(std::vector<Case>& v) {
  // The values are written as procedureKeys() renders them: compact JSON with sorted members, and
  // the clock reduced to the word "UTC". The two grace periods have to agree: 7 days of 86400
  // seconds are 604800.
  const Answer config =
      rows({"grace_period_display={\"unit\":\"days\",\"value\":7}", "grace_period_seconds=604800", "server_now=UTC"});
  for (const auto& [who, a] : std::vector<std::pair<std::string, Actor>>{
           {"anonymous", Actor::anonymous}, {"landlord", Actor::owner}, {"member", Actor::member}})
    v.push_back({"procedure get_refresh_config: " + who,
                 a,
                 Op::procedure,
                 "get_refresh_config",
                 {},
                 Json::object(),
                 {},
                 config,
                 {}});
  // Calling this name as a procedure is expected to give "unknown", so it cannot be reached by
  // asking for it by name, even by a landlord.
  v.push_back({"procedure: a rule function is no procedure",
               Actor::owner,
               Op::procedure,
               "caller_owner",
               {},
               Json::object(),
               {},
               outcome(Outcome::unknown),
               {}});
}

// The groups do not depend on each other, so their order sets just the order of the list. A new
// group has to be called here to take part.
std::vector<Case> makeCases() {
  std::vector<Case> v;
  crossOwnerCases(v);
  anonymousCases(v);
  landlordCases(v);
  memberCases(v);
  accountCases(v);
  hostileCases(v);
  storageCases(v);
  procedureCases(v);
  referenceCases(v);
  revocationCases(v);
  keyAndPlaceCases(v);
  pendingAccountCases(v);
  storedValueCases(v);
  return v;
}

const char* outcomeName(Outcome o) {
  switch (o) {
    case Outcome::rows:
      return "rows";
    case Outcome::refused:
      return "refused";
    case Outcome::notPresent:
      return "not present";
    case Outcome::stillReferenced:
      return "still referenced";
    case Outcome::invalid:
      return "invalid";
    case Outcome::unknown:
      return "unknown";
    case Outcome::error:
      return "error";
  }
  // Reached only by a value outside the enum. With no default label above, a compiler can warn
  // when a new outcome is left out of the switch.
  return "?";
}
}  // namespace

// Gives output like "rows {bA, pA1}" or "refused (detail)". The keys come from a sorted set, so
// equal answers print alike whatever order a backend returned them in.
std::string Answer::text() const {
  std::string s = outcomeName(outcome);
  if (outcome == Outcome::rows) {
    s += " {";
    bool first = true;
    for (const auto& k : keys) {
      // A key longer than 60 bytes is cut to its first 57 plus three dots, which keeps the
      // 1024-byte object name readable in a message. Only the text is shortened, not the key
      // itself.
      s += (first ? "" : ", ") + (k.size() > 60 ? k.substr(0, 57) + "..." : k);
      first = false;
    }
    s += "}";
  }
  if (!detail.empty()) s += " (" + detail + ")";
  return s;
}

// Leaves the value after the request unset, meaning that the case makes no statement about it;
// withAfter() adds one.
Answer rows(std::set<std::string> keys) { return {Outcome::rows, std::move(keys), std::nullopt, {}}; }
Answer outcome(Outcome o, std::string detail) { return {o, {}, std::nullopt, std::move(detail)}; }

Json fixtureRow(const std::string& table, const std::string& key) { return fixtureRowOf(table, key); }

// Built on the first call and shared from then on. The returned reference stays valid, and
// building on demand lets the cases read fixture rows while they are being made.
const std::vector<FixtureRow>& fixtureRows() {
  static const std::vector<FixtureRow> rows = makeFixture();
  return rows;
}

// The second landlord's storage cases run over this whole list and expect a denial for each entry,
// so an object that account may reach must not be added here. The entry under "pB1" fits because
// it lies in the first landlord's hands despite the record.
const std::vector<FixtureObject>& fixtureObjects() {
  static const std::vector<FixtureObject> objects = {{"property-files", "properties/pA1/a.jpg"},
                                                     {"property-files", "properties/rA/r.jpg"},
                                                     {"tenant-files", "tenants/tA/picture/f.jpg"},
                                                     {"contract-files", "contracts/cA/doc/d.pdf"},
                                                     {"property-files", "properties/not-yet-synced/n.jpg"},
                                                     {"property-files", "properties/pB1/a.jpg"},
                                                     {"tenant-files", "tenants/tK/id/scan.jpg"}};
  return objects;
}

// Kept apart from fixtureObjects() because its uploader is no longer a member, so whoever sets up
// the objects has to treat it separately.
const FixtureObject& formerMembersObject() {
  static const FixtureObject object{"property-files", "properties/oA/f.jpg"};
  return object;
}

// The folder names a tenant that is not among the fixture's rows, so no record can decide who may
// reach the object.
const FixtureObject& membersUnfiledObject() {
  static const FixtureObject object{"tenant-files", "tenants/tNew/id/scan.jpg"};
  return object;
}

// Sets both halves together: where to look, as "table/key/column", and the text to find there. One
// without the other would leave a reading with nothing to compare, or an expectation nobody reads.
Case withAfter(Case c, std::string tableKeyColumn, std::string value) {
  c.after = std::move(tableKeyColumn);
  c.expected.after = std::move(value);
  return c;
}

// Turns one stored column into comparable text: a string as it is, other values as JSON, "(none)"
// for a null or absent column and "(gone)" when no row has the key. Keeping the last two apart
// tells an empty creator from an insert that never happened. The rows have to be JSON objects,
// since value() throws on anything else.
std::string afterValue(const std::string& table, const Json& rows, const std::string& key,
                       const std::string& column) {
  for (const auto& r : rows) {
    const Json& k = r.value(keyOf(table), Json());
    // Numeric keys are compared by their JSON text, so an id of 1 matches the key "1" used by the
    // cases.
    if ((k.is_string() ? k.get<std::string>() : k.dump()) != key) continue;
    const Json& v = r.value(column, Json());
    return v.is_null() ? "(none)" : v.is_string() ? v.get<std::string>() : v.dump();
  }
  return "(gone)";
}

const std::vector<Case>& cases() {
  static const std::vector<Case> all = makeCases();
  return all;
}

// Returns a reference into this object, so the result must not outlive it. An anonymous caller has
// no account and gets a shared empty string.
const std::string& Accounts::of(Actor a) const {
  static const std::string nobody;
  switch (a) {
    case Actor::owner:
      return owner;
    case Actor::second:
      return second;
    case Actor::member:
      return member;
    case Actor::colleague:
      return colleague;
    case Actor::blocked:
      return blocked;
    case Actor::newcomer:
      return newcomer;
    case Actor::anonymous:
      return nobody;
  }
  return nobody;
}

// Replaces placeholders anywhere in the text, not just when they fill it: "@member_rA" becomes the
// member's id followed by "_rA". The names are replaced in turn, so none may be the beginning of
// another, and no id may contain one. Addresses in the data need the same care: a domain starting
// with "member" would be rewritten.
std::string resolve(const std::string& text, const Accounts& ids) {
  static const std::pair<const char*, Actor> names[] = {{"@owner", Actor::owner},
                                                        {"@second", Actor::second},
                                                        {"@member", Actor::member},
                                                        {"@colleague", Actor::colleague},
                                                        {"@blocked", Actor::blocked},
                                                        {"@newcomer", Actor::newcomer}};
  std::string out = text;
  for (const auto& [name, actor] : names) {
    const std::string n = name;
    for (size_t at = out.find(n); at != std::string::npos; at = out.find(n, at)) {
      out.replace(at, n.size(), ids.of(actor));
      // Continues behind the inserted id, so the id itself is not searched again for the same
      // name.
      at += ids.of(actor).size();
    }
  }
  return out;
}

// Walks objects and arrays to any depth and resolves the strings in them. Member names are kept as
// they are, and so are numbers, booleans and null.
Json resolve(const Json& value, const Accounts& ids) {
  if (value.is_string()) return resolve(value.get<std::string>(), ids);
  if (value.is_object()) {
    Json out = Json::object();
    for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = resolve(it.value(), ids);
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& v : value) out.push_back(resolve(v, ids));
    return out;
  }
  return value;
}

// Name and table stay untouched, since they hold no account. The expectation is resolved together
// with the request; otherwise a correct answer with real ids would be compared with placeholders.
Case resolve(const Case& c, const Accounts& ids) {
  Case out = c;
  out.key = resolve(c.key, ids);
  out.row = resolve(c.row, ids);
  out.path = resolve(c.path, ids);
  out.after = resolve(c.after, ids);
  if (c.expected.after) out.expected.after = resolve(*c.expected.after, ids);
  // Elements of a set cannot be changed in place, so the keys are built anew from the original
  // case.
  out.expected.keys.clear();
  for (const auto& k : c.expected.keys) out.expected.keys.insert(resolve(k, ids));
  return out;
}

// Maps a table to the column that names its rows. summary_counts has no id of its own and uses its
// property. An unknown table gives an empty string, so a new fixture table needs an entry here
// before its rows can be found.
std::string keyOf(const std::string& table) {
  static const std::map<std::string, std::string> keys = {{"users", "user_id"},
                                                          {"properties", "property_id"},
                                                          {"property_logs", "log_id"},
                                                          {"tenants", "tenant_id"},
                                                          {"lease_contracts", "contract_id"},
                                                          {"lease_agreements", "agreement_id"},
                                                          {"lease_payments", "payment_id"},
                                                          {"user_property_access", "id"},
                                                          {"summary_counts", "property_id"},
                                                          {"summary_count_totals", "id"},
                                                          {"app_versions", "id"},
                                                          {"ads", "id"}};
  auto it = keys.find(table);
  return it == keys.end() ? std::string() : it->second;
}

// Turns a procedure's answer into "name=value" strings, so that it can be compared as a key set
// like any other answer. Missing and extra members both show up as a difference.
std::set<std::string> procedureKeys(const Json& answer) {
  std::set<std::string> keys;
  // An answer of another shape becomes a single key with its content, which makes the case fail
  // with a readable message instead of an exception.
  if (!answer.is_object()) return {"not an object: " + answer.dump()};
  for (auto it = answer.begin(); it != answer.end(); ++it) {
    // The clock differs on every run, so a time ending in "Z" is reduced to "UTC". Any other value
    // is kept in full and thus fails the comparison visibly.
    if (it.key() == "server_now")
      keys.insert("server_now=" +
                  std::string(it->is_string() && it->get<std::string>().ends_with("Z") ? "UTC" : it->dump()));
    else
      keys.insert(it.key() + "=" + nlohmann::json::parse(it->dump()).dump());  // members sorted
  }
  return keys;
}

// Returns nothing when all backends gave the expected answer, and otherwise one message with the
// answers of all of them. An empty list of backends counts as agreement.
std::optional<std::string> mismatch(const Case& c, const std::vector<Backend*>& backends) {
  bool all = true;
  std::string answers;
  for (Backend* b : backends) {
    // Resolved anew for each backend, because the same account can have a different id in each of
    // them.
    const Case resolved = resolve(c, b->accounts());
    const Answer got = b->run(resolved);
    // The request has already run at this point, so a failure in one backend does not keep the
    // others from being asked, and the message shows whether they disagree or fail alike.
    all = all && got == resolved.expected;
    answers += "; " + b->name() + ": " + got.text();
  }
  if (all) return std::nullopt;
  // The expectation is printed from the unresolved case, because no single set of ids fits all
  // backends. It therefore shows "@owner" where an answer shows the real id.
  return c.name + ": expected " + c.expected.text() + answers;
}

}  // namespace tenvora::test::rules

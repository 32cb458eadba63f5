// The rule table's cases for keys and places: no update changes a row's key (a record's files and the rows naming
// it hang on it), and a manager's or assistant's node keeps a parent they may write, never the root.
#include "tests/support/BackendRules.h"

namespace tenvora::test::rules {
namespace {
Case keyCase(std::string name, Actor a, Op op, std::string table, std::string key, Json row, Answer expected) {
  return {std::move(name), a, op, std::move(table), std::move(key), std::move(row), {}, std::move(expected), {}};
}

void keyCases(std::vector<Case>& v) {
  struct Key {
    Actor actor;
    std::string table, key;
    Json changed;
  };
  // The landlord may change every other column of these rows; the member may change the tenant of its grant.
  const Key keys[] = {
      {Actor::owner, "properties", "rA", "rZ"},
      {Actor::owner, "property_logs", "lA", "lZ"},
      {Actor::owner, "tenants", "tA", "tZ"},
      {Actor::member, "tenants", "tA", "tZ"},
      {Actor::owner, "lease_contracts", "cA", "cZ"},
      {Actor::owner, "lease_agreements", "aA", "aZ"},
      {Actor::owner, "lease_payments", "payA", "payZ"},
      {Actor::owner, "user_property_access", "@member_rA", "@member_oA"},
      {Actor::owner, "summary_counts", "rA", "pA1"},
      {Actor::owner, "summary_count_totals", "1", 99},
      {Actor::owner, "users", "@owner", "00000000-0000-4000-8000-000000000009"},
  };
  for (const auto& k : keys) {
    const std::string who = k.actor == Actor::owner ? "landlord: " : "member granted rA: ";
    const std::string column = keyOf(k.table);
    v.push_back(withAfter(keyCase(who + "changes the key of " + k.table + " " + k.key, k.actor, Op::update, k.table,
                                 k.key, {{column, k.changed}}, outcome(Outcome::refused)),
                          k.table + "/" + k.key + "/" + column, k.key));
  }
  // The key sent again as stored is no change.
  v.push_back(withAfter(keyCase("member granted rA: sends the key of tenants tA unchanged", Actor::member, Op::update,
                               "tenants", "tA", {{"tenant_id", "tA"}, {"tenant_first_name", "Same"}}, rows({"tA"})),
                        "tenants/tA/tenant_first_name", "Same"));
}

void placeCases(std::vector<Case>& v) {
  const Actor m = Actor::member;
  const std::string n = "member granted rA: ";
  const Answer refused = outcome(Outcome::refused);
  v.push_back(withAfter(keyCase(n + "moves the grant to the root", m, Op::update, "properties", "rA",
                               {{"parent_id", nullptr}}, refused),
                        "properties/rA/parent_id", "bA"));
  v.push_back(withAfter(keyCase(n + "moves a node it made to the root", m, Op::update, "properties", "mA",
                               {{"parent_id", nullptr}}, refused),
                        "properties/mA/parent_id", "rA"));
  Json rooted = fixtureRow("properties", "rA");
  rooted["parent_id"] = nullptr;
  v.push_back(withAfter(keyCase(n + "sends the grant at the root as the sync does", m, Op::upsert, "properties", "rA",
                               rooted, refused),
                        "properties/rA/parent_id", "bA"));
  Json site = {{"property_id", "pM"}, {"parent_id", nullptr}, {"user_id", "@owner"}, {"property_name", "P pM"},
               {"property_type", "site"}, {"owners", Json::array()}};
  v.push_back(withAfter(keyCase(n + "makes a site", m, Op::insert, "properties", "pM", site, refused),
                        "properties/pM/property_id", "(gone)"));
  // The root stays the landlord's own.
  v.push_back(withAfter(keyCase("landlord: moves a building to the root", Actor::owner, Op::update, "properties", "bA",
                               {{"parent_id", nullptr}}, rows({"bA"})),
                        "properties/bA/parent_id", "(none)"));
}
}  // namespace

void keyAndPlaceCases(std::vector<Case>& v) {
  keyCases(v);
  placeCases(v);
}

}  // namespace tenvora::test::rules

// The rule table's cases for what a withdrawn grant leaves a member, and for objects uploaded before their record.
// The colleague made kA under oA while granted both; the landlord then put a tenant, a lease, a payment, a log and
// an ID scan on kA and withdrew the colleague's grants.
#include <utility>

#include "tests/support/BackendRules.h"

namespace tenvora::test::rules {
namespace {
Case withdrawnCase(std::string name, Actor a, Op op, std::string target, std::string key, Json row, Answer expected) {
  return {std::move(name), a, op, std::move(target), std::move(key), std::move(row), {}, std::move(expected), {}};
}
Case unfiledCase(std::string name, Actor a, Op op, std::string bucket, std::string path, Answer expected) {
  return {std::move(name), a, op, std::move(bucket), {}, Json::object(), std::move(path), std::move(expected), {}};
}

void withdrawnCases(std::vector<Case>& v) {
  const Actor c = Actor::colleague;
  const std::string n = "member whose grants were withdrawn: ";
  const Answer refused = outcome(Outcome::refused), none = rows({});
  // Nothing of what hangs on the node it made, nor the node or its place.
  const std::pair<std::string, std::string> unseen[] = {{"properties", "kA"},     {"properties", "oA"},
                                                        {"property_logs", "lK"},  {"tenants", "tK"},
                                                        {"lease_contracts", "cK"}, {"lease_agreements", "aK"},
                                                        {"lease_payments", "payK"}};
  for (const auto& [table, key] : unseen) v.push_back(withdrawnCase(n + "reads " + table + " " + key, c, Op::read, table, key, {}, none));
  // Changes reach no row; each row reads as before.
  struct Change {
    std::string table, key, column;
    Json value;
    std::string kept;
  };
  const Change changes[] = {{"properties", "kA", "property_name", "taken", "P kA"},
                            {"tenants", "tK", "tenant_first_name", "taken", "T"},
                            {"lease_contracts", "cK", "government_contract_url", "https://x/y.pdf", "(none)"},
                            {"lease_payments", "payK", "actual_payed_date", "2026-02-01T00:00:00Z", "(none)"}};
  for (const auto& ch : changes) {
    const std::string at = ch.table + "/" + ch.key + "/" + ch.column;
    v.push_back(withAfter(withdrawnCase(n + "changes " + ch.table + " " + ch.key, c, Op::update, ch.table, ch.key,
                               {{ch.column, ch.value}}, none),
                          at, ch.kept));
    Json merged = fixtureRow(ch.table, ch.key);
    merged[ch.column] = ch.value;
    v.push_back(withAfter(withdrawnCase(n + "sends " + ch.table + " " + ch.key + " as the sync does", c, Op::upsert, ch.table,
                               ch.key, merged, refused),
                          at, ch.kept));
  }
  v.push_back(withAfter(withdrawnCase(n + "removes the payment", c, Op::remove, "lease_payments", "payK", {}, none),
                        "lease_payments/payK/payment_id", "payK"));
  // The grant it wrote when it made kA is not its to write again, by insert or as the sync sends it.
  const Json grant = {{"id", "@colleague_kA"}, {"user_id", "@colleague"}, {"property_id", "kA"}};
  for (const Op op : {Op::insert, Op::upsert})
    v.push_back(withAfter(withdrawnCase(n + std::string(op == Op::insert ? "inserts" : "upserts") + " its grant on the node it made",
                               c, op, "user_property_access", "@colleague_kA", grant, refused),
                          "user_property_access/@colleague_kA/user_id", "(gone)"));
  Json room = {{"property_id", "pK"}, {"parent_id", "kA"},   {"user_id", "@owner"}, {"property_name", "P pK"},
               {"property_type", "room"}, {"owners", Json::array()}};
  v.push_back(withAfter(withdrawnCase(n + "makes a room under the node it made", c, Op::insert, "properties", "pK", room, refused),
                        "properties/pK/property_id", "(gone)"));
  const std::string scan = "tenants/tK/id/scan.jpg";
  v.push_back(unfiledCase(n + "downloads the tenant's ID scan", c, Op::sessionRead, "tenant-files", scan, none));
  v.push_back(unfiledCase(n + "replaces the tenant's ID scan", c, Op::replace, "tenant-files", scan, refused));
  v.push_back(unfiledCase(n + "removes the tenant's ID scan", c, Op::removal, "tenant-files", scan, none));
  // A node the member made under a place it no longer writes: it still reads the node, but grants itself nothing.
  v.push_back(withAfter(withdrawnCase("member granted rA: grants itself a node it made where it may no longer write",
                             Actor::member, Op::insert, "user_property_access", "@member_nA",
                             {{"id", "@member_nA"}, {"user_id", "@member"}, {"property_id", "nA"}}, refused),
                        "user_property_access/@member_nA/user_id", "(gone)"));
  // The landlord gives the grant back, and reads what the colleague may not.
  v.push_back(withAfter(withdrawnCase("landlord: grants the member the node it made again", Actor::owner, Op::insert,
                             "user_property_access", "@colleague_kA", grant, rows({"@colleague_kA"})),
                        "user_property_access/@colleague_kA/user_id", "@colleague"));
  v.push_back(unfiledCase("landlord: downloads the tenant's ID scan", Actor::owner, Op::sessionRead, "tenant-files", scan,
                     rows({scan})));
}

void unfiledObjectCases(std::vector<Case>& v) {
  // Until its record arrives, an object is its uploader's and its landlord's alone; others may add one beside it.
  const FixtureObject& own = membersUnfiledObject();
  const std::string landlords = "properties/not-yet-synced/n.jpg";
  const std::string beside = own.path.substr(0, own.path.rfind('/') + 1) + "other.jpg";
  const Answer refused = outcome(Outcome::refused), none = rows({});
  struct Attempt {
    std::string who;
    Actor actor;
    Op op;
    std::string bucket, path;
    Answer expected;
  };
  const std::string m = "member granted rA, ", c = "member without grants, ", a = "landlord, ";
  const Attempt attempts[] = {
      {m + "its own unfiled upload: session read", Actor::member, Op::sessionRead, own.bucket, own.path, rows({own.path})},
      {m + "its own unfiled upload: replacing upload", Actor::member, Op::replace, own.bucket, own.path,
       rows({own.path})},
      {a + "the member's unfiled upload: session read", Actor::owner, Op::sessionRead, own.bucket, own.path,
       rows({own.path})},
      {a + "the member's unfiled upload: replacing upload", Actor::owner, Op::replace, own.bucket, own.path,
       rows({own.path})},
      {c + "the member's unfiled upload: session read", Actor::colleague, Op::sessionRead, own.bucket, own.path, none},
      {c + "the member's unfiled upload: replacing upload", Actor::colleague, Op::replace, own.bucket, own.path,
       refused},
      {c + "the member's unfiled upload: removal", Actor::colleague, Op::removal, own.bucket, own.path, none},
      {c + "an upload beside the member's unfiled one", Actor::colleague, Op::replace, own.bucket, beside,
       rows({beside})},
      {m + "the landlord's unfiled upload: session read", Actor::member, Op::sessionRead, "property-files", landlords,
       none},
      {m + "the landlord's unfiled upload: replacing upload", Actor::member, Op::replace, "property-files", landlords,
       refused},
      {m + "the landlord's unfiled upload: removal", Actor::member, Op::removal, "property-files", landlords, none},
      {c + "the landlord's unfiled upload: session read", Actor::colleague, Op::sessionRead, "property-files",
       landlords, none},
  };
  for (const auto& t : attempts) v.push_back(unfiledCase(t.who, t.actor, t.op, t.bucket, t.path, t.expected));
}
}  // namespace

void revocationCases(std::vector<Case>& v) {
  withdrawnCases(v);
  unfiledObjectCases(v);
}

}  // namespace tenvora::test::rules

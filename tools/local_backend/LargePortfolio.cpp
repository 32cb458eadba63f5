/*
 * Fills the database with a large, repeatable portfolio for one user. It builds a tree of sites,
 * buildings, floors and rooms, then puts tenants with a contract, an agreement and ten payments
 * each into some of the rooms, and spreads expenses over all of them. The ids collected in `rooms`
 * link the parts, so the tree must come first. Values derive from loop counters, not chance; only
 * updated_at depends on the clock.
 */
#include "tools/local_backend/LocalBackend.h"

#include <optional>
#include <string>
#include <vector>

#include "core/data/sqlite/Sqlite.h"
#include "core/foundation/DateTime.h"

namespace tenvora::local {
namespace {

std::string id(const char* prefix, int n) { return std::string(prefix) + "-" + std::to_string(n); }
// plusDays may run past the month or year: 2024 has 366 days, so 729 days after its first of
// January is 2025-12-30.
std::string day(int y, int m, int d, int plusDays = 0) {
  return DateTime::utc(y, m, d).addDays(plusDays).toIso8601();
}

}  // namespace

void LocalBackend::seedLargePortfolio(const std::string& userId) {
  // One property of the user is enough to skip everything, so a second call adds nothing.
  for (const auto& row : adminRows("properties"))
    if (row.value("user_id", "") == userId) return;  // seeded already
  // One transaction for well over 100,000 rows: SQLite would otherwise commit each insert on its
  // own, which is far slower.
  auto tx = db_->transaction();
  const std::string now = options_.clock->nowUtc().toIso8601();
  auto node = [&](const std::string& nodeId, const std::string& type, const std::string& name,
                  const std::optional<std::string>& parent) {
    Json row = Json::object();
    row["property_id"] = nodeId;
    // A site has no parent and gets null; the others name a row inserted just before them.
    row["parent_id"] = parent ? Json(*parent) : Json(nullptr);
    row["user_id"] = userId;
    row["property_name"] = name;
    row["property_type"] = type;
    row["created_by"] = userId;
    row["updated_at"] = now;
    adminInsert("properties", row);
  };
  std::vector<std::string> floors, rooms;
  // Makes 10 sites, 200 buildings, 2,000 floors and 18,000 rooms, 20,210 nodes in all. Ids grow
  // along the path, as in "site-3-b7-f2-r4", which keeps them unique.
  for (int s = 0; s < 10; ++s) {
    const std::string site = id("site", s);
    node(site, "site", "Site " + std::to_string(s + 1), std::nullopt);
    for (int b = 0; b < 20; ++b) {
      const std::string building = site + "-b" + std::to_string(b);
      // Numbered through all sites: s = 3 and b = 7 give "Building 68".
      node(building, "building", "Building " + std::to_string(s * 20 + b + 1), site);
      for (int f = 0; f < 10; ++f) {
        const std::string floor = building + "-f" + std::to_string(f);
        node(floor, "floor", "Floor " + std::to_string(f + 1), building);
        floors.push_back(floor);
        for (int r = 0; r < 9; ++r) {
          rooms.push_back(floor + "-r" + std::to_string(r));
          // The two numbers are joined, not added: f = 2 and r = 4 give "Room 35".
          node(rooms.back(), "room", "Room " + std::to_string(f + 1) + std::to_string(r + 1), floor);
        }
      }
    }
  }
  for (int i = 0; int(rooms.size() + floors.size()) + 210 < 20000; ++i) {
    const std::string& floor = floors[std::size_t(i) % floors.size()];
    rooms.push_back(floor + "-x" + std::to_string(i));
    node(rooms.back(), "room", "Room X" + std::to_string(i + 1), floor);
  }
  for (int c = 0; c < 5000; ++c) {
    // Every third room is let, one tenant each. The highest index is 14,997, so `rooms` must hold
    // at least 14,998 entries.
    const std::string& room = rooms[std::size_t(c) * 3];
    Json tenant = Json::object();
    tenant["tenant_id"] = id("tenant", c);
    tenant["user_id"] = userId;
    tenant["tenant_first_name"] = "Tenant";
    tenant["tenant_last_name"] = std::to_string(c + 1);
    tenant["property_id"] = room;
    tenant["created_by"] = userId;
    tenant["updated_at"] = now;
    adminInsert("tenants", tenant);
    Json contract = Json::object();
    contract["contract_id"] = id("contract", c);
    contract["user_id"] = userId;
    contract["tenant_id"] = tenant["tenant_id"];
    contract["property_id"] = room;
    contract["property_type"] = "room";
    // Days stop at 28, so each date exists in February too: c = 30 starts on 2024-07-03.
    contract["contract_start_date"] = day(2024, 1 + c % 12, 1 + c % 28);
    contract["duration_preferred"] = false;
    contract["contract_end_date"] = day(2027, 1, 1);
    contract["created_by"] = userId;
    contract["updated_at"] = now;
    adminInsert("lease_contracts", contract);
    Json agreement = Json::object();
    agreement["agreement_id"] = id("agreement", c);
    agreement["contract_id"] = contract["contract_id"];
    agreement["payment_cycle"] = 1;
    agreement["rent_price"] = 1000 + c % 500;
    agreement["user_id"] = userId;
    agreement["property_id"] = room;
    agreement["created_by"] = userId;
    agreement["updated_at"] = now;
    adminInsert("lease_agreements", agreement);
    for (int p = 0; p < 10; ++p) {
      Json payment = Json::object();
      // Ten numbers are set aside per tenant, so ids never meet: c = 2 and p = 3 give
      // "payment-23".
      payment["payment_id"] = id("payment", c * 10 + p);
      payment["agreement_id"] = agreement["agreement_id"];
      // Ten steps of 73 days span 730 days, and c shifts the start. Past the end the dates wrap
      // round: for c = 100 the first falls on day 100 and the last on day 27.
      payment["actual_payed_date"] = day(2024, 1, 1, (c + 73 * p) % 730);
      payment["paid_amount"] = agreement["rent_price"];
      payment["paid_for_cycle"] = 1;
      payment["user_id"] = userId;
      payment["property_id"] = room;
      payment["created_by"] = userId;
      payment["updated_at"] = now;
      adminInsert("lease_payments", payment);
    }
  }
  for (int i = 0; i < 50000; ++i) {
    Json log = Json::object();
    log["log_id"] = id("expense", i);
    // Goes round the rooms: with 18,000 of them the first 14,000 get three expenses and the rest
    // two.
    log["property_id"] = rooms[std::size_t(i) % rooms.size()];
    log["user_id"] = userId;
    log["log_type"] = "expense";
    log["title"] = "Expense";
    log["amount"] = 10.0 + i % 90;
    log["created_at"] = day(2024, 1, 1, i % 730);
    // Every third expense stays unresolved, starting with the first; the others are resolved five
    // days after they were created.
    log["resolved_at"] = i % 3 ? Json(day(2024, 1, 1, i % 730 + 5)) : Json(nullptr);
    log["updated_at"] = now;
    adminInsert("property_logs", log);
  }
  // Nothing is committed before this point, so the rows appear together.
  tx.commit();
}

}  // namespace tenvora::local

/*
 * Checks how agreements, contracts, payments, properties and tenants are joined into at most one
 * running lease per unit. The small builders make rows with little more than the ids that link
 * them: payment to agreement, agreement to contract, contract to unit and tenant. The first tests
 * build the whole result with computeUnitOccupancy; the last one changes a ledger and requires
 * updateUnitOccupancy to give exactly what a full build gives.
 */
#include <gtest/gtest.h>

#include <functional>

#include "features/lease/domain/UnitOccupancy.h"

namespace tenvora {
namespace {

PropertyModel unit(const std::string& id) {
  PropertyModel p;
  p.propertyId = id;
  p.propertyName = id;
  p.propertyType = "room";
  return p;
}
// A missing tenant and an empty tenant id are different inputs: the first keeps the contract from
// running, the second does not.
ContractModel contract(const std::string& id, const std::string& unitId, std::optional<std::string> tenant,
                       bool ended = false) {
  ContractModel c;
  c.contractId = id;
  c.propertyId = unitId;
  c.tenantId = std::move(tenant);
  if (ended) c.contractEndedOn = DateTime::utc(2026, 1, 1);
  return c;
}
AgreementModel agreement(const std::string& id, const std::string& contractId) {
  AgreementModel a;
  a.agreementId = id;
  a.contractId = contractId;
  return a;
}
PaymentModel payment(const std::string& id, const std::string& agreementId, std::optional<DateTime> when) {
  PaymentModel p;
  p.paymentId = id;
  p.agreementId = agreementId;
  p.actualPayedDate = when;
  return p;
}

TEST(UnitOccupancy, WhichLeaseRunsOnAUnit) {
  struct Case {
    const char* name;
    std::vector<ContractModel> contracts;
    std::vector<AgreementModel> agreements;
    std::optional<std::string> running;  // contract id
  };
  // A contract runs on a unit when it is open, has a tenant id and has an agreement. If several
  // qualify, the first in the contract list wins: c2 is taken in the last case although the
  // agreement of c1 is listed first.
  const std::vector<Case> cases{
      {"ended contract and open one without tenant",
       {contract("c1", "r1", "t1", true), contract("c2", "r1", std::nullopt)},
       {agreement("a1", "c1"), agreement("a2", "c2")},
       std::nullopt},
      {"open tenanted contract without agreement", {contract("c1", "r1", "t1")}, {}, std::nullopt},
      {"an empty tenant id still runs", {contract("c1", "r1", "")}, {agreement("a1", "c1")}, "c1"},
      {"first of two open tenanted contracts in ledger order",
       {contract("c2", "r1", "t2"), contract("c1", "r1", "t1")},
       {agreement("a1", "c1"), agreement("a2", "c2")},
       "c2"},
  };
  for (const auto& c : cases) {
    const auto occupancy = computeUnitOccupancy(c.agreements, c.contracts, {}, {unit("r1")}, {});
    // The result is null when no lease runs on the unit, so it must be tested before use.
    const UnitLease* lease = occupancy.leaseOf("r1");
    EXPECT_EQ(lease ? lease->contract.contractId : std::nullopt, c.running) << c.name;
  }
}

TEST(UnitOccupancy, LatestPaymentTenantAndOrder) {
  // The latest date decides, not the position in the list: 1 May beats 3 March, and the undated p3
  // listed last does not take over.
  const std::vector<PaymentModel> payments{payment("p1", "a1", DateTime::utc(2026, 3, 3)),
                                           payment("p2", "a1", DateTime::utc(2026, 5, 1)),
                                           payment("p3", "a1", std::nullopt)};
  TenantModel placed;
  placed.tenantId = "t1";
  placed.propertyId = "r1";
  TenantModel free;
  free.tenantId = "t3";
  // Contract c2 names a tenant with no row, so r2 still gets its lease but with an empty tenant.
  // The units are given as r2 before r1 to show that their order, not the contracts', sets the
  // order of the leases.
  const auto occupancy =
      computeUnitOccupancy({agreement("a1", "c1"), agreement("a2", "c2")},
                           {contract("c1", "r1", "t1"), contract("c2", "r2", "missing")}, payments,
                           {unit("r2"), PropertyModel{}, unit("r1")}, {placed, free});
  ASSERT_EQ(unitLeasesOf(occupancy).size(), 2u);
  EXPECT_EQ(unitLeasesOf(occupancy)[0].property.propertyId, "r2");  // the property list's order
  EXPECT_EQ(occupancy.leaseOf("r1")->payment.paymentId, "p2");
  EXPECT_EQ(occupancy.leaseOf("r1")->tenant->tenantId, "t1");
  EXPECT_FALSE(occupancy.leaseOf("r2")->tenant);
  EXPECT_EQ(occupancy.leaseOf("r2")->payment, emptyPayment());
  EXPECT_EQ(occupancy.leaseOf("r2")->asLeaseRecord().contract.contractId, "c2");
  EXPECT_EQ(occupancy.tenantsOn(std::string("r1")).size(), 1u);
  // Asking for no unit gives the tenants who are placed nowhere.
  EXPECT_EQ(occupancy.tenantsOn(std::nullopt).front().tenantId, "t3");
  EXPECT_EQ(occupancy.propertiesById().size(), 2u);  // the property without id is skipped
}

TEST(UnitOccupancy, NoPropertiesNoLeases) {
  // Contract and agreement are complete, but a lease is built only for a unit in the property
  // list.
  const auto occupancy = computeUnitOccupancy({agreement("a1", "c1")}, {contract("c1", "r1", "t1")}, {}, {}, {});
  EXPECT_TRUE(unitLeasesOf(occupancy).empty());
  EXPECT_TRUE(occupancy.propertiesById().empty());
}

TEST(UnitOccupancy, AnUpdateRedoesTheUnitsItsRowsReachAndEqualsAFullBuild) {
  auto tenant = [](const std::string& id, std::optional<std::string> unitId, const std::string& name) {
    TenantModel t;
    t.tenantId = id;
    t.propertyId = std::move(unitId);
    t.tenantFirstName = name;
    return t;
  };
  LedgerData before;
  // c1b is a second open contract on r1. It stays behind c1 until a case below ends c1, and then
  // it has to take over.
  before.contracts = {contract("c1", "r1", "t1"), contract("c2", "r2", "t2"), contract("c3", "r3", "t3"),
                      contract("c4", "r4", "t4"), contract("c1b", "r1", "t5")};
  before.agreements = {agreement("a1", "c1"), agreement("a2", "c2"), agreement("a3", "c3"), agreement("a4", "c4"),
                       agreement("a1b", "c1b")};
  before.payments = {payment("p1", "a1", DateTime::utc(2026, 2, 1)), payment("p2", "a2", DateTime::utc(2026, 2, 1))};
  before.tenants = {tenant("t1", "r1", "Abebe"), tenant("t2", "r2", "Sara"), tenant("t3", "r3", "Hana"),
                    tenant("t4", "r4", "Dawit"), tenant("t5", std::nullopt, "Yonas")};
  // r2 is listed twice: its lease keeps the first place and the later entry's values.
  PropertyModel again = unit("r2");
  again.propertyName = "Room 2 again";
  const std::vector<PropertyModel> units{unit("r1"), unit("r2"), unit("r3"), unit("r4"), unit("r5"), again};

  struct Case {
    const char* what;
    // Names the changed rows: contracts, then agreements, then tenants. There is no set for
    // payments; a changed payment is announced through its contract or its agreement.
    LedgerKeys keys;
    std::function<void(LedgerData&)> write;
  };
  // The moved contract touches two units, r2 which it leaves and r5 which it enters. Erasing the
  // agreement at index 2 removes a3, so c3 no longer qualifies and r3 ends up empty.
  const std::vector<Case> cases{
      {"a newer payment becomes the latest", {{"c1"}, {}, {}},
       [](LedgerData& d) { d.payments.push_back(payment("p9", "a1", DateTime::utc(2026, 6, 1))); }},
      {"an older payment leaves the latest as it is", {{"c1"}, {}, {}},
       [](LedgerData& d) { d.payments.push_back(payment("p9", "a1", DateTime::utc(2025, 6, 1))); }},
      {"a payment of an agreement named alone", {{}, {"a2"}, {}},
       [](LedgerData& d) { d.payments.push_back(payment("p9", "a2", DateTime::utc(2026, 6, 1))); }},
      {"the running contract ends: the next open one on the unit runs", {{"c1"}, {}, {}},
       [](LedgerData& d) { d.contracts[0].contractEndedOn = DateTime::utc(2026, 3, 1); }},
      {"a contract moves to a free unit", {{"c2"}, {}, {}}, [](LedgerData& d) { d.contracts[1].propertyId = "r5"; }},
      {"an agreement deleted: the unit has no lease", {{"c3"}, {}, {}},
       [](LedgerData& d) { d.agreements.erase(d.agreements.begin() + 2); }},
      {"a new lease on a free unit", {{"c5"}, {}, {}},
       [](LedgerData& d) {
         // A contract alone would not run; the agreement must arrive in the same change.
         d.contracts.push_back(contract("c5", "r5", "t5"));
         d.agreements.push_back(agreement("a5", "c5"));
       }},
      {"a tenant renamed", {{}, {}, {"t4"}}, [](LedgerData& d) { d.tenants[3].tenantFirstName = "Dawit K."; }},
      {"a tenant moved off its unit", {{}, {}, {"t3"}}, [](LedgerData& d) { d.tenants[2].propertyId.reset(); }},
      {"a tenant row gone", {{}, {}, {"t2"}}, [](LedgerData& d) { d.tenants.erase(d.tenants.begin() + 1); }},
  };
  const UnitOccupancy held =
      computeUnitOccupancy(before.agreements, before.contracts, before.payments, units, before.tenants);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case edits its own copy, so held and before stay a matching pair for all of them.
    LedgerData after = before;
    c.write(after);
    // Both ledgers are passed because after a move or a delete the new one no longer shows which
    // unit the row used to reach.
    const UnitOccupancy updated = updateUnitOccupancy(held, before, after, c.keys, units);
    EXPECT_EQ(updated, computeUnitOccupancy(after.agreements, after.contracts, after.payments, units, after.tenants));
    ASSERT_TRUE(updated.leaseOf("r4"));
    // Only the renaming of t4 reaches r4; in every other case its lease must be left alone.
    if (c.keys.tenants.count("t4") == 0) {
      // This compares pointers, not contents: the update must share the very same lease object
      // with the earlier result instead of building an equal copy.
      EXPECT_EQ(updated.leaseOf("r4"), held.leaseOf("r4")) << "left as it was";
    }
  }
}

}  // namespace
}  // namespace tenvora

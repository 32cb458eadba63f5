#include <gtest/gtest.h>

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
    const UnitLease* lease = occupancy.leaseOf("r1");
    EXPECT_EQ(lease ? lease->contract.contractId : std::nullopt, c.running) << c.name;
  }
}

TEST(UnitOccupancy, LatestPaymentTenantAndOrder) {
  const std::vector<PaymentModel> payments{payment("p1", "a1", DateTime::utc(2026, 3, 3)),
                                           payment("p2", "a1", DateTime::utc(2026, 5, 1)),
                                           payment("p3", "a1", std::nullopt)};
  TenantModel placed;
  placed.tenantId = "t1";
  placed.propertyId = "r1";
  TenantModel free;
  free.tenantId = "t3";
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
  EXPECT_EQ(occupancy.tenantsOn(std::nullopt).front().tenantId, "t3");
  EXPECT_EQ(occupancy.propertiesById.size(), 2u);  // the property without id is skipped
}

TEST(UnitOccupancy, NoPropertiesNoLeases) {
  const auto occupancy = computeUnitOccupancy({agreement("a1", "c1")}, {contract("c1", "r1", "t1")}, {}, {}, {});
  EXPECT_TRUE(unitLeasesOf(occupancy).empty());
  EXPECT_TRUE(occupancy.propertiesById.empty());
}

}  // namespace
}  // namespace tenvora

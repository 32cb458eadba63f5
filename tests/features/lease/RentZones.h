/*
 * Sets up the zone and calendar a rent test runs under and builds the rows it works on. The zone
 * is a member of the base fixture, so it is in force before the derived fixture sets its calendar
 * mode, and both hold until the test ends. The row builders fill just the fields the rent rules
 * are tested on.
 */
#pragma once
#include <gtest/gtest.h>

#include "core/calendar/EthiopianDate.h"
#include "tests/support/CalendarScopes.h"

namespace tenvora::test {

// A rent table that runs in every test zone, in one calendar.
class RentInZone : public ::testing::TestWithParam<const char*> {
 protected:
  TimeZoneScope zone{GetParam()};
};
class RentGregorian : public RentInZone {
 protected:
  CalendarModeScope mode{false};
};
class RentEthiopian : public RentInZone {
 protected:
  CalendarModeScope mode{true};
};

// The instant depends on the zone in force at the call, so call this from a test body and not from
// a static table.
inline DateTime day(int y, int m, int d, int h = 0, int mi = 0) { return DateTime::local(y, m, d, h, mi); }
inline DateTime eth(int y, int m, int d) { return EthiopianDate{y, m, d}.toDateTime(); }

inline ContractModel rentContract(DateTime start, std::optional<DateTime> end, const std::string& id = "c1") {
  ContractModel c;
  c.contractId = id;
  c.propertyId = "room-1";
  c.tenantId = "t1";
  c.propertyType = PropertyType::room;
  c.contractStartDate = start;
  c.contractEndDate = end;
  return c;
}
inline AgreementModel rentAgreement(std::optional<std::int64_t> cycle, std::optional<double> rent,
                                    const std::string& id = "a1", const std::string& contractId = "c1") {
  AgreementModel a;
  a.agreementId = id;
  a.contractId = contractId;
  a.paymentCycle = cycle;
  a.rentPrice = rent;
  return a;
}
// Leaving out the date or the month count gives the incomplete payments the overstay rules have to
// cope with.
inline PaymentModel paidOn(std::optional<DateTime> when, std::optional<std::int64_t> months,
                           const std::string& agreementId = "a1", double amount = 0) {
  PaymentModel p;
  p.agreementId = agreementId;
  p.actualPayedDate = when;
  p.paidForCycle = months;
  p.paidAmount = amount;
  return p;
}

}  // namespace tenvora::test

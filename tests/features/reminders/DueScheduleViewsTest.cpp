/*
 * Checks the prebuilt due schedule against the plain way of getting the same answers. One fixture
 * portfolio is turned into occupancy, from which both the schedule and the plain due entries are
 * built; each filtered view must then match in both calendars. The second test changes the
 * portfolio step by step and requires a patched schedule to equal one built afresh. A schedule
 * belongs to the calendar it was built in, so the calendar is set before building.
 */
#include <gtest/gtest.h>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/PeriodTexts.h"
#include "features/lease/domain/UnitOccupancy.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "features/reminders/domain/DueSchedule.h"
#include "features/reminders/domain/ReminderViews.h"
#include "tests/support/CalendarScopes.h"

namespace tenvora::test {
namespace {

PropertyModel unitNode(const std::string& id, const std::string& name, std::optional<std::string> parent) {
  PropertyModel p;
  p.propertyId = id;
  p.propertyName = name;
  p.propertyType = "room";
  p.parentId = std::move(parent);
  return p;
}

// Eight rooms under two buildings and a parent loop; three leases start on one day, so their due dates tie.
struct SchedulePortfolio {
  std::vector<PropertyModel> nodes{unitNode("site", "Bole Site", std::nullopt), unitNode("b1", "Tower A", "site"),
                                   unitNode("b2", "Tower B", "site"),           unitNode("loop1", "Loop One", "loop2"),
                                   unitNode("loop2", "Loop Two", "loop1")};
  LedgerData ledger;

  // The contents follow from the index alone, so each fixture starts out the same and a step can
  // address a lease by its position.
  SchedulePortfolio() {
    const char* names[] = {"Abebe", "Sara", "Hana", "Yonas", "Liya", "Meron", "Dawit", "Tsion"};
    for (int i = 0; i < 8; ++i) {
      const std::string n = std::to_string(i);
      // The last lease sits on loop1, whose parent chain runs loop1, loop2, loop1 without end, so
      // code that climbs to the parents has to stop by itself. That node exists already, hence no
      // new room for index 7.
      const std::string room = i == 7 ? "loop1" : "r" + n;
      if (i < 7) nodes.push_back(unitNode(room, "Room " + n, i < 4 ? "b1" : "b2"));
      ContractModel c;
      c.contractId = "c" + n;
      c.tenantId = "t" + n;
      c.propertyId = room;
      // Leases 0 to 2 start together on 11 September 2025. The others start on days 28 to 30 of
      // April to August: index 5 gives 30 June. Such late days test the month arithmetic.
      c.contractStartDate = i < 3 ? DateTime::local(2025, 9, 11) : DateTime::local(2025, 1 + i, 28 + i % 3);
      c.contractEndDate = addMonths(c.contractStartDate, 7 + 2 * i);
      ledger.contracts.push_back(c);
      AgreementModel a;
      a.agreementId = "a" + n;
      a.contractId = c.contractId;
      a.rentPrice = 1000.5 + 10 * i;
      // Payment cycles run 1, 2, 3 and start over, so the three leases with a common start differ
      // in their cycle length.
      a.paymentCycle = 1 + i % 3;
      ledger.agreements.push_back(a);
      TenantModel t;
      t.tenantId = "t" + n;
      t.tenantFirstName = names[i];
      t.tenantLastName = "Bekele";
      t.propertyId = room;
      ledger.tenants.push_back(t);
      // Lease i gets i % 4 payments, one per month from its start: none for 0 and 4, three for 3
      // and 7. The very first payment in the list therefore belongs to a1.
      for (int m = 0; m < i % 4; ++m) pay("a" + n, addMonths(c.contractStartDate, m));
    }
  }
  void pay(const std::string& agreement, DateTime when) {
    PaymentModel p;
    // The id is taken from the list's length before the payment is added. It stays unique as long
    // as no payment is added after one was erased, and the steps below erase last.
    p.paymentId = "p" + std::to_string(ledger.payments.size());
    p.agreementId = agreement;
    p.actualPayedDate = when;
    p.paidAmount = 1000.5;
    p.paidForCycle = 1;
    ledger.payments.push_back(p);
  }
  // Computed anew at each call, so a caller sees the writes made to the fixture just before.
  UnitOccupancy occupancy() const {
    return computeUnitOccupancy(ledger.agreements, ledger.contracts, ledger.payments, nodes, ledger.tenants);
  }
  PropertiesById byId() const {
    PropertiesById out;
    for (const auto& p : nodes) out.emplace(*p.propertyId, p);
    return out;
  }
};

TEST(DueScheduleViews, TheScheduleIsTheDueEntriesAndItsViewsThePlainFilters) {
  for (bool ethiopian : {false, true}) {
    // Must come before the schedule is built, because due dates are worked out in the calendar
    // then in force.
    CalendarModeScope calendar(ethiopian);
    SchedulePortfolio f;
    const auto occupancy = f.occupancy();
    const DueSchedule schedule = DueSchedule::build(occupancy, f.ledger.payments);
    const auto entries = DashboardCalculator::buildDueEntries(contractDurationMonths, occupancy, f.ledger.payments);
    // Stops the test if the entries differ, as the comparisons of the views would then say nothing
    // about the filters.
    ASSERT_EQ(schedule.entries(), entries) << "ethiopian " << ethiopian;
    for (const DateTime& now : {DateTime::local(2025, 9, 10, 14), DateTime::local(2025, 12, 1), DateTime::local(2026, 5, 30, 23)}) {
      const DateTime month = firstDayOfMonthOf(now);
      for (ReminderViewType view : kReminderViewTypes)
        for (const char* search : {"", "  TOWER a", "hana", "loop", "nobody"})
          for (bool follows : {false, true}) {
            // The searches cover no text, stray spaces with mixed case, a tenant's name, the
            // looping parents and a text without a match. Month and year start are taken from
            // `now`, so the windows move with it.
            const ReminderQuery q{QString::fromUtf8(search), follows, month, startOfYear(now), view};
            EXPECT_EQ(filterDueEntries(schedule, f.byId(), q, now), filterDueEntries(entries, f.byId(), q, now))
                << "ethiopian " << ethiopian << " now " << now.toIso8601() << " view " << int(view) << " search '"
                << search << "' follows " << follows;
          }
    }
  }
}

TEST(DueScheduleViews, AnUpdateRedoesOnlyTheTouchedContractsAndEqualsABuild) {
  SchedulePortfolio f;
  DueSchedule schedule = DueSchedule::build(f.occupancy(), f.ledger.payments);
  struct Step {
    const char* what;
    std::function<void(SchedulePortfolio&)> write;
    // The contracts the update is told about. The last step deletes a payment of c1 but names c2
    // and c3 as well: a list wider than the change must still give the right schedule.
    std::set<std::string> touched;
  } steps[] = {
      {"a payment on a lease whose due date ties two others", [](SchedulePortfolio& p) { p.pay("a1", DateTime::local(2025, 9, 12)); }, {"c1"}},
      {"payments covering a whole lease", [](SchedulePortfolio& p) { for (int m = 0; m < 12; ++m) p.pay("a0", DateTime::local(2025, 10, 1)); }, {"c0"}},
      {"a lease ended", [](SchedulePortfolio& p) { p.ledger.contracts[4].contractEndedOn = DateTime::local(2026, 1, 1); }, {"c4"}},
      {"a new lease on the freed room",
       [](SchedulePortfolio& p) {
         ContractModel c = p.ledger.contracts[4];
         c.contractId = "c9";
         // The copied contract was ended in the step before; without this the new lease would be
         // over as well.
         c.contractEndedOn.reset();
         c.contractStartDate = DateTime::local(2025, 9, 11);
         // Goes in at the front, which shifts the position of all other contracts, so the update
         // cannot rely on positions it saw earlier.
         p.ledger.contracts.insert(p.ledger.contracts.begin(), c);
         AgreementModel a = p.ledger.agreements[4];
         a.agreementId = "a9";
         a.contractId = "c9";
         p.ledger.agreements.push_back(a);
       },
       {"c9"}},
      {"a payment deleted", [](SchedulePortfolio& p) { p.ledger.payments.erase(p.ledger.payments.begin()); }, {"c1", "c2", "c3"}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    // Steps build on one another: the portfolio and the schedule carry over from one to the next.
    step.write(f);
    DueSchedule::Delta delta;
    ASSERT_TRUE(schedule.update(f.occupancy(), f.ledger.payments, step.touched, &delta));
    EXPECT_EQ(schedule, DueSchedule::build(f.occupancy(), f.ledger.payments));
    // A bound on the work done: one touched contract may add at most one entry, so redoing the
    // whole schedule would show up here.
    EXPECT_LE(delta.added.size(), step.touched.size());
  }
  // Built in one calendar, the schedule is not patched in the other.
  CalendarModeScope calendar(!ethiopianCalendarEnabled());
  // The inputs are those of the last successful update, so the false answer can come only from the
  // switched calendar.
  EXPECT_FALSE(schedule.update(f.occupancy(), f.ledger.payments, {"c1"}));
}

}  // namespace
}  // namespace tenvora::test

// The rent schedule of 5,000 ten-year contracts (cycles 1, 3, 6 and 12, start days up to the 31st, the first
// third of each term paid): every contract's expected payment rows plus the due entries of the whole ledger,
// next to the bare operation beneath them, addMonths(start, n) for every month of every term. Both calendars.
#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "features/lease/domain/UnitOccupancy.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/reminders/domain/DashboardCalculator.h"

using namespace tenvora;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int kContracts = 5000;
// Divisible by all four cycles, and a third of it is the 40 months that makeLedger pays for.
constexpr int kTermMonths = 120;

// Contracts and agreements are parallel: index i in both belongs to the same lease, and measure
// pairs them by that index.
struct Ledger {
  std::vector<ContractModel> contracts;
  std::vector<AgreementModel> agreements;
  std::vector<PaymentModel> payments;
  std::vector<PropertyModel> properties;
};

Ledger makeLedger() {
  Ledger l;
  const int cycles[] = {1, 3, 6, 12};
  const int startDays[] = {1, 15, 28, 29, 30, 31};
  for (int i = 0; i < kContracts; ++i) {
    const std::string id = std::to_string(i);
    const int cycle = cycles[i % 4];
    ContractModel c;
    c.contractId = "c" + id;
    c.tenantId = "t" + id;
    c.propertyId = "p" + id;
    // Days are added to the first of the month, so a day the month lacks rolls into the next one:
    // i = 5 gives 1 June 2020 plus 30 days, 1 July 2020.
    c.contractStartDate = DateTime::local(2020 + i % 5, 1 + i % 12, 1).addDays(startDays[i % 6] - 1);
    c.contractEndDate = addMonths(c.contractStartDate, kTermMonths);
    AgreementModel a;
    a.agreementId = "a" + id;
    a.contractId = c.contractId;
    a.paymentCycle = cycle;
    // Rent is per cycle, so every contract costs 1000 a month.
    a.rentPrice = 1000.0 * cycle;
    // Only whole cycles that end within the 40 months are paid: cycle 12 pays at m = 0, 12 and 24,
    // cycle 3 makes 13 payments and stops at 39 months.
    for (int m = 0; m + cycle <= kTermMonths / 3; m += cycle) {
      PaymentModel p;
      p.paymentId = "pay" + id + "_" + std::to_string(m);
      p.agreementId = a.agreementId;
      // Counted from the start date, not from the previous payment, so a day changed in one month
      // does not carry into later ones.
      p.actualPayedDate = addMonths(c.contractStartDate, m);
      p.paidAmount = *a.rentPrice;
      p.paidForCycle = cycle;
      l.payments.push_back(p);
    }
    PropertyModel unit;
    unit.propertyId = c.propertyId;
    unit.propertyName = "Room " + id;
    unit.propertyType = "room";
    // The moves come last because the agreement, payments and unit read their ids from c and a.
    l.contracts.push_back(std::move(c));
    l.agreements.push_back(std::move(a));
    l.properties.push_back(std::move(unit));
  }
  return l;
}

double seconds(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

struct Figures {
  double schedule = 0, bare = 0;
  std::size_t rows = 0, entries = 0;
};

Figures measure(const Ledger& l, const UnitOccupancy& occupancy) {
  Figures f;
  const auto start = Steady::now();
  // Holds pointers into l.payments, which stay valid because the ledger is const here. Building
  // this index and copying each contract's payments count towards the schedule time.
  std::unordered_map<std::string, std::vector<const PaymentModel*>> byAgreement;
  for (const auto& p : l.payments) byAgreement[*p.agreementId].push_back(&p);
  for (std::size_t i = 0; i < l.contracts.size(); ++i) {
    std::vector<PaymentModel> paid;
    for (const auto* p : byAgreement[*l.agreements[i].agreementId]) paid.push_back(*p);
    f.rows += buildContractPaymentRows(l.contracts[i], l.agreements[i], paid).size();
  }
  f.entries = DashboardCalculator::buildDueEntries(contractDurationMonths, occupancy, l.payments).size();
  f.schedule = seconds(start);

  const auto bareStart = Steady::now();
  std::int64_t sink = 0;
  // Both ends are included, so each contract takes 121 calls, 605,000 in all.
  for (const auto& c : l.contracts)
    for (int n = 0; n <= kTermMonths; ++n) sink += addMonths(c.contractStartDate, n).day();
  f.bare = seconds(bareStart);
  // Using the sum keeps the compiler from dropping the bare loop. Each day adds at least 1, so the
  // total is far above 42 and nothing is printed.
  if (sink == 42) std::printf(" ");
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const Ledger ledger = makeLedger();
  // Worked out once, outside the timing, and shared by both calendar passes.
  const auto occupancy = computeUnitOccupancy(ledger.agreements, ledger.contracts, ledger.payments, ledger.properties, {});
  double ratios[2] = {0, 0};
  for (int ethiopian = 0; ethiopian < 2; ++ethiopian) {
    // Must precede the warm-up, so that all four runs of a pass use the same calendar.
    setEthiopianCalendarEnabled(ethiopian == 1);
    measure(ledger, occupancy);  // warm-up
    Figures best{1e9, 1e9};
    for (int run = 0; run < 3; ++run) {
      const Figures f = measure(ledger, occupancy);
      // The two minima are taken separately, so the ratio may combine times from different runs.
      best.schedule = std::min(best.schedule, f.schedule);
      best.bare = std::min(best.bare, f.bare);
      best.rows = f.rows;
      best.entries = f.entries;
    }
    ratios[ethiopian] = best.bare > 0 ? best.schedule / best.bare : 0;
    std::printf("%s: contracts=%d payments=%zu rows=%zu due_entries=%zu schedule_s=%.3f bare_s=%.3f\n",
                ethiopian ? "ethiopian" : "gregorian", kContracts, ledger.payments.size(), best.rows, best.entries,
                best.schedule, best.bare);
  }
  std::printf("ratio_gregorian=%.2f ratio_ethiopian=%.2f\n", ratios[0], ratios[1]);
  return 0;
}

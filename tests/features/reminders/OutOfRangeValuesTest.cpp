// "payment_cycle" and "paid_for_cycle" are bigint columns another user may fill with any integer. A row beyond a
// century of months reads as unreadable; a model that holds such a value all the same (an older store, a typed
// value) still gives every ledger, plan, reminder and due count a bounded result at once.
#include <gtest/gtest.h>

#include <limits>

#include "features/lease/domain/UnitOccupancy.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/lease/domain/rent/Overstay.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/payments/domain/ContractCompletion.h"
#include "features/payments/domain/PastPayments.h"
#include "features/payments/domain/PaymentDraft.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "features/reminders/notifications/RentReminders.h"
#include "features/reports/domain/LedgerFacts.h"
#include "tests/features/lease/RentZones.h"
#include "tests/support/FakeClock.h"

namespace tenvora::test {
namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
// Each value sits on an edge. 0 would be a zero divisor as a cycle, 1201 is one month past the
// readable limit, and the large ones turn into plausible or negative numbers when cut to 32 bits:
// 1LL << 32 becomes 0, one more becomes 1, one less becomes -1. kMin and kMax overflow as soon as
// several are summed.
const std::int64_t kOdd[] = {kMin, -1, 0, 1201, 1LL << 31, (1LL << 32) - 1, 1LL << 32, (1LL << 32) + 1, kMax};

// Answers true without keeping anything, so an immediate reminder counts as shown while the loops
// below run through all their combinations.
class SilentNotifier final : public Notifier {
 public:
  bool show(std::int32_t, const QString&, const QString&, const std::optional<QString>&) override { return true; }
  void close(std::int32_t) override {}
};

TEST(OutOfRangeValues, RowsReadOnlyMonthsUpToACentury) {
  struct Case {
    Json value;
    // The two columns differ only at zero: a cycle must be 1 to 1200, while a payment may cover 0
    // to 1200 months.
    bool cycleReads;
    bool paidReads;
  };
  const Case cases[] = {
      {1, true, true},          {1200, true, true},       {0, false, true},        {-1, false, false},
      {1201, false, false},     {1LL << 31, false, false}, {(1LL << 32) - 1, false, false},
      {1LL << 32, false, false}, {(1LL << 32) + 1, false, false}, {kMax, false, false}, {kMin, false, false},
      {std::numeric_limits<std::uint64_t>::max(), false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value.dump());
    EXPECT_EQ(AgreementModel::fromJson(Json{{"agreement_id", "a"}, {"payment_cycle", c.value}}).ok(), c.cycleReads);
    EXPECT_EQ(PaymentModel::fromJson(Json{{"payment_id", "p"}, {"paid_for_cycle", c.value}}).ok(), c.paidReads);
    // The largest unsigned 64-bit number has no signed form, so that case is checked as JSON only
    // and skips the stored records, whose fields are signed.
    if (!c.value.is_number_unsigned() || c.value.get<std::uint64_t>() <= std::uint64_t(kMax)) {
      const std::int64_t v = c.value.get<std::int64_t>();
      Agreement stored;
      stored.paymentCycle = v;
      // A stored record is not refused as a JSON row is: the model is still built, and just the
      // value out of range becomes unset.
      EXPECT_EQ(AgreementModel::fromStoredRecord(stored).paymentCycle, c.cycleReads ? std::optional(v) : std::nullopt);
      Payment storedPayment;
      storedPayment.paidForCycle = v;
      EXPECT_EQ(PaymentModel::fromStoredRecord(storedPayment).paidForCycle,
                c.paidReads ? std::optional(v) : std::nullopt);
    }
  }
}

TEST(OutOfRangeValues, EveryScheduleEndsWithABoundedResult) {
  const DateTime now = day(2026, 6, 1);
  auto clock = std::make_shared<FakeClock>(now);
  NotificationService notifications(std::make_shared<SilentNotifier>(), clock, [](const QString&) {});
  // Without a working service the reminder limit below would hold trivially, with nothing ever
  // shown.
  ASSERT_TRUE(notifications.initialize());
  PropertyModel room;
  room.propertyId = "room-1";
  room.propertyName = "Room 1";
  room.propertyType = "room";
  // The longest lease a record can have, an open one and one that began last month.
  const ContractModel contracts[] = {rentContract(day(1900, 1, 1), day(2200, 12, 31)),
                                     rentContract(day(2020, 1, 15), std::nullopt), rentContract(day(2026, 5, 1), day(2027, 5, 1))};
  for (const bool ethiopian : {false, true}) {
    CalendarModeScope mode{ethiopian};
    for (const auto& contract : contracts) {
      for (const std::int64_t odd : kOdd) {
        // The odd value as the cycle, as every payment's months, and both.
        for (int where = 0; where < 3; ++where) {
          SCOPED_TRACE(std::to_string(odd) + " in " + std::to_string(where) + (ethiopian ? " ethiopian" : "") + " from " +
                       std::to_string(contract.contractStartDate.year()));
          // Place 0 puts the odd value in the cycle and leaves one paid month, place 1 keeps a
          // 3-month cycle with odd paid months, and place 2 uses the odd value for both.
          const AgreementModel agreement = rentAgreement(where != 1 ? odd : 3, 3000);
          std::vector<PaymentModel> paid;
          // Four equal payments make the sum itself a danger: two of kMax already exceed a signed
          // 64-bit total, so adding must stop at a limit instead of wrapping to a negative number.
          for (int i = 0; i < 4; ++i) paid.push_back(paidOn(day(2024, 1, 20), where != 0 ? odd : 1, "a1", 3000));
          const LedgerData ledger{{agreement}, {contract}, paid, {}, {}};

          const auto history = buildContractRow(contract, {agreement}, paid);
          // The real payments may come on top of the generated schedule, so the limit is their
          // count plus the schedule's.
          EXPECT_LE(history.payments.size(), paid.size() + std::size_t(kMaxScheduleMonths));
          EXPECT_GE(history.durationPaidFor, 0);
          EXPECT_LE(history.durationPaidFor, kMaxPaidMonths);
          for (const auto& row : history.payments) EXPECT_TRUE(std::isfinite(row.paidAmount.value_or(0)));

          const PastPaymentsPlan plan = planPastPayments(agreement, contract, {agreement}, paid, now);
          // The plan is bounded by months of lease, even where an odd cycle would step by zero,
          // backwards or far past the end.
          EXPECT_LE(plan.payments.size(), std::size_t(kMaxLeaseMonths));
          const int due = countDueCycles(agreement, contract, paid, now).count;
          EXPECT_GE(due, 0);
          EXPECT_LE(due, kMaxLeaseMonths);

          const auto occupancy = computeUnitOccupancy({agreement}, {contract}, paid, {room}, {});
          for (const auto& entry : DashboardCalculator::buildDueEntries(contractDurationMonths, occupancy, paid)) {
            EXPECT_LE(entry.totalDurationPaidFor, kMaxPaidMonths);
            // Sharing an amount over a zero cycle would give infinity or NaN, which passes through
            // later sums unnoticed; a missing amount counts as finite here.
            EXPECT_TRUE(std::isfinite(entry.proRatedAmount.value_or(0)));
          }
          const DueEntry panel = panelEntry(contract, agreement, paid, contract.contractStartDate);
          EXPECT_LE(panel.totalDurationPaidFor, kMaxPaidMonths);
          // One contract with one agreement can bring at most one immediate reminder, whatever its
          // months say.
          EXPECT_LE(buildRentReminders(ledger, true, notifications, *clock, [](const QString&) {}), 1);
          (void)isContractFullyPaid(contract, paid);
          (void)computeOverstay(agreement, paid, contract, now);

          Contract storedContract = contract.toStoredAsIs();
          Agreement storedAgreement = agreement.toStoredAsIs();
          std::vector<Payment> storedPaid;
          for (const auto& p : paid) storedPaid.push_back(p.toStoredAsIs());
          // The lease from 1900 to the end of 2200 has 3612 months, or 1204 cycles of 3 months, so
          // even an ordinary cycle could pass this limit there.
          EXPECT_LE(contractCycleRows(storedContract, storedAgreement, storedPaid, now).size(), 1200u);
        }
      }
    }
  }
}

}  // namespace
}  // namespace tenvora::test

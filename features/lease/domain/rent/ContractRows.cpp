/*
 * Builds the payment rows and the figures of a contract's history from the ledger's lists.
 * buildContractRow picks the agreement, sorts its dated payments, adds up the months they cover
 * and hands that total to appendExpectedRows, which lays out the slots from there to the
 * contract's end. buildContractPaymentRows ends in the same helper, so both price slots alike.
 * Matching by contract id first tests that the id is set, since two empty optionals compare equal.
 */
#include "features/lease/domain/rent/ContractRows.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/calendar/FloorDivision.h"
#include "core/foundation/MonthCounts.h"
#include "core/l10n/Translate.h"
#include "features/lease/domain/rent/RentMath.h"

namespace tenvora {
namespace {
// A missing date counts as the first instant of year 0.
std::int64_t dateKey(const std::optional<DateTime>& d) {
  static const std::int64_t yearZero = DateTime::daysFromCivil(0, 1, 1) * 86'400'000'000LL;
  return d ? wallClockMicros(*d) : yearZero;
}
}  // namespace

// A row stops being expected once it has a paid date, even if it keeps its id. The prefix has to
// stay the one appendExpectedRows writes.
bool isExpectedPayment(const PaymentModel& payment) {
  return !payment.actualPayedDate && payment.paymentId && payment.paymentId->starts_with("expected_");
}

int compareByDate(const PaymentModel& a, const PaymentModel& b) {
  const auto x = dateKey(a.actualPayedDate), y = dateKey(b.actualPayedDate);
  return x < y ? -1 : (x > y ? 1 : 0);
}

namespace {
// The expected slots after `month` paid months, appended to `rows`.
void appendExpectedRows(std::vector<PaymentModel>& rows, const ContractModel& contract, const AgreementModel& agreement,
                        std::int64_t month) {
  const DateTime start = contract.contractStartDate;
  const DateTime end = contract.contractEndDate.value_or(start);
  const int cycle = static_cast<int>(cycleOf(agreement));
  const double rent = rentOf(agreement);
  // Used for cut slots only; a full one takes the rent itself, so no rounding error creeps in.
  const double perMonth = rent / cycle;
  // Every boundary is the start moved by a whole number of months, never a step from the previous boundary.
  auto at = [&](std::int64_t n) { return addMonths(start, monthIndex(n)); };
  std::int64_t slots = 0;
  // monthIndex clamps the month number, so far enough out the cursor stops moving; the slot count
  // then ends the loop.
  for (DateTime cursor = at(month); wallBefore(cursor, end) && slots < kMaxScheduleMonths;
       month += cycle, cursor = at(month), ++slots) {
    const DateTime next = at(month + cycle);
    const DateTime slotEnd = wallAfter(next, end) ? end : next;
    // k counts the whole months in the slot, d the days left over, priced by the real length of
    // their month. At a rent of 300 for a 3-month cycle, a slot cut after two months and 14 days
    // of a 31-day month costs 200 + 100 / 31 * 14, about 245.16, and counts as 3 months.
    int k = 0;
    while (k < cycle && !wallAfter(at(month + k + 1), slotEnd)) ++k;
    const DateTime base = at(month + k);
    const int d = wholeDaysBetween(base, slotEnd);
    double amount = k == cycle ? rent : k * perMonth;
    if (d > 0) amount += perMonth / wholeDaysBetween(base, at(month + k + 1)) * d;
    PaymentModel expected;
    // The slot start tells the contract's slots apart and gives the same id on each rebuild.
    expected.paymentId = "expected_" + contract.contractId.value_or("") + "_" +
                         std::to_string(cursor.millisecondsSinceEpoch());
    expected.agreementId = agreement.agreementId;
    expected.paidAmount = amount;
    expected.paidForCycle = k + (d > 0 ? 1 : 0);
    expected.propertyId = contract.propertyId;
    rows.push_back(std::move(expected));
  }
}
}  // namespace

std::vector<PaymentModel> buildContractPaymentRows(const ContractModel& contract, const AgreementModel& agreement,
                                                   const std::vector<PaymentModel>& paidInDateOrder) {
  std::vector<PaymentModel> rows(paidInDateOrder.begin(), paidInDateOrder.end());
  // A payment without its months counts one, as in the due schedule, so both agree on what is still owed.
  std::int64_t month = 0;
  // Paid months move the first slot: 5 of them on a 12-month contract with a 3-month cycle leave
  // slots at months 5, 8 and 11, the last one a single month.
  for (const auto& p : paidInDateOrder) month = plusPaidMonths(month, p);
  appendExpectedRows(rows, contract, agreement, month);
  return rows;
}

int calendarYearOf(const DateTime& date) {
  if (!ethiopianCalendarEnabled()) return date.year();
  // Counts days with 1 January of year 1 as day 1, then divides by the 1461 days of four Ethiopian
  // years. 11 September 2024 is day 739140 and gives 2946839 / 1461, so 2017; the day before gives
  // 2946835 and still 2016.
  const std::int64_t fixed = DateTime::daysFromCivil(date.year(), date.month(), date.day()) + 719163;
  return static_cast<int>(floorDiv<std::int64_t>(4 * fixed - 9721, 1461));
}

AgreementModel agreementOf(const ContractModel& contract, const std::vector<AgreementModel>& agreements) {
  const AgreementModel* found = nullptr;
  for (const auto& a : agreements)
    if (contract.contractId && a.contractId == contract.contractId) found = &a;
  return found ? *found : AgreementModel{};
}

QString tenantNameOf(const ContractModel& contract, const std::vector<TenantModel>& tenants) {
  for (const auto& t : tenants) {
    if (!isContractTenant(t, contract)) continue;
    return (QString::fromStdString(t.tenantFirstName) + " " + QString::fromStdString(t.tenantLastName.value_or("")))
        .trimmed();
  }
  return translate("tenantName");
}

double totalCollectedFor(const ContractModel& contract, const std::vector<AgreementModel>& agreements,
                         const std::vector<PaymentModel>& payments) {
  if (!contract.contractId) return 0.0;
  // emplace keeps the first entry, so a later agreement with a repeated id cannot move payments to
  // another contract.
  std::unordered_map<std::string, std::optional<std::string>> contractOf;  // first agreement of each id
  for (const auto& a : agreements)
    if (a.agreementId) contractOf.emplace(*a.agreementId, a.contractId);
  double total = 0.0;
  for (const auto& p : payments) {
    if (!p.actualPayedDate || !p.agreementId) continue;
    auto it = contractOf.find(*p.agreementId);
    if (it != contractOf.end() && it->second == contract.contractId) total += p.paidAmount.value_or(0.0);
  }
  return total;
}

// Undated payments count here, unlike in totalCollectedFor, and so do those under agreements other
// than the one agreementOf picks.
bool hasPaymentHistory(const ContractModel& contract, const std::vector<AgreementModel>& agreements,
                       const std::vector<PaymentModel>& payments) {
  if (!contract.contractId) return false;
  std::unordered_set<std::string> ofContract;
  for (const auto& a : agreements)
    if (a.agreementId && a.contractId == contract.contractId) ofContract.insert(*a.agreementId);
  return std::any_of(payments.begin(), payments.end(),
                     [&](const PaymentModel& p) { return p.agreementId && ofContract.count(*p.agreementId) > 0; });
}

bool isFullyPaid(const ContractModel& contract, std::int64_t paidCycles) {
  const int duration = contractDurationMonths(contract);
  // The lower bound matters: a contract without an end date has duration 0, which zero paid cycles
  // would already meet.
  if (duration >= 1 && paidCycles >= duration) return true;
  if (!contract.contractEndDate) return false;
  return !wallBefore(addMonths(contract.contractStartDate, monthIndex(paidCycles)), *contract.contractEndDate);
}

ContractHistoryRow buildContractRow(const ContractModel& contract, const std::vector<AgreementModel>& agreements,
                                    const std::vector<PaymentModel>& payments) {
  const AgreementModel agreement = agreementOf(contract, agreements);
  // Ordered by reference and copied once: a long-kept contract holds thousands of payments.
  std::vector<const PaymentModel*> paid;
  if (agreement.agreementId)
    for (const auto& p : payments)
      if (p.agreementId == agreement.agreementId && p.actualPayedDate) paid.push_back(&p);
  // Stable, so payments of the same instant keep their ledger order.
  std::stable_sort(paid.begin(), paid.end(),
                   [](const PaymentModel* a, const PaymentModel* b) { return compareByDate(*a, *b) < 0; });
  ContractHistoryRow row;
  row.contract = contract;
  row.payments.reserve(paid.size());
  for (const PaymentModel* p : paid) {
    row.payments.push_back(*p);
    row.durationPaidFor = plusPaidMonths(row.durationPaidFor, *p);
  }
  // Needs the finished total, since the first expected slot starts there.
  appendExpectedRows(row.payments, contract, agreement, row.durationPaidFor);
  row.startDate = contract.contractStartDate;
  row.endDate = contract.contractEndDate.value_or(contract.contractStartDate);
  row.contractDuration = contractDurationMonths(contract);
  return row;
}

}  // namespace tenvora

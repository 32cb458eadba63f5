#pragma once
// The one bound on a count of months (a rent cycle, the months a payment covers) and the one sum of the months
// payments cover, for every record type that carries "paidForCycle" and "actualPayedDate".
#include <algorithm>
#include <cstdint>
#include <optional>

#include "core/foundation/ValueBounds.h"

namespace tenvora {

// Months paid beyond which every lease is paid to its end: the longest term and one more cycle.
inline constexpr std::int64_t kMaxPaidMonths = kMaxLeaseMonths + kMaxCycleMonths;

// `months` held to least..kMaxCycleMonths; `unset` when there is none.
inline std::int64_t boundedMonths(std::optional<std::int64_t> months, std::int64_t least, std::int64_t unset) {
  if (!months) return unset;
  return std::clamp<std::int64_t>(*months, least, kMaxCycleMonths);
}

// `total` plus the months `payment` covers (within 0..kMaxCycleMonths; a payment without them counts
// `unsetCounts`, as the screen summing says), held within 0..kMaxPaidMonths: no sum overflows, and every date a
// schedule builds from it stays in range.
template <class PaymentRow>
std::int64_t plusPaidMonths(std::int64_t total, const PaymentRow& payment, std::int64_t unsetCounts = 1) {
  return std::min(std::clamp<std::int64_t>(total, 0, kMaxPaidMonths) + boundedMonths(payment.paidForCycle, 0, unsetCounts),
                  kMaxPaidMonths);
}

// The months the paid payments (those with a paid date) cover.
template <class PaymentRows>
std::int64_t paidMonthsOf(const PaymentRows& payments, std::int64_t unsetCounts) {
  std::int64_t total = 0;
  for (const auto& p : payments)
    if (p.actualPayedDate) total = plusPaidMonths(total, p, unsetCounts);
  return total;
}

}  // namespace tenvora

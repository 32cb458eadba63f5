/*
 * Turns slice counts into ring sections in three passes: small non-empty slices are raised to the
 * minimum share, the amount added is taken back from the larger ones, and the result is copied out
 * with its touch and badge settings. Values stay in count units, and the index ties each section
 * to its input slice.
 */
#include "features/finance/presentation/dashboard/PropertyChartSections.h"

#include <algorithm>

namespace tenvora {
namespace {
constexpr double kTiny = 1e-9;
}

std::vector<RingSection> PropertyChartSections::buildSections(const std::vector<ChartSlice>& slices, int touchedIndex) {
  double total = 0.0;
  for (const auto& s : slices) total += double(s.count);
  if (!(total > 0.0)) return {};
  const double floor = kMinimumShare * total;

  std::vector<ChartSliceEntry> entries;
  double shownTotal = 0.0;
  for (int i = 0; i < int(slices.size()); ++i) {
    const double value = double(slices[size_t(i)].count);
    const double shown = value > 0.0 && value < floor ? floor : value;
    entries.push_back({i, value, shown});
    shownTotal += shown;
  }
  // With counts 1 and 199 the floor is 3, so the shown values are 3 and 199 and the excess is 2.
  // The one donor has room for 196, gives 2 and ends at 197, which brings the sum back to 200.
  const double excess = shownTotal - total;
  if (excess > kTiny) {
    std::vector<ChartSliceEntry*> donors;
    double roomSum = 0.0;
    for (auto& e : entries)
      if (e.shownValue > floor) {
        donors.push_back(&e);
        roomSum += e.shownValue - floor;
      }
    // With very many small slices none has room to give, so all shrink by the same factor and can
    // end below the minimum: 100 slices of 1 rise to 1.5 each, then 100/150 brings them back to 1.
    if (donors.empty() || !(roomSum > kTiny)) {
      for (auto& e : entries) e.shownValue *= total / shownTotal;
    } else {
      double left = excess;
      for (auto* d : donors) {
        const double room = d->shownValue - floor;
        const double take = std::clamp(room / roomSum * excess, 0.0, room);
        d->shownValue -= take;
        left -= take;
      }
      if (left > kTiny) {
        ChartSliceEntry* most = donors.front();
        for (auto* d : donors)
          if (d->shownValue - floor > most->shownValue - floor) most = d;
        most->shownValue = std::clamp(most->shownValue - left, floor, most->shownValue);
      }
    }
  }

  std::vector<RingSection> out;
  for (const auto& e : entries) {
    const bool touched = e.index == touchedIndex;
    RingSection s;
    s.index = e.index;
    s.value = e.shownValue;
    s.color = slices[size_t(e.index)].color;
    s.radius = touched ? 70.0 : 60.0;
    s.touched = touched;
    s.hasBadge = e.value > 0.0;
    s.count = slices[size_t(e.index)].count;
    s.badgeOffset = touched ? -0.8 : 1.2;
    out.push_back(s);
  }
  return out;
}

}  // namespace tenvora

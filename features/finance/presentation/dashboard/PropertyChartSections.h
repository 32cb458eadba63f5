#pragma once
#include <QColor>
#include <QString>

#include <vector>

namespace tenvora {

// One slice of a ring chart: its colour, its count and the caption key of its touched badge.
struct ChartSlice {
  QColor color;
  int count = 0;
  QString captionKey;
};

struct ChartSliceEntry {
  int index = 0;
  double value = 0.0;
  double shownValue = 0.0;
};

// One drawn section: the shown value, the radius (70 touched, else 60) and the badge of a non-empty slice.
struct RingSection {
  int index = 0;
  double value = 0.0;  // shown value
  QColor color;
  double radius = 60.0;
  bool touched = false;
  bool hasBadge = false;
  int count = 0;
  double badgeOffset = 1.2;  // -0.8 when touched
};

// Sections that keep every non-empty slice at least 1.5 % of the ring, the excess taken back from the
// larger ones; empty when the counts add up to nothing.
struct PropertyChartSections {
  static constexpr double kMinimumShare = 0.015;
  static constexpr double kHoleRadius = 56.0;
  static std::vector<RingSection> buildSections(const std::vector<ChartSlice>& slices, int touchedIndex);
};

}  // namespace tenvora

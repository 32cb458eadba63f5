#pragma once
#include <QColor>
#include <QString>
#include <QWidget>

#include <vector>

namespace tenvora {

// One touched point: the month's short name and its amount in the line's colour.
struct ChartTooltipEntry {
  QString month;
  QString amount;
  QColor color;
  bool operator==(const ChartTooltipEntry&) const = default;
};

// The chart's one tooltip, drawn over the plot beside the hovered month; it never takes the pointer.
class ChartHoverTooltip : public QWidget {
 public:
  explicit ChartHoverTooltip(QWidget* parent);
  const std::vector<ChartTooltipEntry>& entries() const { return entries_; }
  // Shows the entries centred above `anchor` (the highest point), or beside it where the top leaves no room;
  // always inside the parent.
  void showEntries(std::vector<ChartTooltipEntry> entries, QPoint anchor);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::vector<ChartTooltipEntry> entries_;
};

}  // namespace tenvora

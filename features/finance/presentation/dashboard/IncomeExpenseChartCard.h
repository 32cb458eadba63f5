#pragma once
#include <QWidget>

#include <functional>
#include <optional>

#include "features/finance/presentation/dashboard/ChartHoverTooltip.h"
#include "features/finance/presentation/dashboard/ChartSeries.h"

class QChart;
class QChartView;
class QLineSeries;
class QStackedLayout;

namespace tenvora {

class TextView;

// The year's chart: four totals as chips and one line per series over the months; a tap on a month's point
// selects that month.
class IncomeExpenseChartCard : public QWidget {
  Q_OBJECT
 public:
  explicit IncomeExpenseChartCard(std::function<void(const DateTime&)> onMonthSelected, QWidget* parent = nullptr);

  // The loading panel, until the next series arrive.
  void showLoading();
  // The series in the base currency and the rate into the display currency; without a rate the chips read
  // "---" and the lines stay in the base currency.
  void setSeries(const ChartSeries& series, std::optional<double> rate);

  bool isLoadingShown() const;
  const ChartSeries& shownSeries() const { return shown_; }
  QStringList chipTexts() const;
  QStringList leftAxisLabels() const;
  QStringList bottomAxisLabels() const;
  // What a tap ending on month index `x` does; also what the series' point clicks call.
  void tapPoint(double x);
  QLineSeries* line(int index) const;
  // The tooltip's entries at month index `month`: one per line, none outside the months.
  std::vector<ChartTooltipEntry> tooltipEntries(int month) const;
  // What the pointer resting at a point of the chart view shows.
  void hoverAt(QPoint viewportPoint);
  ChartHoverTooltip* tooltip() const { return tooltip_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void rebuildChart();

  std::function<void(const DateTime&)> onMonthSelected_;
  QStackedLayout* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* content_ = nullptr;
  std::vector<TextView*> chipValues_;
  QChartView* view_ = nullptr;
  QChart* chart_ = nullptr;
  ChartHoverTooltip* tooltip_ = nullptr;
  ChartSeries shown_;
  bool hasRate_ = true;
};

}  // namespace tenvora

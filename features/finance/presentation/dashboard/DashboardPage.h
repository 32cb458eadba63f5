/*
 * Declares the page together with the state its two source files share. Bloc states and the
 * selected periods go into rebuild(), which brings the held figures up to date and passes totals
 * and chart series to the cards. Formatting amounts and fetching the display rate finish later, so
 * a generation number decides whether a result may still be written. The widgets are plain
 * pointers owned by their Qt parents.
 */
#pragma once
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/foundation/DateTime.h"
#include "features/finance/presentation/dashboard/ChartSeries.h"
#include "features/finance/presentation/dashboard/DashboardFigures.h"
#include "features/finance/presentation/dashboard/DashboardDeps.h"
#include "features/finance/presentation/summary/TotalSummaryBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/property/presentation/PropertyState.h"
#include "features/reminders/domain/DashboardCalculator.h"

class QBoxLayout;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tenvora {

class DashboardSection;
class ExpenseStatCard;
class IncomeExpenseChartCard;
class MainAppBar;
class PeriodHeader;
class PropertiesOverviewCard;
class PullToRefresh;
class RoomsOverviewCard;
class TextView;

// The home shell's first tab: the month's reminder counts and money, the year's chart, the portfolio's
// composition and room occupancy, with links to the reminders and catalogue tabs.
class DashboardPage : public QWidget {
  Q_OBJECT
 public:
  // Height of the empty strip below the last section in the narrow form; the wide form uses 0.
  static constexpr int kNarrowBottomSpace = 112;

  explicit DashboardPage(DashboardDeps deps, QWidget* parent = nullptr);
  ~DashboardPage() override;

  // Asks for the properties without a remote refresh; the ledger and totals requests are the same
  // as in refreshDashboardData().
  void loadDashboardData();
  void refreshDashboardData();
  // The pull-to-refresh over the overview (drag, wheel, F5).
  PullToRefresh* pull() const { return pull_; }

  const DateTime& selectedMonth() const { return selectedMonth_; }
  // Some date within the selected year, not necessarily its first day: the chart takes just the
  // calendar year from it.
  const DateTime& selectedYear() const { return selectedYear_; }
  void setSelectedMonth(const DateTime& month);
  void setSelectedYear(const DateTime& year);

  // Follows the page in front of the stack; both are changed together.
  enum class Shown { loading, error, overview };
  Shown shown() const { return shown_; }
  QString errorText() const;
  bool isWideLayout() const { return wide_; }
  int bottomSpace() const;
  // Empty until the overview is first shown, and kept afterwards when the page falls back to
  // loading or an error.
  const std::optional<DashboardTotals>& totals() const { return totals_; }

  // The pieces, for tests and pictures.
  ExpenseStatCard* reminderCard(int index) const { return reminderCards_[size_t(index)]; }
  // The index is not checked. 0 to 3 are expected, collected, expenses and unresolved expenses.
  ExpenseStatCard* moneyCard(int index) const { return moneyCards_[size_t(index)]; }
  PeriodHeader* monthHeader() const { return monthHeader_; }
  PeriodHeader* yearHeader() const { return yearHeader_; }
  IncomeExpenseChartCard* chart() const { return chart_; }
  PropertiesOverviewCard* propertiesCard() const { return propertiesCard_; }
  RoomsOverviewCard* roomsCard() const { return roomsCard_; }
  MainAppBar* appBar() const { return appBar_; }
  void pressRetry();
  void openMonthlyPanel();
  // What the month label does: the picker of the active calendar, then day 1 of the picked month.
  void pickMonth();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  QCoro::Task<> refreshAndWait();
  PullToRefresh* pull_ = nullptr;
  void buildOverview();
  void arrange(bool wide);
  void rebuildAppBar(bool narrow);
  void scheduleRebuild();
  void rebuild();
  void onTextsChanged();
  void showError(const QString& message);
  void showLoading();
  void applyTotals(const DashboardTotals& totals, std::uint64_t generation);
  void applyChart(ChartSeries series, std::uint64_t generation);
  void onDataChange(const DataChange& change);

  DashboardDeps deps_;
  std::shared_ptr<PropertyBloc> properties_;
  std::shared_ptr<LedgerBloc> ledger_;
  std::shared_ptr<TotalSummaryBloc> totals_bloc_;
  DateTime selectedMonth_;
  DateTime selectedYear_;
  // The calendar the two selected periods were chosen in. Comparing it with the active one is how
  // onTextsChanged() notices a switch.
  bool shownEthiopian_ = false;
  // Raised by each rebuild. An amount requested under generation 7 that is ready when this stands
  // at 8 is thrown away.
  std::uint64_t generation_ = 0;
  // True while a rebuild waits in the event loop, so that further requests join it.
  bool rebuildQueued_ = false;
  bool wide_ = false;
  // Has a meaning only once appBar_ exists.
  bool narrowBar_ = false;
  Shown shown_ = Shown::loading;
  std::optional<DashboardTotals> totals_;
  // The figures of the last ledger and expense logs built, kept up to date by this application's writes.
  DashboardFigures figures_;
  // Set when the held expense logs may no longer match the store; the next rebuild then reads them
  // in full, and a successful read clears it.
  bool logsStale_ = false;

  QVBoxLayout* root_ = nullptr;
  QWidget* appBarSlot_ = nullptr;
  MainAppBar* appBar_ = nullptr;
  QStackedLayout* stack_ = nullptr;
  QWidget* loading_ = nullptr;
  QWidget* error_ = nullptr;
  TextView* errorMessage_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* overview_ = nullptr;
  QWidget* bottom_ = nullptr;
  DashboardSection* remindersSection_ = nullptr;
  DashboardSection* monthlySection_ = nullptr;
  DashboardSection* yearlySection_ = nullptr;
  DashboardSection* propertiesSection_ = nullptr;
  DashboardSection* roomsSection_ = nullptr;
  // Filled in the order overdue, due today, due soon, unresolved; applyTotals() writes to indexes
  // 0 to 3, so four cards must be present.
  std::vector<ExpenseStatCard*> reminderCards_;
  std::vector<ExpenseStatCard*> moneyCards_;
  PeriodHeader* monthHeader_ = nullptr;
  PeriodHeader* yearHeader_ = nullptr;
  IncomeExpenseChartCard* chart_ = nullptr;
  PropertiesOverviewCard* propertiesCard_ = nullptr;
  RoomsOverviewCard* roomsCard_ = nullptr;
  Subscription propertySubscription_;
  Subscription ledgerSubscription_;
  Subscription totalSubscription_;
  Subscription dataChanges_;
};

}  // namespace tenvora

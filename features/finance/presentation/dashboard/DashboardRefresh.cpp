/*
 * Turns the blocs' states into what the dashboard shows. Requests go out through
 * loadDashboardData() or refreshDashboardData(), and the answers come back as state changes that
 * scheduleRebuild() merges into one rebuild(). That method picks the error, loading or overview
 * page, renews the held figures if they are out of date, and hands the results to applyTotals()
 * and applyChart(). Those two await formatted amounts and the display rate, and drop a result
 * whose generation has passed.
 */
#include "features/finance/presentation/dashboard/DashboardPage.h"

#include <QCoroTask>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>

#include <cmath>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/calendar/PeriodSwitch.h"
#include "core/calendar/PeriodTexts.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/l10n/Translate.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/ReloadWait.h"
#include "features/finance/presentation/dashboard/DashboardColors.h"
#include "features/finance/presentation/dashboard/ExpenseStatCard.h"
#include "features/finance/presentation/dashboard/IncomeExpenseChartCard.h"
#include "features/finance/presentation/dashboard/OverviewCards.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyReloadAnswer.h"

namespace tenvora {
namespace {

// Tags the property requests; refreshAndWait() listens with the same tag, so the two uses must
// stay equal.
constexpr char kDashboardSource[] = "dashboard";

// NaN, infinities and negative amounts become 0, so -250 is formatted as 0.
double shownAmount(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

}  // namespace

void DashboardPage::loadDashboardData() {
  if (ledger_) ledger_->add(FetchLedgerEvent{});
  if (totals_bloc_) totals_bloc_->add(LoadTotalCounts{CountType::assets});
  if (properties_) properties_->add(FetchProperties{.source = kDashboardSource, .remoteRefresh = false});
}

// Differs from loadDashboardData() only in asking the properties for a remote refresh.
void DashboardPage::refreshDashboardData() {
  if (ledger_) ledger_->add(FetchLedgerEvent{});
  if (totals_bloc_) totals_bloc_->add(LoadTotalCounts{CountType::assets});
  if (properties_) properties_->add(FetchProperties{.source = kDashboardSource, .remoteRefresh = true});
}

// A pull's reload ends with the properties' answer, which the ledger and the totals follow.
QCoro::Task<> DashboardPage::refreshAndWait() {
  // The listener is set up before the request goes out, so that even an immediate answer is
  // caught. It is a child of the page and may be destroyed with it, hence the weak pointer.
  QPointer<ReloadWait> wait = new ReloadWait(this, listenForReload(properties_, kDashboardSource));
  refreshDashboardData();
  // Without a property bloc no answer would come, and the pull would wait on nothing.
  if (!properties_) {
    delete wait.data();
    co_return;
  }
  co_await ReloadWait::untilAnswered(wait);
}

// Several bloc states arriving in one turn of the event loop cost a single rebuild. The flag is
// cleared before rebuild() runs, so a request made during it queues another one. With the page as
// the timer's context, the call is dropped if the page is destroyed first.
void DashboardPage::scheduleRebuild() {
  if (rebuildQueued_) return;
  rebuildQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    rebuildQueued_ = false;
    rebuild();
  });
}

// The generation is raised here because rebuild() leaves before its own increment; late amounts
// then no longer match.
void DashboardPage::showError(const QString& message) {
  ++generation_;
  shown_ = Shown::error;
  errorMessage_->setPlainText(message);
  stack_->setCurrentWidget(error_);
}

void DashboardPage::showLoading() {
  shown_ = Shown::loading;
  stack_->setCurrentWidget(loading_);
}

void DashboardPage::onDataChange(const DataChange& change) {
  // The held expense logs follow a write of this application; anything else (a refresh, a sync) is read again at
  // once: the properties and the ledger it also changed may come back equal, and build nothing.
  if (change.ids.empty()) {
    // Without ids there is no telling which logs changed. If no figures are built yet, the first
    // build reads the logs anyway and needs no extra rebuild.
    logsStale_ = true;
    if (figures_.built()) scheduleRebuild();
    return;
  }
  if (change.type != DataType::log || !figures_.built()) return;
  // Reads back just the changed logs. updateLogs() gets the ids as well as the rows found, so an
  // id without a row, such as a deleted log, can be told apart.
  std::vector<sqlite::Value> ids(change.ids.logs.begin(), change.ids.logs.end());
  auto logs = deps_.visible ? deps_.visible->rows<PropertyLog>({Condition::in("logId", std::move(ids))})
                            : Result<std::vector<PropertyLog>>(Failure::cache("No visible properties"));
  if (!logs.ok()) {
    // A failed read, or no source to read from, falls back to the full read in the next rebuild.
    logsStale_ = true;
  } else {
    figures_.updateLogs(change.ids.logs, logs.value());
  }
  scheduleRebuild();
}

// Failures win over loading, and loading over content. If both blocs failed, the properties'
// message is the one shown.
void DashboardPage::rebuild() {
  // A missing bloc counts as one in its initial state: without properties or ledger the page stays
  // on loading, while missing totals do not hold it back.
  static const PropertyState kNoProperties = PropertyInitial{};
  static const LedgerState kNoLedger = LedgerInitial{};
  static const TotalSummaryState kNoTotals = TotalSummaryInitial{};
  const PropertyState& ps = properties_ ? properties_->state() : kNoProperties;
  const LedgerState& ls = ledger_ ? ledger_->state() : kNoLedger;
  const TotalSummaryState& ts = totals_bloc_ ? totals_bloc_->state() : kNoTotals;
  if (const auto* failed = std::get_if<PropertyFailure>(&ps)) return showError(QString::fromStdString(failed->message));
  if (const auto* failed = std::get_if<LedgerError>(&ls)) return showError(QString::fromStdString(failed->message));
  if (std::holds_alternative<PropertyInitial>(ps) || std::holds_alternative<LedgerInitial>(ls)) {
    ++generation_;
    return showLoading();
  }

  const std::uint64_t generation = ++generation_;
  propertiesCard_->setState(ts);
  const auto* loadedProperties = std::get_if<PropertiesLoaded>(&ps);
  const auto* loadedLedger = std::get_if<LedgerLoaded>(&ls);
  // Reached when a state is neither initial, failed nor loaded: the overview appears with empty
  // totals and the chart's own loading view.
  if (!loadedProperties || !loadedLedger) {
    applyTotals(DashboardTotals::empty(), generation);
    chart_->showLoading();
    return;
  }
  // The held figures follow a patched ledger; any other ledger, calendar or unknown change builds them again.
  const bool current = !logsStale_ && (figures_.holds(*loadedLedger) || figures_.update(*loadedLedger));
  if (!current) {
    DashboardCalculator calculator(deps_.data, deps_.visible, deps_.clock);
    auto logs = calculator.readExpenseLogs();
    if (!logs.ok()) {
      appLog("Dashboard: the expense logs could not be read: " + logs.failure().message, LogLevel::warning);
      // With earlier totals the page stays as it is. The figures are not marked current, so the
      // next rebuild tries the read again.
      if (!totals_) showLoading();
      return;
    }
    logsStale_ = false;
    figures_.build(*loadedLedger, std::move(logs).value());
  }
  const Clock& clock = deps_.clock ? *deps_.clock : *systemClock();
  applyTotals(figures_.totals(loadedProperties->properties, *loadedLedger, selectedMonth_, loadedTotalRooms(ts),
                              clock.now()),
              generation);
  const int year = calendarYearOf(selectedYear_);
  applyChart(figures_.chart(calendarMonthsOf(year), year), generation);
}

void DashboardPage::applyTotals(const DashboardTotals& t, std::uint64_t generation) {
  totals_ = t;
  shown_ = Shown::overview;
  stack_->setCurrentWidget(scroll_);
  // Same order as reminderCards_; the amounts below follow moneyCards_.
  const int counts[] = {t.overdueCount, t.dueTodayCount, t.dueSoonCount, t.unresolvedExpenseCount};
  for (int i = 0; i < 4; ++i) {
    const int shownCount = std::max(0, counts[i]);
    reminderCards_[size_t(i)]->setValueText(QString::number(shownCount));
    reminderCards_[size_t(i)]->setCount(shownCount);
  }
  roomsCard_->setTotals(t);
  const double amounts[] = {t.expectedThisMonth, t.collectedThisMonth, t.expensesThisMonth, t.unresolvedExpenseTotal};
  for (int i = 0; i < 4; ++i) {
    ExpenseStatCard* card = moneyCards_[size_t(i)];
    card->setValueText(QStringLiteral("..."));
    if (!deps_.formatAmount) {
      card->setValueText(QStringLiteral("---"));  // a figure only ever in the display form
      continue;
    }
    QPointer<DashboardPage> self(this);
    QPointer<ExpenseStatCard> target(card);
    // Four independent coroutines, one for each card, so a slow amount does not hold up the
    // others. Their values are parameters because the lambda object does not outlive this
    // statement.
    [](QPointer<DashboardPage> self, QPointer<ExpenseStatCard> target, std::function<QCoro::Task<QString>(double)> format,
       double amount, std::uint64_t generation) -> QCoro::Task<> {
      const QString text = co_await format(amount);
      // A newer computation owns the card now.
      if (self && target && self->generation_ == generation) target->setValueText(text.isEmpty() ? "..." : text);
    }(self, target, deps_.formatAmount, shownAmount(amounts[i]), generation);
  }
}

// Without a rate source the series is shown as it is, at rate 1.0. A source that answers with no
// rate passes that on, and the chart card then shows dashes in its chips.
void DashboardPage::applyChart(ChartSeries series, std::uint64_t generation) {
  if (!deps_.displayRate) {
    chart_->setSeries(series, 1.0);
    return;
  }
  QPointer<DashboardPage> self(this);
  [](QPointer<DashboardPage> self, std::function<QCoro::Task<std::optional<double>>()> rate, ChartSeries series,
     std::uint64_t generation) -> QCoro::Task<> {
    const std::optional<double> r = co_await rate();
    if (self && self->generation_ == generation) self->chart_->setSeries(series, r);
  }(self, deps_.displayRate, std::move(series), generation);
}

}  // namespace tenvora

#include "features/finance/presentation/dashboard/DashboardPage.h"

#include "core/calendar/format/WidthClasses.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "core/ui/widgets/ReloadWait.h"
#include "features/property/presentation/PropertyReloadAnswer.h"

#include <QCoroTask>
#include <QGridLayout>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/calendar/PeriodSwitch.h"
#include "core/calendar/PeriodTexts.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/l10n/Translate.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/DashboardSection.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/pickers/DatePickerLauncher.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/finance/presentation/dashboard/DashboardColors.h"
#include "features/finance/presentation/dashboard/ExpenseStatCard.h"
#include "features/finance/presentation/dashboard/IncomeExpenseChartCard.h"
#include "features/finance/presentation/dashboard/OverviewCards.h"
#include "features/finance/presentation/dashboard/PeriodHeader.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/property/presentation/PropertyBloc.h"

namespace tenvora {
namespace {

constexpr char kDashboardSource[] = "dashboard";

// A rounded panel whose taps (outside children that take them) run one action.
class TapPanel : public QWidget {
 public:
  TapPanel(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(theme().primaryColor, 0.04));
    p.drawRoundedRect(QRectF(rect()), 24, 24);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onTap_();
  }

 private:
  std::function<void()> onTap_;
};

double shownAmount(double value) { return std::isfinite(value) && value > 0 ? value : 0.0; }

NavigationParams remindersView(ReminderViewType view) {
  NavigationParams p;
  p.initialViewType = view;
  return p;
}

}  // namespace

DashboardPage::DashboardPage(DashboardDeps deps, QWidget* parent) : QWidget(parent), deps_(std::move(deps)) {
  properties_ = deps_.propertyBloc ? deps_.propertyBloc() : nullptr;
  ledger_ = deps_.ledgerBloc ? deps_.ledgerBloc() : nullptr;
  totals_bloc_ = deps_.totalSummaryBloc ? deps_.totalSummaryBloc() : nullptr;
  const Clock& clock = deps_.clock ? *deps_.clock : *systemClock();
  selectedMonth_ = startOfCurrentMonth(clock);
  selectedYear_ = todayInCalendar(clock);
  shownEthiopian_ = ethiopianCalendarEnabled();

  root_ = new QVBoxLayout(this);
  root_->setContentsMargins(0, 0, 0, 0);
  root_->setSpacing(4);
  appBarSlot_ = new QWidget(this);
  auto* barLayout = new QVBoxLayout(appBarSlot_);
  barLayout->setContentsMargins(0, 0, 0, 0);
  root_->addWidget(appBarSlot_);
  rebuildAppBar(true);

  auto* body = new QWidget(this);
  stack_ = new QStackedLayout(body);
  root_->addWidget(body, 1);

  loading_ = new QWidget(body);
  auto* l = new QVBoxLayout(loading_);
  l->addWidget(new LoadingAnimation(140, loading_), 0, Qt::AlignCenter);
  stack_->addWidget(loading_);

  error_ = new QWidget(body);
  auto* e = new QVBoxLayout(error_);
  e->addStretch();
  e->addWidget(new IconView(icons::error(), 48, [] { return QColor(0xF44336); }, error_), 0, Qt::AlignHCenter);
  e->addSpacing(16);
  errorMessage_ = new TextView(QString(), appFont(18), [] { return theme().onSurface; }, error_);
  errorMessage_->setAlignment(Qt::AlignCenter);
  errorMessage_->setWordWrap(true);
  e->addWidget(errorMessage_);
  e->addSpacing(16);
  auto* retry = new CraftedButton({.label = UiString("retry"), .onPressed = [this] { pressRetry(); },
                                   .backgroundColor = [] { return theme().primaryColor; },
                                   .labelColor = [] { return theme().onPrimary; }, .fontSize = 14,
                                   .padding = {24, 12, 24, 12}, .elevated = true},
                                  error_);
  retry->setObjectName("dashboardRetry");
  e->addWidget(retry, 0, Qt::AlignHCenter);
  e->addStretch();
  stack_->addWidget(error_);

  scroll_ = new QScrollArea(body);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  pull_ = new PullToRefresh([this] { return scroll_->verticalScrollBar()->value() == 0; },
                             [this] { return refreshAndWait(); }, scroll_);
  pull_->watch(scroll_->viewport());
  scroll_->setStyleSheet("QScrollArea { background: transparent; }");
  buildOverview();
  scroll_->setWidget(overview_);
  stack_->addWidget(scroll_);
  stack_->setCurrentWidget(loading_);

  pull_->refreshOnKey(this);

  QPointer<DashboardPage> self(this);
  if (properties_) {
    propertySubscription_ = properties_->listen([self](const PropertyState& s) {
      if (!self) return;
      if (const auto* loaded = std::get_if<PropertiesLoaded>(&s); loaded && self->ledger_)
        self->ledger_->add(UpdateLedgerProperties{loaded->properties});
      self->scheduleRebuild();
    });
  }
  if (ledger_) ledgerSubscription_ = ledger_->listen([self](const LedgerState&) {
    if (self) self->scheduleRebuild();
  });
  if (totals_bloc_) totalSubscription_ = totals_bloc_->listen([self](const TotalSummaryState&) {
    if (self) self->scheduleRebuild();
  });
  // A change is already in the local store: reading it back must not wait on the backend, whose
  // answer may predate a write still queued and would replace the shared list without it.
  dataChanges_ = DataChangeNotifier::instance().changes([self](const DataChange& change) {
    if (!self) return;
    if (change.type == DataType::property) self->loadDashboardData();
    self->onDataChange(change);
  });
  onTextRefresh(this, [this] { onTextsChanged(); });
  loadDashboardData();
  rebuild();
}

DashboardPage::~DashboardPage() = default;

void DashboardPage::onTextsChanged() {
  if (const bool ethiopian = ethiopianCalendarEnabled(); ethiopian != shownEthiopian_) {
    const Clock& clock = deps_.clock ? *deps_.clock : *systemClock();
    selectedMonth_ = monthAfterCalendarSwitch(selectedMonth_, shownEthiopian_, clock);
    selectedYear_ = yearAfterCalendarSwitch(selectedYear_, shownEthiopian_, clock);
    shownEthiopian_ = ethiopian;
  }
  monthHeader_->setPeriod(selectedMonth_);
  yearHeader_->setPeriod(selectedYear_);
  repaintTextsBelow(this);
  scheduleRebuild();
}

void DashboardPage::rebuildAppBar(bool narrow) {
  if (appBar_ && narrow == narrowBar_) return;
  narrowBar_ = narrow;
  delete appBar_;
  QPointer<DashboardPage> self(this);
  appBar_ = new MainAppBar({.title = UiString("dashboard"), .titleIcon = icons::dashboard(),
                            .iconColor = theme().primaryColor,
                            .showMenuButton = narrow && deps_.openDrawer && deps_.hasDrawer && deps_.hasDrawer(),
                            .openDrawer = [self] {
                              if (self && self->deps_.openDrawer) self->deps_.openDrawer(self);
                            }},
                           appBarSlot_);
  appBarSlot_->layout()->addWidget(appBar_);
}

void DashboardPage::buildOverview() {
  overview_ = new QWidget;
  overview_->setObjectName("dashboardOverview");
  QPointer<DashboardPage> self(this);
  auto switchTo = [self](int tab, NavigationParams params) {
    if (self) NavigationService::instance().switchTab(QPointer<QObject>(self.data()), tab, params);
  };

  struct ReminderCard {
    const char* key;
    UiIcon icon;
    QColor accent;
    std::function<void()> tap;
  };
  const ReminderCard reminders[] = {
      {"overdue", icons::warning(), palette::orange(),
       [switchTo] { switchTo(NavigationService::kRemindersTab, remindersView(ReminderViewType::overdue)); }},
      {"dueToday", icons::timer(), palette::teal(),
       [switchTo] { switchTo(NavigationService::kRemindersTab, remindersView(ReminderViewType::dueToday)); }},
      {"dueSoon", icons::notifications(), palette::lightGreen(),
       [switchTo] { switchTo(NavigationService::kRemindersTab, remindersView(ReminderViewType::dueSoon)); }},
      {"unresolvedExpenses", icons::payments(), palette::deepPurple(), [switchTo] {
         NavigationParams p;
         p.catalogue = CatalogueNavigation{true, true};
         switchTo(NavigationService::kCatalogueTab, p);
       }}};
  auto* reminderGrid = new QWidget(overview_);
  auto* rg = new QGridLayout(reminderGrid);
  rg->setContentsMargins(0, 0, 0, 0);
  rg->setSpacing(8);
  for (int i = 0; i < 4; ++i) {
    auto* card = new ExpenseStatCard({.titleKey = reminders[i].key, .icon = reminders[i].icon,
                                      .accent = reminders[i].accent, .onTap = reminders[i].tap, .count = 0},
                                     reminderGrid);
    card->setValueText("0");
    reminderCards_.push_back(card);
    rg->addWidget(card, i / 2, i % 2);
  }
  remindersSection_ = new DashboardSection("paymentReminders", icons::notifications(), {reminderGrid}, overview_);

  monthHeader_ = new PeriodHeader({.label = [](const DateTime& d) { return PeriodTexts::monthYearText(d); },
                                   .onPrevious = [self] { if (self) self->setSelectedMonth(changeMonth(self->selectedMonth_, -1)); },
                                   .onNext = [self] { if (self) self->setSelectedMonth(changeMonth(self->selectedMonth_, 1)); },
                                   .onTap = [self] { if (self) self->pickMonth(); }},
                                  overview_);
  auto* panel = new TapPanel([self] { if (self) self->openMonthlyPanel(); }, overview_);
  auto* pg = new QGridLayout(panel);
  pg->setContentsMargins(0, 0, 0, 0);
  pg->setSpacing(8);
  struct MoneyCard {
    const char* key;
    UiIcon icon;
    QColor accent;
  };
  const MoneyCard money[] = {{"outstanding", icons::timer(), palette::blue()},
                             {"income", icons::payments(), palette::green()},
                             {"expenses", icons::payments(), palette::red()},
                             {"unresolvedExpenses", icons::warning(), palette::deepPurple()}};
  for (int i = 0; i < 4; ++i) {
    auto* card = new ExpenseStatCard(
        {.titleKey = money[i].key, .icon = money[i].icon, .accent = money[i].accent, .bordered = true}, panel);
    moneyCards_.push_back(card);
    pg->addWidget(card, i / 2, i % 2);
  }
  auto* monthly = new QWidget(overview_);
  auto* mv = new QVBoxLayout(monthly);
  mv->setContentsMargins(0, 0, 0, 0);
  mv->setSpacing(8);
  mv->addWidget(monthHeader_);
  mv->addWidget(panel);
  monthlySection_ = new DashboardSection("monthlyFinancialSummary", icons::payments(), {monthly}, overview_);

  yearHeader_ = new PeriodHeader({.label = [](const DateTime& d) { return PeriodTexts::yearText(d); },
                                  .onPrevious = [self] { if (self) self->setSelectedYear(changeYear(self->selectedYear_, -1)); },
                                  .onNext = [self] { if (self) self->setSelectedYear(changeYear(self->selectedYear_, 1)); },
                                  .onTap = [self, switchTo] {
                                    if (!self) return;
                                    NavigationParams p = remindersView(ReminderViewType::yearly);
                                    p.initialSelectedYear = self->selectedYear_;
                                    switchTo(NavigationService::kRemindersTab, p);
                                  }},
                                 overview_);
  chart_ = new IncomeExpenseChartCard([self](const DateTime& month) { if (self) self->setSelectedMonth(month); },
                                      overview_);
  auto* yearly = new QWidget(overview_);
  auto* yv = new QVBoxLayout(yearly);
  yv->setContentsMargins(0, 0, 0, 0);
  yv->setSpacing(8);
  yv->addWidget(yearHeader_);
  yv->addWidget(chart_);
  yearlySection_ = new DashboardSection("yearlyFinancialSummary", icons::dashboard(), {yearly}, overview_);

  propertiesCard_ = new PropertiesOverviewCard(overview_);
  propertiesSection_ = new DashboardSection("propertiesOverview", icons::building(), {propertiesCard_}, overview_);
  roomsCard_ = new RoomsOverviewCard(overview_);
  roomsSection_ = new DashboardSection("roomsOverview", icons::room(), {roomsCard_}, overview_);
  bottom_ = new QWidget(overview_);
  monthHeader_->setPeriod(selectedMonth_);
  yearHeader_->setPeriod(selectedYear_);
  arrange(false);
}

void DashboardPage::arrange(bool wide) {
  wide_ = wide;
  delete overview_->layout();
  auto* col = new QVBoxLayout(overview_);
  col->setContentsMargins(8, 0, 8, 0);
  col->setSpacing(0);
  auto pair = [&](QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(a, 1, Qt::AlignTop);
    row->addWidget(b, 1, Qt::AlignTop);
    col->addLayout(row);
  };
  if (wide) {
    pair(remindersSection_, monthlySection_);
    col->addSpacing(8);
    col->addWidget(yearlySection_);
    col->addSpacing(8);
    pair(roomsSection_, propertiesSection_);
    col->addSpacing(8);
  } else {
    for (QWidget* s : {remindersSection_, monthlySection_, yearlySection_, propertiesSection_, roomsSection_}) {
      col->addWidget(s);
      col->addSpacing(8);
    }
  }
  bottom_->setFixedHeight(bottomSpace());
  col->addWidget(bottom_);
  col->addStretch();
}

int DashboardPage::bottomSpace() const { return wide_ ? 0 : kNarrowBottomSpace; }

void DashboardPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The layouts follow the screen (the window), not the space beside the navigation rail.
  const bool wide = (window() ? window()->width() : width()) >= kMediumScreenMinWidth;
  if (wide != wide_) arrange(wide);
  rebuildAppBar(!wide);
}

void DashboardPage::loadDashboardData() {
  if (ledger_) ledger_->add(FetchLedgerEvent{});
  if (totals_bloc_) totals_bloc_->add(LoadTotalCounts{CountType::assets});
  if (properties_) properties_->add(FetchProperties{.source = kDashboardSource, .remoteRefresh = false});
}

void DashboardPage::refreshDashboardData() {
  if (ledger_) ledger_->add(FetchLedgerEvent{});
  if (totals_bloc_) totals_bloc_->add(LoadTotalCounts{CountType::assets});
  if (properties_) properties_->add(FetchProperties{.source = kDashboardSource, .remoteRefresh = true});
}

// A pull's reload ends with the properties' answer, which the ledger and the totals follow.
QCoro::Task<> DashboardPage::refreshAndWait() {
  QPointer<ReloadWait> wait = new ReloadWait(this, listenForReload(properties_, kDashboardSource));
  refreshDashboardData();
  if (!properties_) {
    delete wait.data();
    co_return;
  }
  co_await ReloadWait::untilAnswered(wait);
}

void DashboardPage::pressRetry() { refreshDashboardData(); }

void DashboardPage::openMonthlyPanel() {
  NavigationParams p = remindersView(ReminderViewType::monthly);
  p.initialSelectedMonth = selectedMonth_;
  NavigationService::instance().switchTab(QPointer<QObject>(this), NavigationService::kRemindersTab, p);
}

void DashboardPage::pickMonth() {
  QPointer<DashboardPage> self(this);
  [](QPointer<DashboardPage> self, DateTime initial) -> QCoro::Task<> {
    const std::optional<DateTime> picked = co_await pickCalendarDate(self, initial);
    // Day 1 of the picked day's own month in the active calendar.
    if (self && picked) self->setSelectedMonth(firstDayOfMonthOf(*picked));
  }(self, selectedMonth_);
}

void DashboardPage::setSelectedMonth(const DateTime& month) {
  selectedMonth_ = month;
  shownEthiopian_ = ethiopianCalendarEnabled();  // chosen in the calendar now active
  monthHeader_->setPeriod(month);
  rebuild();
}

void DashboardPage::setSelectedYear(const DateTime& year) {
  selectedYear_ = year;
  shownEthiopian_ = ethiopianCalendarEnabled();
  yearHeader_->setPeriod(year);
  rebuild();
}

QString DashboardPage::errorText() const { return errorMessage_->text(); }

void DashboardPage::scheduleRebuild() {
  if (rebuildQueued_) return;
  rebuildQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    rebuildQueued_ = false;
    rebuild();
  });
}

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
  // The held expense logs follow a write of this application; anything else is read again with the next build.
  if (change.ids.empty()) {
    logsStale_ = true;
    return;
  }
  if (change.type != DataType::log || !figures_.built()) return;
  std::vector<sqlite::Value> ids(change.ids.logs.begin(), change.ids.logs.end());
  auto logs = deps_.data ? deps_.data->get<PropertyLog>({Condition::in("logId", std::move(ids))})
                         : Result<std::vector<PropertyLog>>(Failure::cache("No data repository"));
  if (!logs.ok()) {
    logsStale_ = true;
  } else {
    figures_.updateLogs(change.ids.logs, logs.value());
  }
  scheduleRebuild();
}

void DashboardPage::rebuild() {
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
  if (!loadedProperties || !loadedLedger) {
    applyTotals(DashboardTotals::empty(), generation);
    chart_->showLoading();
    return;
  }
  // The held figures follow a patched ledger; any other ledger, calendar or unknown change builds them again.
  const bool current = !logsStale_ && (figures_.holds(*loadedLedger) || figures_.update(*loadedLedger));
  if (!current) {
    DashboardCalculator calculator(deps_.data, deps_.clock);
    auto logs = calculator.readExpenseLogs();
    if (!logs.ok()) {
      appLog("Dashboard: the expense logs could not be read: " + logs.failure().message, LogLevel::warning);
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
    [](QPointer<DashboardPage> self, QPointer<ExpenseStatCard> target, std::function<QCoro::Task<QString>(double)> format,
       double amount, std::uint64_t generation) -> QCoro::Task<> {
      const QString text = co_await format(amount);
      // A newer computation owns the card now.
      if (self && target && self->generation_ == generation) target->setValueText(text.isEmpty() ? "..." : text);
    }(self, target, deps_.formatAmount, shownAmount(amounts[i]), generation);
  }
}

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

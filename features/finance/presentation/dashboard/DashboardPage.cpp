/*
 * Builds the dashboard's widgets and connects them to their data sources. A stack holds three
 * pages, for loading, an error and the scrolled overview, and rebuild() decides which one is in
 * front. News from the property, ledger and totals blocs is queued through scheduleRebuild(),
 * while a newly chosen month or year calls rebuild() directly. The window's width picks between a
 * single column and paired rows of the same section widgets, and the app bar is made anew when
 * that choice flips.
 */
#include "features/finance/presentation/dashboard/DashboardPage.h"

#include <QCoroTask>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/calendar/PeriodSwitch.h"
#include "core/calendar/PeriodTexts.h"
#include "core/calendar/format/WidthClasses.h"
#include "core/data/repository/DataRepository.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/l10n/Translate.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/DashboardSection.h"
#include "core/ui/pickers/DatePickerLauncher.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "features/finance/presentation/dashboard/DashboardColors.h"
#include "features/finance/presentation/dashboard/OverviewCards.h"
#include "features/finance/presentation/dashboard/PeriodHeader.h"
#include "features/lease/domain/rent/ContractRows.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/property/presentation/PropertyBloc.h"

namespace tenvora {

// A factory left out of the deps leaves its bloc null, and later code tests for that before using
// it. The widgets have to exist before the subscriptions and the closing rebuild(), which writes
// to the cards, the chart and the stack.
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
  // Starts in the narrow form, in step with wide_ being false; resizeEvent() replaces the bar once
  // the window proves to be wide.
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
  // The first callback lets a pull count only while the list is scrolled to its very top; the
  // second returns the task that ends when the reload is answered.
  pull_ = new PullToRefresh([this] { return scroll_->verticalScrollBar()->value() == 0; },
                             [this] { return refreshAndWait(); }, scroll_);
  pull_->watch(scroll_->viewport());
  scroll_->setStyleSheet("QScrollArea { background: transparent; }");
  // Has to come before setWidget(), as overview_ is still null here.
  buildOverview();
  scroll_->setWidget(overview_);
  stack_->addWidget(scroll_);
  stack_->setCurrentWidget(loading_);

  pull_->refreshOnKey(this);

  // The callbacks hold a weak pointer, so one that arrives after the page is gone does nothing.
  QPointer<DashboardPage> self(this);
  if (properties_) {
    propertySubscription_ = properties_->listen([self](const PropertyState& s) {
      if (!self) return;
      // The ledger works on the property list, so it is handed the loaded one first; a state it
      // then emits asks for its own rebuild through the subscription below.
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
  // This only queues the requests. The rebuild() after it shows the states the blocs already hold,
  // which means the loading page while properties or ledger are still initial.
  loadDashboardData();
  rebuild();
}

DashboardPage::~DashboardPage() = default;

// Runs on a text refresh, which may come with a switch of calendar. The headers are set again even
// without a switch, because their month and year texts depend on the language too.
void DashboardPage::onTextsChanged() {
  if (const bool ethiopian = ethiopianCalendarEnabled(); ethiopian != shownEthiopian_) {
    const Clock& clock = deps_.clock ? *deps_.clock : *systemClock();
    // Both conversions need the calendar the periods were chosen in, so shownEthiopian_ may be
    // overwritten only after them.
    selectedMonth_ = monthAfterCalendarSwitch(selectedMonth_, shownEthiopian_, clock);
    selectedYear_ = yearAfterCalendarSwitch(selectedYear_, shownEthiopian_, clock);
    shownEthiopian_ = ethiopian;
  }
  monthHeader_->setPeriod(selectedMonth_);
  yearHeader_->setPeriod(selectedYear_);
  repaintTextsBelow(this);
  scheduleRebuild();
}

// Does nothing when a bar of the wanted form already stands, so it can be called on each resize.
// On the first call appBar_ is null and deleting it has no effect.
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

// A widget takes one layout at a time, so the old one is deleted before the new one is installed.
// That removes the rows but not the sections, which remain children of overview_ and are placed
// again. wide_ is set first because bottomSpace() reads it.
void DashboardPage::arrange(bool wide) {
  wide_ = wide;
  delete overview_->layout();
  auto* col = new QVBoxLayout(overview_);
  col->setContentsMargins(8, 0, 8, 0);
  col->setSpacing(0);
  auto pair = [&](QWidget* a, QWidget* b) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // Equal stretch gives both sections half the width, and the top alignment keeps the shorter
    // one from being stretched to its neighbour's height.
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
    // In one column the properties come before the rooms, the reverse of their left-to-right order
    // in the wide form.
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

// Sections are moved only when the width crosses kMediumScreenMinWidth, not on each step of a
// drag.
void DashboardPage::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // The layouts follow the screen (the window), not the space beside the navigation rail.
  const bool wide = (window() ? window()->width() : width()) >= kMediumScreenMinWidth;
  if (wide != wide_) arrange(wide);
  rebuildAppBar(!wide);
}

// Only sends the requests: the error page stays in front until a bloc's new state leads to a
// rebuild.
void DashboardPage::pressRetry() { refreshDashboardData(); }

// The coroutine lambda takes its values as parameters, which are copied into the coroutine's
// frame. Captures would live in the lambda object, which is gone by the time the picker answers.
void DashboardPage::pickMonth() {
  QPointer<DashboardPage> self(this);
  [](QPointer<DashboardPage> self, DateTime initial) -> QCoro::Task<> {
    const std::optional<DateTime> picked = co_await pickCalendarDate(self, initial);
    // Day 1 of the picked day's own month in the active calendar.
    if (self && picked) self->setSelectedMonth(firstDayOfMonthOf(*picked));
  }(self, selectedMonth_);
}

// Rebuilds at once and fetches nothing: the totals are worked out again from the loaded ledger.
// The new generation also drops amounts still being formatted for the previous month.
void DashboardPage::setSelectedMonth(const DateTime& month) {
  selectedMonth_ = month;
  shownEthiopian_ = ethiopianCalendarEnabled();  // chosen in the calendar now active
  monthHeader_->setPeriod(month);
  rebuild();
}

// The chart is what depends on the year, but rebuild() computes the month's totals again as well.
void DashboardPage::setSelectedYear(const DateTime& year) {
  selectedYear_ = year;
  shownEthiopian_ = ethiopianCalendarEnabled();
  yearHeader_->setPeriod(year);
  rebuild();
}

// Neither showLoading() nor applyTotals() clears the message, so it means something only while
// shown() is error.
QString DashboardPage::errorText() const { return errorMessage_->text(); }

}  // namespace tenvora

/*
 * Runs the reminders page: it turns ledger, lease and property states into due cards, a summary
 * and messages. The constructor builds the widgets and then subscribes; from there each state,
 * navigation request or change of language or calendar updates the held data and ends in rebuild()
 * if something shown may differ. Much of the code avoids that work when a load brings nothing new.
 * Loading and errors replace the list only while no ledger is held. Fetches are often put off to
 * the next turn of the event loop, and callbacks check a QPointer because they can outlive the
 * page.
 */
#include "features/reminders/presentation/page/ReminderPage.h"

#include <QListView>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/calendar/PeriodSwitch.h"
#include "core/calendar/format/BottomPadding.h"
#include "core/calendar/format/WidthClasses.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/l10n/Translate.h"
#include "core/ui/animated/ScrollToTopFloat.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dialogs/SendMessageDialog.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextRefresh.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/lease/presentation/LeaseActionMessages.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/payments/domain/PaymentRecorder.h"
#include "features/payments/presentation/SheetPaymentPrompts.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyEvent.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/property/presentation/PropertyLogEvent.h"
#include "features/property/presentation/PropertyState.h"
#include "features/reminders/presentation/page/DueCards.h"
#include "features/reminders/presentation/page/HistoryViews.h"
#include "features/reminders/presentation/page/ReminderHeader.h"

namespace tenvora {

namespace {

constexpr int kListFadeMs = 300;
constexpr int kScrollTopInset = 20;

}  // namespace

ReminderPage::ReminderPage(ReminderPageDeps deps, Args args, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), args_(args) {
  setObjectName("reminderPage");
  // The clock has to be settled first: the dates, the prompts, the recorder and the loaders below
  // all take it from deps_.
  if (!deps_.clock) deps_.clock = systemClock();
  // Each bloc is optional. A missing one stays null, and the code that adds events or subscribes
  // checks for that.
  ledger_ = deps_.ledgerBloc ? deps_.ledgerBloc() : nullptr;
  lease_ = deps_.leaseBloc ? deps_.leaseBloc() : nullptr;
  properties_ = deps_.propertyBloc ? deps_.propertyBloc() : nullptr;

  viewType_ = args_.initialViewType.value_or(ReminderViewType::monthly);
  // A given month sets only the month. The year always starts as the current one, even when the
  // month lies in another year.
  selectedMonth_ = args_.initialSelectedMonth.value_or(startOfCurrentMonth(*deps_.clock));
  selectedYear_ = startOfYear(todayInCalendar(*deps_.clock));
  // Remembers which calendar the selected month and year are expressed in, so that
  // onTextsChanged() can tell a switch and convert from the right one.
  shownEthiopian_ = ethiopianCalendarEnabled();

  // Built before the recorder, which is handed *prompts_.
  prompts_ = std::make_unique<SheetPaymentPrompts>(SheetPaymentPrompts::Options{
      .context = this, .leaseBloc = lease_, .onCompleted = deps_.onContractCompleted,
      .formatAmount = deps_.formatAmount, .clock = deps_.clock});
  // Shared by the callbacks below. It turns null when the page is destroyed, so a late call from a
  // bloc, timer or service does nothing.
  QPointer<ReminderPage> self(this);
  recorder_ = std::make_unique<PaymentRecorder>(
      [self](LeaseEvent event) {
        if (self && self->lease_) self->lease_->add(std::move(event));
      },
      *prompts_, deps_.clock);
  // Month and year have a loader each, set up alike but for the prefix of their error messages.
  monthlyLoader_ = std::make_unique<HistoryLoader>(HistoryLoader::Options{
      .errorPrefix = "Monthly History Load Error: ", .clock = deps_.clock, .runner = deps_.historyRunner});
  yearlyLoader_ = std::make_unique<HistoryLoader>(HistoryLoader::Options{
      .errorPrefix = "Yearly History Load Error: ", .clock = deps_.clock, .runner = deps_.historyRunner});

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  searchButton_ = new RoundIconButton(UiIcon{"visibility"}, 22, [self] { if (self) self->toggleSearch(); }, this);
  searchButton_->setObjectName("searchAction");
  appBar_ = new MainAppBar({.title = "reminders", .titleIcon = icons::notifications(),
                            .actions = {searchButton_},
                            .showMenuButton = showsDrawerButton(),
                            .openDrawer = [self] {
                              if (self && self->deps_.openDrawer) self->deps_.openDrawer(self);
                            }},
                           this);
  column->addWidget(appBar_);
  header_ = new ReminderHeader({.searchController = &search_,
                                .onViewTypeChanged = [self](ReminderViewType t) { if (self) self->changeViewType(t); },
                                .onFilterToggled = [self](bool on) { if (self) self->setSearchFollowsView(on); },
                                .onPrevious = [self] { if (self) self->stepPeriod(-1); },
                                .onNext = [self] { if (self) self->stepPeriod(1); }},
                               this);
  column->addWidget(header_);

  // The order of the stack matters: loading is 0, retry is 1 and the list is 2. onLedgerState()
  // picks the first two by these numbers.
  stack_ = new QStackedWidget(this);
  loadingView_ = new QWidget(stack_);
  auto* loadingColumn = new QVBoxLayout(loadingView_);
  loadingColumn->addStretch(1);
  loadingColumn->addWidget(new LoadingAnimation(140, loadingView_), 0, Qt::AlignCenter);
  loadingColumn->addStretch(1);
  stack_->addWidget(loadingView_);

  auto* retryView = new QWidget(stack_);
  auto* retryColumn = new QVBoxLayout(retryView);
  retryColumn->addStretch(1);
  retry_ = new CraftedButton({.label = UiString("retry"),
                              .onPressed = [self] { if (self && self->ledger_) self->ledger_->add(FetchLedgerEvent{}); },
                              .backgroundColor = [] { return theme().primary; },
                              .labelColor = [] { return theme().onPrimary; }},
                             retryView);
  retry_->setObjectName("retryButton");
  retryColumn->addWidget(retry_, 0, Qt::AlignCenter);
  retryColumn->addStretch(1);
  stack_->addWidget(retryView);

  scroll_ = new QScrollArea(stack_);
  scroll_->setObjectName("reminderScroll");
  scroll_->setFrameShape(QFrame::NoFrame);
  // The content follows the viewport's width, and the list's own bars are off, so the summary and
  // the cards scroll together as one page.
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(kDueContentMargin, 8, kDueContentMargin, 8);
  contentColumn->setSpacing(10);
  // Left empty here; it keeps the summary's place above the cards.
  summarySlot_ = new QVBoxLayout;
  contentColumn->addLayout(summarySlot_);
  model_ = new DueEntryModel(this);
  delegate_ = new DueCardDelegate(
      model_, deps_.clock,
      [self](int row, DueCardAction action, int trail) { if (self) self->onCardAction(row, action, trail); }, this);
  list_ = new QListView(content);
  list_->setObjectName("dueList");
  list_->setModel(model_);
  list_->setItemDelegate(delegate_);
  // The delegate is no widget and cannot repaint itself, so it asks the list's viewport to.
  delegate_->setRepaint([this] { list_->viewport()->update(); });
  // The view measures one row and uses its size for all, which spares it measuring long lists.
  // Cards of differing heights would be laid out wrongly.
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  // Delivers mouse moves with no button pressed, which hover effects on the painted cards depend
  // on.
  list_->setMouseTracking(true);
  list_->viewport()->setAutoFillBackground(false);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  contentColumn->addWidget(list_, 0, Qt::AlignHCenter);
  listFade_ = new QVariantAnimation(this);
  listFade_->setDuration(kListFadeMs);
  listFade_->setStartValue(0.0);
  listFade_->setEndValue(1.0);
  listFade_->setEasingCurve(cubicCurve(0.42, 0.0, 1.0, 1.0));
  // The cards are painted and not widgets, so the fade goes through the delegate's opacity and
  // needs a repaint at each step.
  connect(listFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    delegate_->setOpacity(v.toReal());
    list_->viewport()->update();
  });
  empty_ = new TextView(content);
  empty_->setObjectName("reminderEmptyState");
  empty_->setAlignment(Qt::AlignCenter);
  empty_->setWordWrap(true);
  empty_->setFont(appFont(15, 600));
  empty_->setMinimumHeight(140);
  contentColumn->addWidget(empty_);
  contentColumn->addSpacing(120);
  contentColumn->addStretch(1);
  scroll_->setWidget(content);
  // The vertical bar comes and goes with the list's height and narrows the viewport without resizing the page.
  scroll_->viewport()->installEventFilter(this);
  stack_->addWidget(scroll_);
  // Places the button in the lower right corner, above the bottom bar. On a page of 400 by 700
  // with a bar padding of 60, a button of 48 goes to x = 400 - 20 - 48 = 332 and y = 700 - 80 - 48
  // = 572. The padding is asked for with the window's width, as the page may be narrower than the
  // window.
  scrollTop_ = new ScrollToTopFloat(scroll_->verticalScrollBar(), this, deps_.clock, [this](QSize size) {
    const int fromBottom = int(bottomBarPadding(window() ? window()->width() : width(), 0)) + kScrollTopInset;
    return QRect(QPoint(width() - kScrollTopInset - size.width(), height() - fromBottom - size.height()), size);
  });
  column->addWidget(stack_, 1);

  header_->update(viewType_, searchVisible_, searchFollowsView_, selectedMonth_, selectedYear_);
  connect(&search_, &TextController::textChanged, this, [this](const QString& t) { onSearchText(t); });

  if (ledger_) {
    ledgerSub_ = ledger_->listen([self](const LedgerState& s) { if (self) self->onLedgerState(s); });
    // Takes the present state by hand, so a ledger loaded before this page existed is shown
    // without waiting for the next change.
    onLedgerState(ledger_->state());
  }
  // The present lease state is not passed on as the ledger's is: a success left from an earlier
  // action would show its message and fetch again.
  if (lease_) leaseSub_ = lease_->listen([self](const LeaseState& s) { if (self) self->onLeaseState(s); });
  if (properties_) {
    auto take = [self](const PropertyState& s) {
      if (!self) return;
      if (const auto* loaded = std::get_if<PropertiesLoaded>(&s)) {
        // The units the page shows, read again: the cards and the summary stand.
        if (self->holdsUnits(loaded->properties)) {
          if (self->ledger_) self->ledger_->add(UpdateLedgerProperties{loaded->properties});
          return;
        }
        // A new map is filled and then swapped in, so whoever still shares the old one keeps it
        // unchanged. Units without an id are left out, and of two with the same id the first is
        // kept.
        auto byId = std::make_shared<PropertiesById>();
        ++self->summaryInputs_;
        for (const auto& p : loaded->properties)
          if (p.propertyId) byId->emplace(*p.propertyId, p);
        self->propertiesById_ = std::move(byId);
        // The ledger's occupancy needs the units; no other screen may have sent them yet.
        if (self->ledger_) self->ledger_->add(UpdateLedgerProperties{loaded->properties});
        self->rebuild();
      }
    };
    propertySub_ = properties_->listen(take);
    // Units already loaded are taken at once, through the same path as later ones.
    take(properties_->state());
  }
  dataSub_ = DataChangeNotifier::instance().stream([self](const DataType& type) {
    if (!self) return;
    if (type == DataType::lease || type == DataType::property || type == DataType::tenant) {
      // The cached history goes before the new fetch, since its rows may rest on the data that has
      // just changed.
      self->resetHistoryCache();
      if (self->ledger_) self->ledger_->add(FetchLedgerEvent{});
    }
  });
  onTextRefresh(this, [this] { onTextsChanged(); });
  // Registered under this page's address, which the destructor uses to withdraw it.
  NavigationService::instance().registerReminderPage([self](const NavigationParams& p) {
    if (self) self->applyNavigationParams(p);
  }, this);
  rebuild();
}

ReminderPage::~ReminderPage() { NavigationService::instance().unregisterReminderPage(this); }

// Handles a change of language and of calendar alike. If the calendar is the same, only the texts
// are renewed; if it switched, the selected period is converted and the data counted in it is
// built again first.
void ReminderPage::onTextsChanged() {
  if (const bool ethiopian = ethiopianCalendarEnabled(); ethiopian != shownEthiopian_) {
    // Both conversions need the calendar the values were in until now, so shownEthiopian_ is
    // changed only after them.
    selectedMonth_ = monthAfterCalendarSwitch(selectedMonth_, shownEthiopian_, *deps_.clock);
    selectedYear_ = startOfYear(yearAfterCalendarSwitch(selectedYear_, shownEthiopian_, *deps_.clock));
    shownEthiopian_ = ethiopian;
    if (loadedLedger_) {
      // Cycles and history rows are counted in the calendar.
      schedule_ = DueSchedule::build(loadedLedger_->occupancy, loadedLedger_->payments());
      // Rows already held are dropped and loaded anew in the new calendar; a period without rows
      // starts no load here.
      if (!noRows(monthlyRows_)) {
        monthlyRows_.reset();
        loadHistory(true, true);
      }
      if (!noRows(yearlyRows_)) {
        yearlyRows_.reset();
        loadHistory(false, true);
      }
    }
  }
  repaintTextsBelow(this);
  ++summaryInputs_;
  listStale_ = true;
  rebuild();
}

// True only if the list and the held map contain the same units with equal contents. With A and B
// held, a list of just A matches on A but fails on the count, 1 against 2. An id that occurs twice
// also fails on the count. An empty map never matches, so the first load is always taken.
bool ReminderPage::holdsUnits(const std::vector<PropertyModel>& properties) const {
  std::size_t withId = 0;
  for (const auto& p : properties) {
    if (!p.propertyId) continue;
    ++withId;
    const auto held = propertiesById_->find(*p.propertyId);
    if (held == propertiesById_->end() || !(held->second == p)) return false;
  }
  return withId == propertiesById_->size() && !propertiesById_->empty();
}

const std::set<std::string>& ReminderPage::processingContracts() const { return recorder_->processingContracts(); }

void ReminderPage::fetchAll() {
  if (ledger_) ledger_->add(FetchLedgerEvent{});
  // The units in a turn of their own: the window answers between the two reads.
  QPointer<ReminderPage> self(this);
  QTimer::singleShot(0, this, [self] { if (self && self->properties_) self->properties_->add(FetchProperties{}); });
}

// Leaves the fetch to the next turn, so the caller finishes before any state changes. The units
// follow one turn after the ledger.
void ReminderPage::refresh() {
  QPointer<ReminderPage> self(this);
  QTimer::singleShot(0, this, [self] { if (self) self->fetchAll(); });
}

// A loaded ledger is tested from the cheapest outcome to the dearest: ignored, kept without
// redrawing, patched, or built from scratch. Other states matter only while no ledger is held.
void ReminderPage::onLedgerState(const LedgerState& state) {
  if (const auto* loaded = std::get_if<LedgerLoaded>(&state)) {
    // One unit's ledger stands in only while nothing is held.
    if (loaded->propertyId && loadedLedger_) return;
    // The load already shown, handed out again after a reset: nothing in it changed.
    if (loadedLedger_ && !loadedLedger_->propertyId && loaded->revision == loadedLedger_->revision &&
        loaded->data == loadedLedger_->data)
      return;
    // The same rows and units read again (this page's first fetch, another page's): the cards, totals and the
    // summary's tiles shown stand; the newer load is kept for the patches that follow it.
    if (loadedLedger_ && !loadedLedger_->propertyId && !loaded->propertyId &&
        loaded->occupancy == loadedLedger_->occupancy &&
        (loaded->data == loadedLedger_->data || *loaded->data == *loadedLedger_->data)) {
      // Say revision 7 is held and the same data comes as revision 8. A later patch made from 8 is
      // recognised only if 8 is held by then; with 7 it would force a full build.
      loadedLedger_ = *loaded;
      pastPayments_->onLedgerLoaded();
      return;
    }
    // A patch of the held ledger redoes only the contracts it read again.
    const bool patched = loadedLedger_ && !loaded->propertyId && !loadedLedger_->propertyId &&
                         loaded->patchedFrom != 0 && loaded->patchedFrom == loadedLedger_->revision &&
                         schedule_.update(loaded->occupancy, loaded->payments(), loaded->touchedContracts);
    // Replaced only now, as the test for a patch compares with the ledger held before.
    loadedLedger_ = *loaded;
    ++summaryInputs_;
    pastPayments_->onLedgerLoaded();
    // Also reached when every revision matched but the schedule's update() returned false.
    if (!patched) schedule_ = DueSchedule::build(loaded->occupancy, loaded->payments());
    rebuild();
    return;
  }
  // Once there are cards to show, a reload or a failed one leaves them on screen instead of
  // switching to the loading or retry view.
  if (loadedLedger_) return;
  if (std::holds_alternative<LedgerError>(state)) {
    stack_->setCurrentIndex(1);
    return;
  }
  stack_->setCurrentIndex(0);
  // An untouched ledger is fetched only for an active tab; others wait for their first
  // showEvent(). The timer matters because the constructor can call this before the page is
  // complete.
  if (std::holds_alternative<LedgerInitial>(state) && args_.isActiveTab) {
    QPointer<ReminderPage> self(this);
    QTimer::singleShot(0, this, [self] { if (self && self->ledger_) self->ledger_->add(FetchLedgerEvent{}); });
  }
}

void ReminderPage::onLeaseState(const LeaseState& state) {
  pastPayments_->onLeaseState(state);
  const bool busy = std::holds_alternative<LeaseLoading>(state);
  if (const auto* success = std::get_if<LeaseSuccess>(&state)) {
    // Success and error both end the processing of contracts, so their cards do not stay marked as
    // busy.
    recorder_->clearProcessing();
    if (ledger_) {
      // The reset has to come before the fetch. The cards stay meanwhile, because onLedgerState()
      // ignores states that are not loaded while a ledger is held.
      ledger_->add(ResetLedgerEvent{});
      ledger_->add(FetchLedgerEvent{});
    }
    if (lease_) lease_->add(GetLeasesEvent{std::nullopt, false});
    showLeaseActionMessage(this, success->action);
  } else if (const auto* error = std::get_if<LeaseError>(&state)) {
    recorder_->clearProcessing();
    showToast(this, translate("error", {QString::fromStdString(error->message)}), {.isError = true});
  }
  // Skips only a repeated loading state. Idle to loading rebuilds, loading to loading does not,
  // and every state other than loading rebuilds even if the page was already idle.
  if (busy != leaseBusy_ || !busy) {
    leaseBusy_ = busy;
    rebuild();
  }
}

// Parameters that are absent or equal to the present values change nothing, so opening the page
// again with the same ones causes no rebuild.
void ReminderPage::applyNavigationParams(const NavigationParams& params) {
  bool changed = false;
  if (params.initialViewType && *params.initialViewType != viewType_) {
    changeViewType(*params.initialViewType);
    changed = true;
  }
  if (params.initialSelectedMonth && !(*params.initialSelectedMonth == selectedMonth_)) {
    selectedMonth_ = *params.initialSelectedMonth;
    // The month handed in counts as one of the calendar now in force. Without this, the next
    // onTextsChanged() could convert it a second time.
    shownEthiopian_ = ethiopianCalendarEnabled();
    changed = true;
  }
  if (params.initialSelectedYear && !(*params.initialSelectedYear == selectedYear_)) {
    selectedYear_ = *params.initialSelectedYear;
    shownEthiopian_ = ethiopianCalendarEnabled();
    changed = true;
  }
  if (changed) rebuild();
}

void ReminderPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Later shows, such as coming back to the tab, do not fetch again.
  if (shownOnce_) return;
  shownOnce_ = true;
  // The shell builds every tab at once; the first load waits until this one is first on screen.
  QPointer<ReminderPage> self(this);
  QTimer::singleShot(0, this, [self] { if (self) self->fetchAll(); });
}

void ReminderPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The drawer button depends on the width, so it is decided anew at each resize, before the list
  // and the floating button are placed.
  appBar_->setShowMenuButton(showsDrawerButton());
  layoutDueList();
  scrollTop_->place();
}

// Watches the scroll viewport for changes of width only. Changes of height are left out, as the
// list's width does not depend on them. The event is passed on in either case.
bool ReminderPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == scroll_->viewport() && event->type() == QEvent::Resize) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    if (resize->size().width() != resize->oldSize().width()) layoutDueList();
  }
  return QWidget::eventFilter(watched, event);
}

// Needs a drawer to open and a narrow page; a width equal to the limit already counts as wide. The
// constructor asks before the page has been laid out, so its answer is provisional until
// resizeEvent() asks again.
bool ReminderPage::showsDrawerButton() const {
  return deps_.openDrawer && width() > 0 && width() < kMediumScreenMinWidth;
}

}  // namespace tenvora

#include "features/reminders/presentation/page/ReminderPage.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QListView>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/calendar/CalendarMode.h"
#include "core/calendar/DateArithmetic.h"
#include "core/calendar/format/WidthClasses.h"
#include "core/foundation/AppLog.h"
#include "core/foundation/DataChangeNotifier.h"
#include "core/l10n/Translate.h"
#include "core/calendar/format/BottomPadding.h"
#include "core/ui/animated/ScrollToTopFloat.h"
#include "core/ui/appbar/MainAppBar.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/dialogs/SendMessageDialog.h"
#include "core/ui/links/UrlLauncher.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/navigation/NavigationService.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/lease/presentation/LeaseActionMessages.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/payments/presentation/PastPaymentsOffer.h"
#include "features/payments/presentation/SheetPaymentPrompts.h"
#include "features/property/domain/HierarchyWalks.h"
#include "features/property/presentation/PropertyBloc.h"
#include "features/property/presentation/PropertyLogBloc.h"
#include "features/reminders/domain/DashboardCalculator.h"
#include "features/payments/domain/PaymentRecorder.h"
#include "features/reminders/presentation/page/DueCards.h"
#include "features/reminders/presentation/page/HistoryViews.h"
#include "features/reminders/presentation/page/ReminderHeader.h"
#include "core/calendar/PeriodSwitch.h"
#include "core/ui/text/TextRefresh.h"

namespace tenvora {

namespace {

const char* emptyKey(ReminderViewType type) {
  switch (type) {
    case ReminderViewType::dueSoon: return "noPaymentsDueSoon";
    case ReminderViewType::dueToday: return "noPaymentsDueToday";
    case ReminderViewType::overdue: return "noOverduePayments";
    case ReminderViewType::allDue: return "noUpcomingPaymentsDue";
    case ReminderViewType::yearly: return "noActivityForYear";
    case ReminderViewType::monthly: break;
  }
  return "noActivityForMonth";
}

bool isPeriod(ReminderViewType t) { return t == ReminderViewType::monthly || t == ReminderViewType::yearly; }

constexpr int kListFadeMs = 300;
constexpr int kScrollTopInset = 20;

}  // namespace

ReminderPage::ReminderPage(ReminderPageDeps deps, Args args, QWidget* parent)
    : QWidget(parent), deps_(std::move(deps)), args_(args) {
  setObjectName("reminderPage");
  if (!deps_.clock) deps_.clock = systemClock();
  ledger_ = deps_.ledgerBloc ? deps_.ledgerBloc() : nullptr;
  lease_ = deps_.leaseBloc ? deps_.leaseBloc() : nullptr;
  properties_ = deps_.propertyBloc ? deps_.propertyBloc() : nullptr;
  logs_ = deps_.propertyLogBloc ? deps_.propertyLogBloc() : nullptr;

  viewType_ = args_.initialViewType.value_or(ReminderViewType::monthly);
  selectedMonth_ = args_.initialSelectedMonth.value_or(startOfCurrentMonth(*deps_.clock));
  selectedYear_ = startOfYear(todayInCalendar(*deps_.clock));
  shownEthiopian_ = ethiopianCalendarEnabled();

  prompts_ = std::make_unique<SheetPaymentPrompts>(SheetPaymentPrompts::Options{
      .context = this, .leaseBloc = lease_, .onCompleted = deps_.onContractCompleted,
      .formatAmount = deps_.formatAmount, .clock = deps_.clock});
  QPointer<ReminderPage> self(this);
  recorder_ = std::make_unique<PaymentRecorder>(
      [self](LeaseEvent event) {
        if (self && self->lease_) self->lease_->add(std::move(event));
      },
      *prompts_, deps_.clock);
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
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* content = new QWidget;
  auto* contentColumn = new QVBoxLayout(content);
  contentColumn->setContentsMargins(12, 8, 12, 8);
  contentColumn->setSpacing(10);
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
  delegate_->setRepaint([this] { list_->viewport()->update(); });
  list_->setUniformItemSizes(true);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setSelectionMode(QAbstractItemView::NoSelection);
  list_->setMouseTracking(true);
  list_->viewport()->setAutoFillBackground(false);
  list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
  contentColumn->addWidget(list_);
  listOpacity_ = new QGraphicsOpacityEffect(list_);
  listOpacity_->setEnabled(false);
  list_->setGraphicsEffect(listOpacity_);
  listFade_ = new QVariantAnimation(this);
  listFade_->setDuration(kListFadeMs);
  listFade_->setStartValue(0.0);
  listFade_->setEndValue(1.0);
  listFade_->setEasingCurve(cubicCurve(0.42, 0.0, 1.0, 1.0));
  connect(listFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    // Fully shown needs no effect: it would only cost a picture of the list per paint.
    listOpacity_->setEnabled(v.toReal() < 1.0);
    listOpacity_->setOpacity(v.toReal());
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
  stack_->addWidget(scroll_);
  scrollTop_ = new ScrollToTopFloat(scroll_->verticalScrollBar(), this, deps_.clock, [this](QSize size) {
    const int fromBottom = int(bottomBarPadding(window() ? window()->width() : width(), 0)) + kScrollTopInset;
    return QRect(QPoint(width() - kScrollTopInset - size.width(), height() - fromBottom - size.height()), size);
  });
  column->addWidget(stack_, 1);

  header_->update(viewType_, searchVisible_, searchFollowsView_, selectedMonth_, selectedYear_);
  connect(&search_, &TextController::textChanged, this, [this](const QString& t) { onSearchText(t); });

  if (ledger_) {
    ledgerSub_ = ledger_->listen([self](const LedgerState& s) { if (self) self->onLedgerState(s); });
    onLedgerState(ledger_->state());
  }
  if (lease_) leaseSub_ = lease_->listen([self](const LeaseState& s) { if (self) self->onLeaseState(s); });
  if (properties_) {
    auto take = [self](const PropertyState& s) {
      if (!self) return;
      if (const auto* loaded = std::get_if<PropertiesLoaded>(&s)) {
        self->propertiesById_.clear();
        for (const auto& p : loaded->properties)
          if (p.propertyId) self->propertiesById_.emplace(*p.propertyId, p);
        // The ledger's occupancy needs the units; no other screen may have sent them yet.
        if (self->ledger_) self->ledger_->add(UpdateLedgerProperties{loaded->properties});
        self->rebuild();
      }
    };
    propertySub_ = properties_->listen(take);
    take(properties_->state());
  }
  dataSub_ = DataChangeNotifier::instance().stream([self](const DataType& type) {
    if (!self) return;
    if (type == DataType::lease || type == DataType::property || type == DataType::tenant) {
      self->resetHistoryCache();
      if (self->ledger_) self->ledger_->add(FetchLedgerEvent{});
    } else if (type == DataType::log && self->logs_) {
      self->logs_->add(LoadPropertyLogs{std::nullopt, LogType::expense});
    }
  });
  onTextRefresh(this, [this] { onTextsChanged(); });
  NavigationService::instance().registerReminderPage([self](const NavigationParams& p) {
    if (self) self->applyNavigationParams(p);
  }, this);
  rebuild();
}

ReminderPage::~ReminderPage() { NavigationService::instance().unregisterReminderPage(this); }

void ReminderPage::onTextsChanged() {
  if (const bool ethiopian = ethiopianCalendarEnabled(); ethiopian != shownEthiopian_) {
    selectedMonth_ = monthAfterCalendarSwitch(selectedMonth_, shownEthiopian_, *deps_.clock);
    selectedYear_ = startOfYear(yearAfterCalendarSwitch(selectedYear_, shownEthiopian_, *deps_.clock));
    shownEthiopian_ = ethiopian;
    if (loadedLedger_) {
      // Cycles and history rows are counted in the calendar.
      schedule_ = DueSchedule::build(loadedLedger_->occupancy, loadedLedger_->payments());
      if (!monthlyRows_.empty()) {
        monthlyRows_.clear();
        loadHistory(true, true);
      }
      if (!yearlyRows_.empty()) {
        yearlyRows_.clear();
        loadHistory(false, true);
      }
    }
  }
  repaintTextsBelow(this);
  rebuild();
}

const std::set<std::string>& ReminderPage::processingContracts() const { return recorder_->processingContracts(); }

void ReminderPage::fetchAll() {
  if (ledger_) ledger_->add(FetchLedgerEvent{});
  if (properties_) properties_->add(FetchProperties{});
  if (logs_) logs_->add(LoadPropertyLogs{std::nullopt, LogType::expense});
}

void ReminderPage::refresh() {
  QPointer<ReminderPage> self(this);
  QTimer::singleShot(0, this, [self] { if (self) self->fetchAll(); });
}

void ReminderPage::onLedgerState(const LedgerState& state) {
  if (const auto* loaded = std::get_if<LedgerLoaded>(&state)) {
    // One unit's ledger stands in only while nothing is held.
    if (loaded->propertyId && loadedLedger_) return;
    // A patch of the held ledger redoes only the contracts it read again.
    const bool patched = loadedLedger_ && !loaded->propertyId && !loadedLedger_->propertyId &&
                         loaded->patchedFrom != 0 && loaded->patchedFrom == loadedLedger_->revision &&
                         schedule_.update(loaded->occupancy, loaded->payments(), loaded->touchedContracts);
    loadedLedger_ = *loaded;
    pastPayments_->onLedgerLoaded();
    if (!patched) schedule_ = DueSchedule::build(loaded->occupancy, loaded->payments());
    rebuild();
    return;
  }
  if (loadedLedger_) return;
  if (std::holds_alternative<LedgerError>(state)) {
    stack_->setCurrentIndex(1);
    return;
  }
  stack_->setCurrentIndex(0);
  if (std::holds_alternative<LedgerInitial>(state) && args_.isActiveTab) {
    QPointer<ReminderPage> self(this);
    QTimer::singleShot(0, this, [self] { if (self && self->ledger_) self->ledger_->add(FetchLedgerEvent{}); });
  }
}

void ReminderPage::onLeaseState(const LeaseState& state) {
  pastPayments_->onLeaseState(state);
  const bool busy = std::holds_alternative<LeaseLoading>(state);
  if (const auto* success = std::get_if<LeaseSuccess>(&state)) {
    recorder_->clearProcessing();
    if (ledger_) {
      ledger_->add(ResetLedgerEvent{});
      ledger_->add(FetchLedgerEvent{});
    }
    if (lease_) lease_->add(GetLeasesEvent{std::nullopt, false});
    showLeaseActionMessage(this, success->action);
  } else if (const auto* error = std::get_if<LeaseError>(&state)) {
    recorder_->clearProcessing();
    showToast(this, translate("error", {QString::fromStdString(error->message)}), {.isError = true});
  }
  if (busy != leaseBusy_ || !busy) {
    leaseBusy_ = busy;
    rebuild();
  }
}

void ReminderPage::applyNavigationParams(const NavigationParams& params) {
  bool changed = false;
  if (params.initialViewType && *params.initialViewType != viewType_) {
    changeViewType(*params.initialViewType);
    changed = true;
  }
  if (params.initialSelectedMonth && !(*params.initialSelectedMonth == selectedMonth_)) {
    selectedMonth_ = *params.initialSelectedMonth;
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

void ReminderPage::changeViewType(ReminderViewType type) {
  viewType_ = type;
  fadePending_ = true;
  searchFollowsView_ = true;
  if (search_.text().isEmpty() || !loadedLedger_) {
    resetHistoryCache();
  } else {
    monthlyExpanded_.raise();
    yearlyExpanded_.raise();
    if (type == ReminderViewType::monthly) {
      monthlyRows_.clear();
      monthlyLoading_ = false;
      loadHistory(true, true);
    } else if (type == ReminderViewType::yearly) {
      yearlyRows_.clear();
      yearlyLoading_ = false;
      loadHistory(false, true);
    }
  }
  rebuild();
}

void ReminderPage::setSearchFollowsView(bool on) {
  resetHistoryCache();
  searchFollowsView_ = on;
  rebuild();
}

void ReminderPage::resetHistoryCache() {
  monthlyLoader_->cancel();
  yearlyLoader_->cancel();
  monthlyRows_.clear();
  yearlyRows_.clear();
  monthlyLoading_ = yearlyLoading_ = false;
  if (monthlyExpanded_.value()) monthlyExpanded_.lower();
  if (yearlyExpanded_.value()) yearlyExpanded_.lower();
}

void ReminderPage::onSearchText(const QString& text) {
  if (!text.isEmpty()) {
    if (!monthlyExpanded_.value()) monthlyExpanded_.raise();
    if (!yearlyExpanded_.value()) yearlyExpanded_.raise();
    if (loadedLedger_ && viewType_ == ReminderViewType::monthly) {
      monthlyRows_.clear();
      monthlyLoading_ = false;
      loadHistory(true, true);
    } else if (loadedLedger_ && viewType_ == ReminderViewType::yearly) {
      yearlyRows_.clear();
      yearlyLoading_ = false;
      loadHistory(false, true);
    }
  } else {
    if (monthlyExpanded_.value()) monthlyExpanded_.lower();
    if (yearlyExpanded_.value()) yearlyExpanded_.lower();
    if (searchVisible_) resetHistoryCache();
  }
  rebuild();
}

void ReminderPage::toggleSearch() {
  searchVisible_ = !searchVisible_;
  if (!searchVisible_) {
    search_.clear();
    resetHistoryCache();
  }
  rebuild();
}

void ReminderPage::stepPeriod(int delta) {
  const bool monthShown = viewType_ == ReminderViewType::monthly && !monthlyRows_.empty();
  const bool yearShown = viewType_ == ReminderViewType::yearly && !yearlyRows_.empty();
  if (viewType_ == ReminderViewType::monthly) selectedMonth_ = changeMonth(selectedMonth_, delta);
  else selectedYear_ = changeYear(selectedYear_, delta);
  fadePending_ = true;
  shownEthiopian_ = ethiopianCalendarEnabled();
  monthlyLoader_->cancel();
  yearlyLoader_->cancel();
  monthlyRows_.clear();
  yearlyRows_.clear();
  monthlyLoading_ = yearlyLoading_ = false;
  if (!monthShown && monthlyExpanded_.value()) monthlyExpanded_.lower();
  if (!yearShown && yearlyExpanded_.value()) yearlyExpanded_.lower();
  if (loadedLedger_) {
    if (monthShown) loadHistory(true, true);
    else if (yearShown) loadHistory(false, true);
  }
  rebuild();
}

void ReminderPage::loadHistory(bool monthly, bool opened) {
  auto& rows = monthly ? monthlyRows_ : yearlyRows_;
  bool& loading = monthly ? monthlyLoading_ : yearlyLoading_;
  HistoryLoader& loader = monthly ? *monthlyLoader_ : *yearlyLoader_;
  if (!opened) {
    if (!rows.empty() || loading) {
      loader.cancel();
      rows.clear();
      loading = false;
      rebuildSummary();
    }
    return;
  }
  if (!rows.empty() || loading || !loadedLedger_) return;
  loading = true;
  QPointer<ReminderPage> self(this);
  loader.start(historyRequestOf(*loadedLedger_->data, monthly, selectedMonth_, selectedYear_, search_.text(),
                                propertiesById_),
               [self, monthly](std::vector<HistoryRow> result) {
                 if (self) (monthly ? self->monthlyRows_ : self->yearlyRows_) = std::move(result);
               },
               [self, monthly] {
                 if (!self) return;
                 (monthly ? self->monthlyLoading_ : self->yearlyLoading_) = false;
                 self->rebuildSummary();
               });
  rebuildSummary();
}

std::vector<PropertyModel> ReminderPage::ancestorsOf(const std::optional<std::string>& propertyId) const {
  return ancestorChain(propertyId, propertiesById_);
}

void ReminderPage::rebuild() {
  header_->update(viewType_, searchVisible_, searchFollowsView_, selectedMonth_, selectedYear_);
  if (!loadedLedger_) return;
  stack_->setCurrentIndex(2);
  const ReminderQuery query{search_.text(), searchFollowsView_, selectedMonth_, selectedYear_, viewType_};
  shown_ = filterDueEntries(schedule_, propertiesById_, query, now());
  monthlyTotals_ = yearlyTotals_ = {};
  if (viewType_ == ReminderViewType::monthly)
    monthlyTotals_ = collectionTotals(true, propertiesById_, search_.text(), selectedMonth_, selectedYear_, *loadedLedger_->data);
  else if (viewType_ == ReminderViewType::yearly)
    yearlyTotals_ = collectionTotals(false, propertiesById_, search_.text(), selectedMonth_, selectedYear_, *loadedLedger_->data);
  rebuildSummary();

  std::vector<DueCardItem> items;
  items.reserve(shown_.size());
  for (const DueEntry& e : shown_)
    items.push_back({e, ancestorsOf(e.contract.propertyId), recorder_->isProcessing(e.contract.contractId.value_or("")),
                     std::nullopt});
  model_->setItems(std::move(items));
  if (fadePending_) {
    fadePending_ = false;
    fadeListIn();
  }
  const int generation = ++amountGeneration_;
  QPointer<ReminderPage> self(this);
  for (int row = 0; row < int(shown_.size()); ++row) {
    auto format = [](QPointer<ReminderPage> self, AmountFormatter format, double amount, int row,
                     int generation) -> QCoro::Task<> {
      const QString text = co_await displayAmountText(format, amount, true);
      if (self && generation == self->amountGeneration_) self->model_->setAmountText(row, text);
    };
    format(self, deps_.formatAmount, shownAmount(shown_[row]), row, generation);
  }
  showEmptyState();
  layoutDueList();
}

void ReminderPage::fadeListIn() {
  listFade_->stop();
  listFade_->start();
}

void ReminderPage::showEmptyState() {
  const bool empty = shown_.empty();
  list_->setVisible(!empty);
  empty_->setVisible(empty && !leaseBusy_);
  if (searchVisible_) {
    empty_->setTextKey("noSearchResults");
    empty_->setColor([] { return QColor(0x607D8B); });
  } else {
    empty_->setTextKey(emptyKey(viewType_));
    const ReminderViewType type = viewType_;
    empty_->setColor([type] { return viewTypeColor(type); });
  }
}

void ReminderPage::rebuildSummary() {
  if (summary_) {
    summary_->hide();
    summary_->deleteLater();
    summary_ = nullptr;
  }
  if (!loadedLedger_ || !isPeriod(viewType_)) return;
  const bool monthly = viewType_ == ReminderViewType::monthly;
  const CollectionTotals& totals = monthly ? monthlyTotals_ : yearlyTotals_;
  if (totals.count <= 0) return;
  QPointer<ReminderPage> self(this);
  CollectionSummaryCard::Options options{
      .titleKey = monthly ? "monthlyCollectionSummary" : "yearlyCollectionSummary",
      .count = totals.count,
      .total = totals.totalAmount,
      .rows = monthly ? monthlyRows_ : yearlyRows_,
      .groupBuilder = [self](const std::vector<HistoryRow>& rows) { return self ? self->buildHistoryGroupTile(rows) : nullptr; },
      .expansion = monthly ? &monthlyExpanded_ : &yearlyExpanded_,
      .loading = monthly ? monthlyLoading_ : yearlyLoading_,
      .onExpansion =
          [self, monthly](bool opened) {
            if (!self) return;
            FlagNotifier& flag = monthly ? self->monthlyExpanded_ : self->yearlyExpanded_;
            if (flag.value() != opened) flag.set(opened);
            // The card is rebuilt by the load; do it after the tile's own handler returned.
            QTimer::singleShot(0, self, [self, monthly, opened] { if (self) self->loadHistory(monthly, opened); });
          },
      .formatAmount = deps_.formatAmount};
  if (deps_.exportPeriod) {
    options.onExport = [self, monthly] {
      if (!self || !self->loadedLedger_) return;
      std::vector<PropertyModel> props;
      for (const auto& [id, p] : self->propertiesById_) props.push_back(p);
      self->deps_.exportPeriod(self, {props, *self->loadedLedger_->data, self->expenseLogs(),
                                      monthly ? self->selectedMonth_ : self->selectedYear_,
                                      monthly ? ReminderViewType::monthly : ReminderViewType::yearly});
    };
  }
  if (!monthly && deps_.openTaxSheet) {
    options.onTax = [self] {
      if (self && self->loadedLedger_)
        self->deps_.openTaxSheet(self, *self->loadedLedger_->data, self->expenseLogs(), self->selectedYear_);
    };
  }
  summary_ = new CollectionSummaryCard(std::move(options));
  summarySlot_->addWidget(summary_);
}

std::vector<PropertyLogEntity> ReminderPage::expenseLogs() const {
  if (!logs_) return {};
  if (const auto* loaded = std::get_if<PropertyLogLoaded>(&logs_->state())) return loaded->logs;
  return {};
}

QWidget* ReminderPage::buildHistoryGroupTile(const std::vector<HistoryRow>& rows) {
  if (rows.empty() || !loadedLedger_) return nullptr;
  const ContractModel& contract = rows.front().contract;
  std::int64_t paid = 0;
  std::set<std::string> agreementIds;
  for (const auto& a : loadedLedger_->agreements())
    if (a.agreementId && a.contractId == contract.contractId) agreementIds.insert(*a.agreementId);
  for (const auto& p : loadedLedger_->payments())
    if (p.actualPayedDate && p.agreementId && agreementIds.count(*p.agreementId)) paid += p.paidForCycle.value_or(0);
  const int duration = contractDurationMonths(contract);
  const bool ended = contract.contractEndedOn.has_value();
  QColor accent = theme().primary;
  if (!ended && duration > 0 && paid >= duration) accent = QColor(0xFB8C00);
  else if (ended && duration >= 1 && paid >= duration) accent = QColor(0x43A047);
  else if (ended) accent = QColor(0xE53935);
  double total = 0;
  for (const auto& r : rows) total += r.amount;
  std::vector<PropertyModel> chain = ancestorsOf(contract.propertyId);
  std::vector<PropertyModel> path(chain.rbegin(), chain.rend());
  QPointer<ReminderPage> self(this);
  return new TenantContractTile({.tenant = rows.front().tenant,
                                 .rows = rows,
                                 .total = total,
                                 .accent = accent,
                                 .path = path,
                                 .chain = chain,
                                 .onOpen = [self, contract] { if (self) self->openUnitTabView(contract, 3); },
                                 .onPath =
                                     [self](const PropertyModel& node, const std::vector<PropertyModel>& chain) {
                                       if (self) self->navigateToUnit(node, chain);
                                     },
                                 .formatAmount = deps_.formatAmount});
}

void ReminderPage::layoutDueList() {
  const int width = std::max(1, scroll_->viewport()->width() - 24);
  const int count = model_->rowCount();
  if (width > kDueGridFrom) {
    const int columns = std::max(1, (width + 8) / (kDueTileMaxWidth + 8) + ((width + 8) % (kDueTileMaxWidth + 8) ? 1 : 0));
    // Each grid cell carries its 8 px gap and the list wraps a cell that reaches its last pixel column, so
    // `columns` cells must end before it; else a card lands on a row the fixed height leaves out.
    const int tileWidth = std::min(kDueTileMaxWidth, (width - 1) / columns - 8);
    const int perRow = std::max(1, (width - 1) / (tileWidth + 8));
    list_->setViewMode(QListView::IconMode);
    list_->setFlow(QListView::LeftToRight);
    list_->setWrapping(true);
    list_->setResizeMode(QListView::Adjust);
    list_->setMovement(QListView::Static);
    list_->setSpacing(0);
    list_->setGridSize(QSize(tileWidth + 8, kDueTileHeight + 8));
    delegate_->setTileSize(QSize(tileWidth + 8, kDueTileHeight + 8));
    list_->setFixedHeight(((count + perRow - 1) / perRow) * (kDueTileHeight + 8) + 4);
  } else {
    list_->setViewMode(QListView::ListMode);
    list_->setFlow(QListView::TopToBottom);
    list_->setWrapping(false);
    list_->setGridSize({});
    delegate_->setTileSize({});
    list_->setFixedHeight(count * kDueItemExtent + 4);
  }
  list_->doItemsLayout();
}

void ReminderPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  // The shell builds every tab at once; the first load waits until this one is first on screen.
  QPointer<ReminderPage> self(this);
  QTimer::singleShot(0, this, [self] { if (self) self->fetchAll(); });
}

void ReminderPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  appBar_->setShowMenuButton(showsDrawerButton());
  layoutDueList();
  scrollTop_->place();
}

bool ReminderPage::showsDrawerButton() const {
  return deps_.openDrawer && width() > 0 && width() < kMediumScreenMinWidth;
}

void ReminderPage::onCardAction(int row, DueCardAction action, int trailIndex) {
  if (row < 0 || row >= int(shown_.size())) return;
  const DueEntry entry = shown_[row];
  switch (action) {
    case DueCardAction::open:
      return openUnitTabView(entry.contract, 3);
    case DueCardAction::avatar:
      return openUnitTabView(entry.contract, 1);
    case DueCardAction::record:
      return recordPayment(entry);
    case DueCardAction::message:
      return textTenant(entry);
    case DueCardAction::call:
      return callTenant(QString::fromStdString(entry.tenant.tenantPhone.value_or("")));
    case DueCardAction::trail: {
      const auto trail = ancestorsOf(entry.contract.propertyId);
      if (trailIndex >= 0 && trailIndex < int(trail.size())) navigateToUnit(trail[trailIndex], trail);
      return;
    }
  }
}

void ReminderPage::recordPayment(DueEntry entry) {
  if (!deps_.offerPastPayments || !loadedLedger_) {
    recorder_->recordDueEntry(entry);
    return;
  }
  QPointer<ReminderPage> self(this);
  const std::string contractId = entry.contract.contractId.value_or("");
  auto run = [self, offer = deps_.offerPastPayments, entry, ledger = loadedLedger_->data](
                 std::function<void(std::vector<PaymentModel>)> onBulk, std::function<void()> onSingle) {
    return offer(self, entry, *ledger, std::move(onBulk), std::move(onSingle));
  };
  auto send = [self, contractId](std::vector<PaymentModel> payments) {
    if (self && self->lease_) self->lease_->add(BulkRecordPaymentsEvent{std::move(payments), contractId});
  };
  auto single = [self, entry] {
    if (self) self->recorder_->recordDueEntry(entry);
  };
  runGuardedPastPayments(this, pastPayments_, contractId, std::move(run), std::move(send), std::move(single));
}

void ReminderPage::callTenant(const QString& phone) {
  auto flow = [](QPointer<ReminderPage> self, QString phone) -> QCoro::Task<> {
    QPointer<AppDialog> dialog;
    dialog = new AppDialog({.title = UiString("confirmCall"),
                            .message = "Call " + phone + "?",
                            .confirmLabel = "call",
                            .cancelLabel = "cancel",
                            .accentColor = QColor(0x43A047),
                            .onConfirm = [&dialog] { if (dialog) closeTopRoute(dialog, QVariant(true)); },
                            .icon = icons::notifications()});
    dialog->setObjectName("confirmCallDialog");
    const auto answer = co_await showAppDialog(self, dialog);
    if (!self || !answer || !answer->toBool()) co_return;
    QUrl url;
    url.setScheme("tel");
    url.setPath(phone);
    if (!co_await urlLauncher().launch(url, LaunchMode::platformDefault) && self)
      showToast(self, translate("cannotOpenUrl"), {.isError = true});
  };
  flow(QPointer<ReminderPage>(this), phone);
}

void ReminderPage::textTenant(const DueEntry& entry) {
  const QString message = buildReminderMessage(entry.dueDate, entry.tenant, shownAmount(entry), now(),
                                               deps_.baseCurrencySymbol ? deps_.baseCurrencySymbol() : std::nullopt);
  const QString phone = QString::fromStdString(entry.tenant.tenantPhone.value_or(""));
  auto flow = [](QPointer<ReminderPage> self, QString phone, QString message) -> QCoro::Task<> {
    auto controller = std::make_unique<TextController>(message);
    auto sent = std::make_shared<std::optional<QString>>();
    QPointer<SendMessageDialog> dialog;
    dialog = new SendMessageDialog({.title = "sendMessage",
                                    .controller = controller.get(),
                                    .onSend = [sent](const QString& text) { *sent = text; }});
    dialog->setObjectName("sendMessageDialog");
    co_await showAppDialog(self, dialog);
    if (!self || !*sent) co_return;
    QUrl url;
    url.setScheme("sms");
    url.setPath(phone);
    url.setQuery("body=" + QString::fromUtf8(QUrl::toPercentEncoding((*sent)->trimmed())), QUrl::StrictMode);
    if (!co_await urlLauncher().launch(url, LaunchMode::platformDefault) && self)
      showToast(self, translate("cannotOpenUrl"), {.isError = true});
  };
  flow(QPointer<ReminderPage>(this), phone, message);
}

void ReminderPage::navigateToUnit(const PropertyModel& node, const std::vector<PropertyModel>& chain) {
  if (deps_.resetCatalogueFilters) deps_.resetCatalogueFilters();
  std::vector<Breadcrumb> trail{{translate("navHome"), "/home", {}}};
  auto at = std::find_if(chain.begin(), chain.end(), [&](const PropertyModel& p) { return p.propertyId == node.propertyId; });
  if (at == chain.end()) return;
  for (auto it = chain.begin(); it != std::next(at); ++it) {
    const std::string type = it->propertyType.value_or("");
    QString route;
    if (type == "site") route = "/buildings";
    else if (type == "building") route = "/floors";
    else if (type == "floor") route = "/rooms";
    if (route.isEmpty()) continue;
    const QString name = QString::fromStdString(it->propertyName);
    trail.push_back({name, route,
                     {{"parentId", QString::fromStdString(it->propertyId.value_or(""))},
                      {"title", name},
                      {"propertyType", QString::fromStdString(type)}}});
  }
  if (deps_.setBreadcrumbTrail) deps_.setBreadcrumbTrail(trail);
  NavigationService::instance().goToTab(NavigationService::kCatalogueTab);
}

void ReminderPage::openUnitTabView(const ContractModel& contract, int initialTab) {
  if (!contract.propertyId || !deps_.openUnitTabView) return;
  const std::size_t before = loadedLedger_ ? loadedLedger_->contracts().size() : 0;
  const bool heldBefore = ledger_ && std::holds_alternative<LedgerLoaded>(ledger_->state());
  QPointer<ReminderPage> self(this);
  deps_.openUnitTabView(this, contract, initialTab, [self, before, heldBefore] {
    if (!self || !self->ledger_) return;
    const auto* now = std::get_if<LedgerLoaded>(&self->ledger_->state());
    const bool fresh = now && !now->propertyId && (!heldBefore || now->contracts().size() == before);
    if (!fresh) self->ledger_->add(FetchLedgerEvent{});
  });
}

}  // namespace tenvora

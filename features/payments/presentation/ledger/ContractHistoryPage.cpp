#include "features/payments/presentation/ledger/ContractHistoryPage.h"

#include <QCoroCore>
#include <QCoroSignal>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <set>

#include "core/foundation/AppLog.h"
#include "core/foundation/EnumNames.h"
#include "core/l10n/Translate.h"
#include "core/ui/animated/ScrollToTopButton.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/search/AppSearchField.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/tour/GuidedTour.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "core/ui/tour/TourTarget.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "core/ui/widgets/ReloadWait.h"
#include "features/lease/presentation/LeaseActionMessages.h"
#include "features/lease/presentation/icons/LeaseIcons.h"
#include "features/payments/presentation/ledger/LedgerContractStats.h"
#include "features/payments/presentation/ledger/LedgerTaskQueue.h"
#include "features/payments/presentation/ContractCompletion.h"
#include "features/payments/presentation/ContractPaymentsPanel.h"
#include "features/lease/presentation/ending/LeaseEnding.h"
#include "features/payments/presentation/PastPaymentsOffer.h"
#include "features/payments/presentation/PaymentsTable.h"
#include "features/payments/presentation/SheetPaymentPrompts.h"
#include "features/payments/domain/PaymentRecorder.h"
#include "features/property/presentation/PropertyBloc.h"

namespace tenvora {
namespace {

constexpr int kFocusScrollMs = 500;
// The tour's three steps: the first section's summary card, its payments panel and its table.
constexpr const char* kLedgerCardTourKey = "ledgerContractCard";
constexpr const char* kLedgerPanelTourKey = "ledgerPaymentsPanel";
constexpr const char* kLedgerTableTourKey = "ledgerPaymentsTable";

bool reactsTo(LeaseAction action) {
  switch (action) {
    case LeaseAction::updateLease:
    case LeaseAction::bulkRecord:
    case LeaseAction::recordPayment:
    case LeaseAction::deleteContract:
    case LeaseAction::updatePayment:
    case LeaseAction::createLease:
    case LeaseAction::terminateLease:
    case LeaseAction::deletePayment: return true;
    default: return false;
  }
}

// Tenant writes come from the tenant tab, whose errors the lease tab beside it reports.
bool isTenantAction(LeaseAction action) {
  switch (action) {
    case LeaseAction::createTenant:
    case LeaseAction::updateTenant:
    case LeaseAction::assignTenant:
    case LeaseAction::unassignTenant:
    case LeaseAction::removeTenant:
    case LeaseAction::getAvailableTenants: return true;
    default: return false;
  }
}

long long micros(const DateTime& d) { return d.microsecondsSinceEpoch(); }

// Open contracts first, then by start, latest first.
std::vector<ContractModel> historyOrder(std::vector<ContractModel> contracts) {
  std::stable_sort(contracts.begin(), contracts.end(), [](const ContractModel& a, const ContractModel& b) {
    if (a.isOpen() != b.isOpen()) return a.isOpen();
    return micros(a.contractStartDate) > micros(b.contractStartDate);
  });
  return contracts;
}

// A missing paidForCycle counts one month, on open and ended cards alike.
long long paidCyclesOf(const ContractHistoryRow& row) {
  long long sum = 0;
  for (const PaymentModel& p : row.payments)
    if (p.actualPayedDate) sum += p.paidForCycle.value_or(1);
  return sum;
}

QString typeText(PropertyType type) {
  const std::string_view name = enumName(type);
  return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

const std::vector<ContractModel>& noContracts() {
  static const std::vector<ContractModel> none;
  return none;
}

}  // namespace

ContractHistoryPage::ContractHistoryPage(Inputs inputs, LedgerPageServices services, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), s_(std::move(services)) {
  if (!s_.clock) s_.clock = systemClock();
  showHistory_ = in_.startInHistory;
  if (in_.focusContractId) expanded_[*in_.focusContractId] = true;
  queue_ = new LedgerTaskQueue(s_.ledgerBloc, s_.clock, this);
  prompts_ = std::make_unique<SheetPaymentPrompts>(SheetPaymentPrompts::Options{
      .context = this, .leaseBloc = s_.leaseBloc, .formatAmount = s_.formatAmount, .clock = s_.clock});
  recorder_ = std::make_unique<PaymentRecorder>([lease = s_.leaseBloc](LeaseEvent e) { lease->add(std::move(e)); },
                                                *prompts_, s_.clock);
  connect(queue_, &LedgerTaskQueue::finished, this, [this] { rebuildList(); });

  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(8);
  header_ = new QWidget(this);
  new QHBoxLayout(header_);
  header_->layout()->setContentsMargins(12, 8, 12, 0);
  column_->addWidget(header_);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  column_->addWidget(progress_);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  column_->addWidget(scroll_, 1);

  scrollTop_ = new ScrollToTopButton(scroll_->verticalScrollBar(), this);
  scrollTop_->hide();
  hideTimer_ = new PausableTimer(s_.clock, kScrollTopHide, [this] { setScrollTopVisible(false); }, this);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ContractHistoryPage::onScrolled);

  // The sections' pull-to-refresh: a drag or the wheel at the top, F5 and the header's refresh button.
  pull_ = new PullToRefresh([this] { return scroll_->verticalScrollBar()->value() == 0; },
                            [this] { return refreshLedgerAndWait(); }, scroll_);
  pull_->watch(scroll_->viewport());
  pull_->refreshOnKey(this);

  QPointer<ContractHistoryPage> self(this);
  leaseSubscription_ = s_.leaseBloc->listen([self](const LeaseState& state) {
    if (self) self->onLeaseState(state);
  });
  languageSubscription_ = onUiTextsChanged([self] {
    if (!self) return;
    self->rebuildHeader();
    self->rebuildList();
  });
  rebuildHeader();
  rebuildList();
}

ContractHistoryPage::~ContractHistoryPage() { *alive_ = false; }

ContractPaymentsPanel* ContractHistoryPage::panelOf(const std::string& contractId) const {
  const auto it = panels_.find(contractId);
  return it == panels_.end() ? nullptr : it->second.data();
}

const std::vector<ContractModel>& ContractHistoryPage::contracts() const {
  return in_.data ? in_.data->contracts : noContracts();
}

void ContractHistoryPage::setInputs(Inputs inputs) {
  const bool sameData = inputs.data == in_.data;
  const bool sameNames = inputs.properties.size() == in_.properties.size();
  const bool refreshingOnly = sameData && sameNames && inputs.refreshing != in_.refreshing;
  // Only the export reads the logs: new logs alone redraw nothing.
  const bool logsOnly = sameData && sameNames && inputs.refreshing == in_.refreshing && inputs.logs != in_.logs;
  inputs.startInHistory = in_.startInHistory;
  inputs.focusContractId = in_.focusContractId;
  in_ = std::move(inputs);
  if (!sameData) pastPayments_->onLedgerLoaded();
  progress_->setVisible(in_.refreshing);
  if (refreshingOnly || logsOnly) return;
  rebuildHeader();
  rebuildList();
}

int ContractHistoryPage::numberOf(const ContractModel& contract) const {
  std::vector<const ContractModel*> byStart;
  for (const ContractModel& c : contracts()) byStart.push_back(&c);
  std::stable_sort(byStart.begin(), byStart.end(), [](const ContractModel* a, const ContractModel* b) {
    return micros(a->contractStartDate) > micros(b->contractStartDate);
  });
  const int count = int(byStart.size());
  for (int i = 0; i < count; ++i)
    if (byStart[size_t(i)]->contractId == contract.contractId) return count - i;
  return count;
}

std::vector<ContractHistoryRow> ContractHistoryPage::visibleContractRows() const {
  if (!in_.data) return {};
  const QString query = search_.text().toLower();
  std::vector<ContractHistoryRow> rows;
  for (const ContractModel& c : historyOrder(in_.data->contracts)) {
    if (!showHistory_) {
      if (!c.isOpen()) continue;
    } else {
      if (c.isOpen()) continue;
      if (yearFilter_ && calendarYearOf(c.contractStartDate) != *yearFilter_) continue;
      if (!query.isEmpty() && !tenantNameOf(c, in_.data->tenants).toLower().contains(query)) continue;
    }
    rows.push_back(buildContractRow(c, in_.data->agreements, in_.data->payments));
  }
  return rows;
}

std::vector<int> ContractHistoryPage::yearChoices() const {
  std::set<int, std::greater<>> years;
  for (const ContractModel& c : contracts())
    if (!c.isOpen()) years.insert(calendarYearOf(c.contractStartDate));
  return {years.begin(), years.end()};
}

bool ContractHistoryPage::expanded(const std::string& contractId) const {
  const auto it = expanded_.find(contractId);
  return it != expanded_.end() && it->second;
}

void ContractHistoryPage::toggleView() {
  showHistory_ = !showHistory_;
  search_.clear();
  yearFilter_.reset();
  rebuildHeader();
  rebuildList();
}

void ContractHistoryPage::setYearFilter(std::optional<int> year) {
  yearFilter_ = year;
  rebuildList();
}

void ContractHistoryPage::rebuildHeader() {
  auto* row = static_cast<QHBoxLayout*>(header_->layout());
  while (QLayoutItem* item = row->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  toggle_ = nullptr;
  searchField_ = nullptr;
  yearSelector_ = nullptr;
  QPointer<ContractHistoryPage> self(this);
  const bool anyEnded = std::any_of(contracts().begin(), contracts().end(), [](const ContractModel& c) { return !c.isOpen(); });
  if (anyEnded) {
    toggle_ = new CraftedButton({.label = UiString(showHistory_ ? "back" : "history"),
                                 .onPressed = [self] { if (self) self->toggleView(); },
                                 .icon = showHistory_ ? UiIcon{"arrow_back"} : icons::timer(),
                                 .outlined = true,
                                 .tooltip = UiString(showHistory_ ? "showActive" : "history")},
                                header_);
    row->addWidget(toggle_);
    if (showHistory_) {
      searchField_ = new AppSearchField({.controller = &search_,
                                         .hint = UiString("searchByTenant"),
                                         .onChanged = [self](const QString&) { if (self) self->rebuildList(); }},
                                        header_);
      row->addWidget(searchField_, 1);
      yearSelector_ = new AppDropdown<int>(
          {.items = yearChoices(),
           .value = yearFilter_,
           .onChanged = [self](const std::optional<int>& year) {
             if (self) QMetaObject::invokeMethod(self, [self, year] { if (self) self->setYearFilter(year); },
                                                 Qt::QueuedConnection);
           },
           .itemBuilder = [self](const std::optional<int>& year, bool, std::function<void()>) -> QWidget* {
             const bool chosen = self && year == self->yearFilter_;
             return new TextView(year ? QString::number(*year) : uiText("allYears"),
                                 textFont(TextRole::bodyMedium, chosen ? 700 : 500), [] { return theme().onSurface; });
           },
           .allowNone = true,
           .look = {.hint = UiString("allYears"), .minWidth = 120, .maxWidth = 180}},
          header_);
      row->addWidget(yearSelector_);
    } else {
      row->addStretch(1);
    }
  } else {
    row->addStretch(1);
  }
  refresh_ = new CraftedButton({.label = QString(),
                                .onPressed = [self] { if (self) self->pull_->refresh(); },
                                .icon = icons::progress(),
                                .iconColor = [] { return theme().primary; },
                                .transparent = true,
                                .tooltip = UiString("sync")},
                               header_);
  row->addWidget(refresh_);
  progress_->setVisible(in_.refreshing);
}

QString ContractHistoryPage::sectionPropertyName() const {
  const bool listed = std::any_of(in_.properties.begin(), in_.properties.end(),
                                  [&](const PropertyModel& p) { return p.propertyId == in_.propertyId; });
  if (s_.propertyBloc && std::holds_alternative<PropertyLoading>(s_.propertyBloc->state()) && !listed)
    return translate("loading");
  return in_.propertyNameFor ? in_.propertyNameFor(in_.propertyId) : translate("unknownProperty");
}

PaymentTableActions ContractHistoryPage::tableActions(const ContractHistoryRow& row) {
  auto lease = s_.leaseBloc;
  const std::vector<PaymentModel> payments = row.payments;
  const auto find = [payments](const std::string& id) -> std::optional<PaymentModel> {
    for (const PaymentModel& p : payments)
      if (p.paymentId && *p.paymentId == id) return p;
    return std::nullopt;
  };
  PaymentTableActions actions;
  actions.onDelete = [lease](const std::string& id) { lease->add(DeletePaymentEvent{id, std::nullopt}); };
  actions.onChangeDate = [lease](const PaymentModel& p) {
    if (p.paymentId && p.actualPayedDate) lease->add(UpdatePaymentDateEvent{*p.paymentId, *p.actualPayedDate, std::nullopt});
  };
  actions.onChangeAmount = [lease, find](const std::string& id, double amount) {
    if (const auto p = find(id)) lease->add(UpdatePaymentTermsEvent{id, amount, p->paidForCycle.value_or(1), std::nullopt});
  };
  actions.onChangeCycles = [lease, find](const std::string& id, long long cycles) {
    if (const auto p = find(id)) lease->add(UpdatePaymentTermsEvent{id, p->paidAmount.value_or(0), cycles, std::nullopt});
  };
  if (row.contract.isOpen() && row.contract.contractId) {
    QPointer<ContractHistoryPage> self(this);
    const std::string id = *row.contract.contractId;
    actions.onRecordPayment = [self, id] {
      if (!self) return;
      if (ContractPaymentsPanel* panel = self->panelOf(id)) panel->onRecordPayment();
    };
  }
  return actions;
}

QWidget* ContractHistoryPage::buildSection(const ContractHistoryRow& row) {
  const ContractModel& c = row.contract;
  const std::string id = c.contractId.value_or("");
  if (!expanded_.count(id)) expanded_[id] = c.isOpen();
  const long long paid = paidCyclesOf(row);
  const QString tenant = tenantNameOf(c, in_.data->tenants);
  const QString propertyName = sectionPropertyName();
  const QString type = typeText(c.propertyType.value_or(in_.propertyType));
  const double collected = totalCollectedFor(c, in_.data->agreements, in_.data->payments);
  QPointer<ContractHistoryPage> self(this);
  ContractCard::Options card{.number = numberOf(c),
                             .startDate = row.startDate,
                             .endDate = row.endDate,
                             .onExport = [self, c] {
                               if (self && self->s_.exportContract && self->in_.data)
                                 self->s_.exportContract(self, c, *self->in_.data, self->in_.logs,
                                                         self->in_.propertyNameFor);
                             },
                             .onDelete = [self, c] {
                               if (self) self->deleteContract(c);
                             },
                             .contractId = id,
                             .open = c.isOpen(),
                             .contractEndedOn = c.contractEndedOn,
                             .paidCycles = paid,
                             .durationMonths = row.contractDuration,
                             .leaseBloc = s_.leaseBloc};
  ContractSectionInputs inputs{&row, agreementOf(c, in_.data->agreements), in_.propertyId, in_.propertyType,
                               s_.leaseBloc, c.isOpen(), paid};
  // The rows its table shows: an ended contract's table lists only what was paid.
  const int paymentCount = int(shownPaymentRows(c, row.payments).size());
  const bool first = sectionViews_.empty();

  if (c.isOpen()) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* head = new LedgerContractCard({.tenantName = tenant,
                                         .propertyName = propertyName,
                                         .propertyTypeName = type,
                                         .totalCollected = collected,
                                         .contractDuration = row.contractDuration,
                                         .durationPaidFor = paid,
                                         .paymentCount = paymentCount,
                                         .card = card,
                                         .formatAmount = s_.formatAmount},
                                        box);
    column->addWidget(head);
    if (first) TourTarget::mark(head, kLedgerCardTourKey, UiString::plain("This section shows the contract details and summary"));
    if (c.contractId) {
      auto lease = s_.leaseBloc;
      const AgreementModel agreement = inputs.agreement;
      const std::vector<PaymentModel> payments = row.payments;
      auto* panel = new ContractPaymentsPanel(
          {.payments = row.payments,
           .onRecordWithDate = [self, c, agreement, payments](const DateTime& date) {
             if (self) self->recorder_->recordOnDate(c, payments, agreement, date);
           },
           .agreement = agreement,
           .onRentPriceChanged = [lease, c, agreement](double v) { lease->add(updateRentPrice(c, agreement, v)); },
           .onPaymentCycleChanged = [lease, c, agreement](std::int64_t v) {
             lease->add(updatePaymentCycle(c, agreement, v));
           },
           .startDate = row.startDate,
           .contract = c,
           .leaseBloc = lease,
           .recordPastPayments = [self, c, agreement](QWidget* context, std::function<void()> single,
                                                      std::function<void()> ended) {
             if (self) self->recordPastPayments(context, c, agreement, std::move(single), std::move(ended));
           },
           .onContractCompleted = [self, c, agreement](QWidget* context, const DueEntry&) {
             if (self) QCoro::connect(showCompletionOptions(context, c, agreement, self->viewServices()), context, [] {});
           },
           .formatAmount = s_.formatAmount,
           .clock = s_.clock},
          box);
      panels_[id] = panel;
      column->addWidget(panel);
      if (first)
        TourTarget::mark(panel, kLedgerPanelTourKey, UiString::plain("Here you can record payments and manage the contract"));
    }
    QWidget* table = paymentsTable(row, true);
    column->addWidget(table);
    if (first) TourTarget::mark(table, kLedgerTableTourKey, UiString::plain("This table lists all the payments made"));
    if (isFullyPaid(c, paid) && row.contractDuration > 0) {
      QWidget* options = s_.sections.completionOptions
                             ? s_.sections.completionOptions(inputs, [self] { if (self) self->openNewLease(); })
                             : completionOptions(row, inputs.agreement, box);
      if (options) column->addWidget(options);
    }
    return box;
  }

  card.background = QColor(Qt::transparent);
  auto* title = new ContractCard(card);
  auto* body = new QWidget;
  auto* bodyColumn = new QVBoxLayout(body);
  bodyColumn->setContentsMargins(0, 0, 0, 0);
  bodyColumn->setSpacing(8);
  bodyColumn->addWidget(new LedgerContractStats({.tenantName = tenant,
                                                 .propertyName = propertyName,
                                                 .propertyType = type,
                                                 .collected = collected,
                                                 .monthsPaid = row.durationPaidFor,
                                                 .contractMonths = row.contractDuration,
                                                 .paymentCount = paymentCount,
                                                 .formatAmount = s_.formatAmount}));
  bodyColumn->addWidget(paymentsTable(row, false));
  return new AppExpansionTile({.title = title,
                               .children = {body},
                               .initiallyExpanded = expanded(id),
                               .onExpansionChanged = [self, id](bool open) {
                                 if (self) self->expanded_[id] = open;
                               }});
}

void ContractHistoryPage::deleteContract(const ContractModel& contract) {
  // Judged on the lists shown now: a payment recorded since the section was built counts too.
  const bool paid = in_.data && hasPaymentHistory(contract, in_.data->agreements, in_.data->payments);
  QPointer<ContractHistoryPage> self(this);
  deleteConfirmedContract(contract, paid, viewServices(), [self](const QString& refusal) {
    if (self) CraftedFlush::show(self, refusal, {.isInfo = true, .duration = kRefusalShown});
  });
}

LeaseViewServices ContractHistoryPage::viewServices() const {
  LeaseViewServices view = s_.view;
  view.leaseBloc = [lease = s_.leaseBloc] { return lease; };
  view.ledgerBloc = [ledger = s_.ledgerBloc] { return ledger; };
  view.clock = s_.clock;
  if (!view.formatAmount) view.formatAmount = s_.formatAmount;
  return view;
}

void ContractHistoryPage::recordPastPayments(QWidget* context, const ContractModel& contract,
                                             const AgreementModel& agreement, std::function<void()> single,
                                             std::function<void()> ended) {
  QPointer<QWidget> screen(context);
  const LedgerState ledger = s_.ledgerBloc->state();
  const LeaseViewServices view = viewServices();
  const std::string id = contract.contractId.value_or("");
  auto run = [screen, agreement, contract, ledger, view](std::function<void(std::vector<PaymentModel>)> onBulk,
                                                           std::function<void()> onSingle) {
    return recordPastPaymentsFlow(screen, agreement, contract, ledger, std::move(onBulk), std::move(onSingle), view);
  };
  auto send = [lease = s_.leaseBloc, id](std::vector<PaymentModel> payments) {
    lease->add(BulkRecordPaymentsEvent{std::move(payments), id});
  };
  runGuardedPastPayments(this, pastPayments_, id, std::move(run), std::move(send), std::move(single),
                         std::move(ended));
}

void ContractHistoryPage::openNewLease() {
  if (!s_.push) return;
  ContractModel next;
  next.contractStartDate = s_.clock->now();
  next.isDurationPreferred = false;
  s_.push("/tabview", ExtraMap{{"propertyId", in_.propertyId},
                               {"propertyType", in_.propertyType},
                               {"contract", next},
                               {"agreement", AgreementModel{}},
                               {"payment", PaymentModel{}},
                               {"initialTab", 1}});
}

QWidget* ContractHistoryPage::completionOptions(const ContractHistoryRow& row, const AgreementModel& agreement,
                                                QWidget* parent) {
  const ContractModel c = row.contract;
  const std::vector<PaymentModel> payments = row.payments;
  const LeaseViewServices view = viewServices();
  QPointer<ContractHistoryPage> self(this);
  const auto run = [self](QCoro::Task<> flow) {
    if (self) QCoro::connect(std::move(flow), self.data(), [] {});
  };
  return new ContractCompletionOptions(
      {.durationPreferred = c.isDurationPreferred,
       .durationMonths = row.contractDuration,
       .startDate = row.startDate,
       .endDate = row.endDate,
       .onFinish = [self, run, agreement, payments, c, view] {
         if (self) run(confirmLeaseTermination(agreement, payments, self, c, view));
       },
       .onExtendByMonths = [agreement, c, view](int months) { extendContractByMonths(agreement, c, months, view); },
       .onExtendToDate = [agreement, c, view](const DateTime& date) { setContractEndDate(agreement, c, date, view); },
       .onTerminateAndCreateNew = [self, run, agreement, payments, c, view] {
         if (self)
           run(confirmTerminateAndCreateNew(agreement, payments, self, c, view, [self] { if (self) self->openNewLease(); }));
       },
       .onRenew = [self, run, agreement, payments, c, view] {
         if (self) run(confirmRenewContract(agreement, payments, self, c, view));
       },
       .showHeader = true},
      s_.clock, parent);
}

QWidget* ContractHistoryPage::paymentsTable(const ContractHistoryRow& row, bool open) {
  const PaymentTableActions actions = tableActions(row);
  return new PaymentsTable({.rows = row.payments,
                            .contract = row.contract,
                            .cornerRadius = open ? std::nullopt : std::optional<int>(0),
                            .onUpdateDate = actions.onChangeDate,
                            .onChangeAmount = actions.onChangeAmount,
                            .onChangeCycles = actions.onChangeCycles,
                            .onDelete = actions.onDelete,
                            .isOpen = open,
                            .onRecordPayment = actions.onRecordPayment,
                            .formatAmount = s_.formatAmount,
                            .clock = s_.clock});
}

void ContractHistoryPage::rebuildList() {
  const int keep = scroll_->verticalScrollBar()->value();
  sectionViews_.clear();
  sectionById_.clear();
  panels_.clear();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(12, 4, 12, 80);
  column->setSpacing(16);
  const auto rows = visibleContractRows();
  if (rows.empty()) {
    column->addStretch(1);
    column->addWidget(new IconView(leaseIcons::noEntries(), 56, [] { return material::grey(); }, body), 0,
                      Qt::AlignHCenter);
    auto* text = new TextView(QString(), textFont(TextRole::bodyLarge), [] { return material::grey(); }, body);
    text->setTextKey(showHistory_ ? "noCompletedContracts" : "noActiveContracts");
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addStretch(2);
  } else {
    for (const ContractHistoryRow& row : rows) {
      QWidget* section = buildSection(row);
      section->setParent(body);
      column->addWidget(section);
      sectionViews_.push_back(section);
      sectionById_[row.contract.contractId.value_or("")] = section;
    }
    column->addStretch(1);
  }
  QWidget* old = scroll_->takeWidget();
  scroll_->setWidget(body);
  listBody_ = body;
  if (old) old->deleteLater();
  scroll_->verticalScrollBar()->setValue(keep);
  scrollTop_->raise();
}

QWidget* ContractHistoryPage::sectionOf(const std::string& contractId) const {
  const auto it = sectionById_.find(contractId);
  return it == sectionById_.end() ? nullptr : it->second;
}

void ContractHistoryPage::onLeaseState(const LeaseState& state) {
  pastPayments_->onLeaseState(state);
  if (const auto* success = std::get_if<LeaseSuccess>(&state); success && reactsTo(success->action)) {
    recorder_->clearProcessing();
    rebuildList();
    s_.ledgerBloc->add(ResetLedgerEvent{});
    s_.ledgerBloc->add(FetchLedgerEvent{std::nullopt});
    s_.leaseBloc->add(GetLeasesEvent{std::nullopt, false});
    showLeaseActionMessage(this, success->action);
    auto ledger = s_.ledgerBloc;
    const std::string unit = in_.propertyId;
    queue_->append([ledger] { ledger->add(ResetLedgerEvent{}); });
    s_.leaseBloc->add(GetLeasesEvent{std::nullopt, false});
    queue_->append([ledger, unit] { ledger->add(FetchLedgerEvent{unit}); });
    runTaskQueue();
  } else if (const auto* error = std::get_if<LeaseError>(&state); error && !isTenantAction(error->action)) {
    recorder_->clearProcessing();
    rebuildList();
    showToast(this, translate("error", {QString::fromStdString(error->message)}), {.isError = true});
  }
}

void ContractHistoryPage::runTaskQueue() { queue_->run(); }

QCoro::Task<> ContractHistoryPage::refreshLedgerAndWait() {
  // Listens before sending, so an answer delivered at once is not missed; the wait ends with the page.
  auto ledger = s_.ledgerBloc;
  QPointer<ReloadWait> wait = new ReloadWait(this, [ledger](std::function<void()> answered) {
    return ledger->listen([answered = std::move(answered)](const LedgerState& state) {
      if (std::holds_alternative<LedgerLoaded>(state) || std::holds_alternative<LedgerError>(state)) answered();
    });
  });
  ledger->add(FetchLedgerEvent{in_.propertyId});
  co_await ReloadWait::untilAnswered(wait);
}

void ContractHistoryPage::onScrolled(int value) {
  hideTimer_->stop();
  if (value > kScrollTopThreshold && !scrollTopVisible_) setScrollTopVisible(true);
  if (value <= kScrollTopThreshold && scrollTopVisible_) setScrollTopVisible(false);
  if (scrollTopVisible_) hideTimer_->start();
}

void ContractHistoryPage::setScrollTopVisible(bool visible) {
  if (visible != scrollTopVisible_) hideTimer_->stop();
  scrollTopVisible_ = visible;
  scrollTop_->setVisible(visible);
  scrollTop_->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
}

void ContractHistoryPage::resizeEvent(QResizeEvent*) {
  const QSize hint = scrollTop_->sizeHint();
  scrollTop_->setGeometry(width() - hint.width() - 16, height() - hint.height() - 16, hint.width(), hint.height());
  scrollTop_->raise();
}

void ContractHistoryPage::showEvent(QShowEvent*) {
  if (shownOnce_) return;
  shownOnce_ = true;
  QPointer<ContractHistoryPage> self(this);
  QMetaObject::invokeMethod(this, [self] { if (self) self->scrollToFocus(); }, Qt::QueuedConnection);
  if (s_.showcase)
    runTourOnceAfterFirstFrame(this, s_.showcase, ShowcaseFlags::kLedger, [self] { if (self) self->startLedgerTour(); });
}

void ContractHistoryPage::scrollToFocus() {
  if (focusScrolled_ || !in_.focusContractId) return;
  QWidget* section = sectionOf(*in_.focusContractId);
  if (!section) return;
  focusScrolled_ = true;
  listBody_->layout()->activate();
  QScrollBar* bar = scroll_->verticalScrollBar();
  const int target = std::clamp(section->y() - 8, bar->minimum(), bar->maximum());
  auto* motion = new QVariantAnimation(this);
  QEasingCurve curve(QEasingCurve::BezierSpline);
  curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  motion->setEasingCurve(curve);
  motion->setDuration(kFocusScrollMs);
  motion->setStartValue(bar->value());
  motion->setEndValue(target);
  QPointer<QScrollBar> barGuard(bar);
  connect(motion, &QVariantAnimation::valueChanged, this, [barGuard](const QVariant& v) {
    if (barGuard) barGuard->setValue(v.toInt());
  });
  motion->start(QAbstractAnimation::DeleteWhenStopped);
}

void ContractHistoryPage::startLedgerTour() {
  startTour(this, {kLedgerCardTourKey, kLedgerPanelTourKey, kLedgerTableTourKey});
}

}  // namespace tenvora

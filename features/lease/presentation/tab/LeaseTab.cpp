#include "features/lease/presentation/tab/LeaseTab.h"

#include <QPainter>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVariantAnimation>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DateDisplay.h"
#include "core/calendar/format/AmountFieldText.h"
#include "core/calendar/format/AmountInputFormatter.h"
#include "core/calendar/format/BoundedIntegerInputFormatter.h"
#include "core/l10n/LocaleController.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/keyboard/DefaultAction.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/tour/GuidedTour.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "core/ui/tour/TourTarget.h"
#include "features/lease/domain/ContractDocuments.h"
#include "features/lease/domain/rent/LeaseValidator.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/lease/presentation/LeaseActionMessages.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/lease/presentation/ending/LeaseEnding.h"
#include "features/lease/presentation/tab/LeaseFormRules.h"
#include "features/lease/presentation/tab/LeasePeriodPicker.h"
#include "features/lease/presentation/tab/LeaseSummaryCard.h"
#include "features/reports/presentation/ReportIcons.h"


namespace tenvora {

namespace {

constexpr auto kSnackDuration = std::chrono::milliseconds(4000);
constexpr int kDimDurationMs = 200;
constexpr const char* kLeaseCardTourKey = "leaseDetailsCard";
constexpr const char* kCreateLeaseTourKey = "createLeaseButton";
const char* const kFieldKeys[] = {kStartDateKey, kDurationKey, kCycleKey, kRentKey, kGovernmentContractKey, kSectionKey};
const char* const kMainFields[] = {kStartDateKey, kDurationKey, kCycleKey, kRentKey};

// Sets a controller's text only when it differs, so an unchanged field keeps its caret.
void setIfDifferent(TextController& controller, const QString& text) {
  if (controller.text() != text) controller.setText(text);
}

CraftedButton* textToggle(QWidget* parent, std::function<void()> onPressed) {
  return new CraftedButton({.onPressed = std::move(onPressed),
                            .labelColor = [] { return theme().primary; },
                            .fontSize = 12,
                            .padding = {8, 4, 8, 4},
                            .transparent = true},
                           parent);
}

}  // namespace

DimVeil::DimVeil(QWidget* parent) : QWidget(parent) {
  parent->installEventFilter(this);
  setGeometry(parent->rect());
  connect(&fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setStrength(v.toReal()); });
}

void DimVeil::setStrength(qreal strength) {
  strength_ = strength;
  setVisible(strength_ > 0.001);
  if (isVisible()) raise();
  update();
}

void DimVeil::fadeTo(qreal target, int durationMs) {
  if (qFuzzyCompare(target + 1, target_ + 1)) return;
  target_ = target;
  fade_.stop();
  fade_.setDuration(durationMs);
  fade_.setStartValue(strength_);
  fade_.setEndValue(target);
  fade_.start();
}

bool DimVeil::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  return false;
}

void DimVeil::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), withOpacity(pageBackgroundColor(), strength_));
}

LeaseTab::LeaseTab(std::string propertyId, PropertyType propertyType, LeaseTabDeps deps, TabRequest onTabChange,
                   QWidget* parent)
    : QWidget(parent),
      propertyId_(std::move(propertyId)),
      propertyType_(propertyType),
      deps_(std::move(deps)),
      onTabChange_(std::move(onTabChange)) {
  if (!deps_.view.clock) deps_.view.clock = systemClock();
  duration_ = new TextController({}, this);
  cycle_ = new TextController({}, this);
  rent_ = new TextController({}, this);
  leaseSectionFlag_ = new FlagNotifier(false, this);
  startDate_ = now();
  for (const char* key : kFieldKeys) fieldEditModes_[key] = true;
  build();

  QPointer<LeaseTab> self(this);
  for (TextController* c : {duration_, cycle_, rent_})
    connect(c, &TextController::textChanged, this, [this] { refresh(); });
  edited_.track(kDurationKey, *duration_);
  edited_.track(kCycleKey, *cycle_);
  edited_.track(kRentKey, *rent_);
  if (auto bloc = leaseBloc()) {
    leaseSubscription_ = bloc->listen([self](const LeaseState& s) {
      if (self) self->onLeaseState(s);
    });
    bloc->add(GetLeasesEvent{.sync = false});
  }
  if (auto ledger = ledgerBloc()) {
    ledgerSubscription_ = ledger->listen([self](const LedgerState&) {
      if (self) self->onLedgerState();
    });
    ledger->add(FetchLedgerEvent{propertyId_});
  }
  languageSubscription_ = onUiTextsChanged([self] {
    if (self) self->refresh();
  });
  refresh();
}

LeaseTab::~LeaseTab() = default;

std::shared_ptr<LeaseBloc> LeaseTab::leaseBloc() const { return deps_.view.leaseBloc ? deps_.view.leaseBloc() : nullptr; }
std::shared_ptr<LedgerBloc> LeaseTab::ledgerBloc() const {
  return deps_.view.ledgerBloc ? deps_.view.ledgerBloc() : nullptr;
}
DateTime LeaseTab::now() const { return deps_.view.clock->now(); }

void LeaseTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  QPointer<LeaseTab> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) self->syncWithLedger();
  });
  if (deps_.showcase)
    runTourOnceAfterFirstFrame(this, deps_.showcase, ShowcaseFlags::kLeaseDetails, [self] {
      if (!self) return;
      self->tourDue_ = true;
      self->maybeStartLeaseTour();
    });
}

// The tour waits for the content: while the first load is pending its targets are not shown.
void LeaseTab::maybeStartLeaseTour() {
  if (!tourDue_ || stack_->currentIndex() != 2 || !isVisible()) return;
  tourDue_ = false;
  QPointer<LeaseTab> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self) startTour(self, {kLeaseCardTourKey, kCreateLeaseTourKey});
  });
}

// ---- building ------------------------------------------------------------------------------------------------

void LeaseTab::build() {
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  progress_ = new QProgressBar(this);
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  root->addWidget(progress_);

  stack_ = new QStackedWidget(this);
  root->addWidget(stack_, 1);
  stack_->addWidget(new QWidget(stack_));  // nothing while the first load is pending

  errorView_ = new QWidget(stack_);
  auto* errorColumn = new QVBoxLayout(errorView_);
  errorColumn->setAlignment(Qt::AlignCenter);
  errorColumn->addWidget(new IconView(icons::error(), 48, [] { return theme().error; }, errorView_), 0, Qt::AlignCenter);
  errorColumn->addWidget(newTextView(UiString("errorLoadingData"), textFont(TextRole::titleMedium, 600),
                                      [] { return theme().onSurface; }, errorView_),
                         0, Qt::AlignCenter);
  QPointer<LeaseTab> self(this);
  errorColumn->addWidget(new CraftedButton({.label = UiString("retry"),
                                            .onPressed = [self] { if (self) self->reloadLeaseData(); },
                                            .backgroundColor = [] { return theme().primary; },
                                            .labelColor = [] { return theme().onPrimary; },
                                            .height = 40},
                                           errorView_),
                         0, Qt::AlignCenter);
  stack_->addWidget(errorView_);

  auto* scroll = new QScrollArea(stack_);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  content_ = new QWidget();
  auto* contentColumn = new QVBoxLayout(content_);
  contentColumn->setContentsMargins(8, 8, 8, 8);

  auto* header = new QWidget();
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(16, 12, 8, 4);
  title_ = new TextView(QString(), textFont(TextRole::titleMedium, 700), [] { return theme().onSurface; }, header);
  headerRow->addWidget(title_, 1);
  moreToggle_ = textToggle(header, [self] { if (self) self->toggleMoreFields(); });
  expandToggle_ = textToggle(header, [self] { if (self) self->toggleAllFields(); });
  headerRow->addWidget(moreToggle_);
  headerRow->addWidget(expandToggle_);

  summary_ = new LeaseSummaryCard(summaryInputs(), leaseSectionFlag_, deps_);

  auto* tileTitle = newTextView(UiString("editDetails"), textFont(TextRole::titleSmall, 600), [] { return theme().onSurface; });
  tile_ = new AppExpansionTile({.title = tileTitle,
                                .children = {buildForm(nullptr)},
                                .initiallyExpanded = leaseSectionFlag_->value(),
                                .controller = leaseSectionFlag_,
                                .onExpansionChanged =
                                    [self](bool expanded) {
                                      if (!self) return;
                                      self->fieldEditModes_[kSectionKey] = expanded;
                                      if (!expanded) self->allFieldsOpen_ = false;
                                      self->refresh();
                                    }});
  connect(leaseSectionFlag_, &FlagNotifier::changed, this, [this] { refresh(); });

  auto* footer = new QWidget();
  auto* footerRow = new QHBoxLayout(footer);
  footerRow->setContentsMargins(12, 8, 12, 12);
  footerRow->setSpacing(0);
  terminate_ = new CraftedButton({.onPressed = [self] { if (self) self->terminateOrDelete(); },
                                  .backgroundColor = [] { return material::red700(); },
                                  .labelColor = [] { return QColor(Qt::white); },
                                  .height = 44,
                                  .fullWidth = true},
                                 footer);
  footerGap_ = new QWidget(footer);
  footerGap_->setFixedWidth(12);
  primary_ = new CraftedButton({.onPressed = [self] {
                                  if (!self) return;
                                  if (self->hasExistingLease_ && !self->leaseSectionFlag_->value())
                                    self->leaseSectionFlag_->raise();
                                  else
                                    self->saveLease();
                                },
                                .backgroundColor = [] { return theme().primary; },
                                .labelColor = [] { return theme().onPrimary; },
                                .height = 44,
                                .fullWidth = true},
                               footer);
  footerRow->addWidget(terminate_, 1);
  footerRow->addWidget(footerGap_);
  footerRow->addWidget(primary_, 1);
  setDefaultAction(this, primary_);

  auto* card = new SectionCard({.body = {header, summary_, tile_, footer}});
  TourTarget::mark(card, kLeaseCardTourKey, UiString("leaseDetailsTourDescription"), 20);
  contentColumn->addWidget(card);
  contentColumn->addStretch();
  scroll->setWidget(content_);
  stack_->addWidget(scroll);
  // Half opacity as a veil of the page colour over the content: it also takes every input, and it does not
  // nest a second graphics effect over the summary card's blur.
  veil_ = new DimVeil(scroll->viewport());
  veil_->hide();
}

QWidget* LeaseTab::buildForm(QWidget* parent) {
  auto* form = new QWidget(parent);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QPointer<LeaseTab> self(this);
  auto onEditing = [self](const char* key) {
    return [self, key](bool on) {
      if (!self) return;
      self->fieldEditModes_[key] = on;
      if (!on) self->allFieldsOpen_ = false;
      QTimer::singleShot(0, self, [self] { if (self) self->refresh(); });
    };
  };

  // Start date: a picker that a paid lease keeps fixed.
  auto* startEditor = new QWidget();
  auto* startColumn = new QVBoxLayout(startEditor);
  startColumn->setContentsMargins(0, 0, 0, 0);
  startPicker_ = new CraftedDatePicker({.initialDate = startDate_,
                                        .onDateChanged = [self](const DateTime& d) { if (self) self->setStartDate(d); },
                                        .validator = [](const std::optional<DateTime>& d) { return validateLeaseStart(d); },
                                        .hint = UiString("selectStartDate"),
                                        .clock = deps_.view.clock},
                                       startEditor);
  startColumn->addWidget(startPicker_);
  startNote_ = newTextView(UiString("cannotChangeStartDateWithPayments"), textFont(TextRole::bodySmall), [] { return theme().hint; },
                            startEditor);
  QFont italic = startNote_->font();
  italic.setItalic(true);
  startNote_->setFont(italic);
  startNote_->setWordWrap(true);
  startColumn->addWidget(startNote_);

  // Duration: the period input over the hidden field's error.
  auto* durationEditor = new QWidget();
  auto* durationColumn = new QVBoxLayout(durationEditor);
  durationColumn->setContentsMargins(0, 0, 0, 0);
  period_ = new LeasePeriodPicker({.startDate = startDate_.value_or(now()), .endDate = std::nullopt, .isDurationPreferred = durationMode_},
                                  [self](const LeasePeriodReport& r) { if (self) self->applyPeriod(r); }, deps_.view.clock,
                                  durationEditor);
  durationColumn->addWidget(period_);
  durationError_ = new TextView(QString(), textFont(TextRole::bodySmall), [] { return theme().error; }, durationEditor);
  durationColumn->addWidget(durationError_);

  auto add = [&](const char* key, const char* title, const char* description, const UiIcon& icon, TitledEditor editor) {
    auto* f = new TitledValueField({.title = UiString(title),
                                    .description = UiString(description),
                                    .value = translate("notSet"),
                                    .icon = icon,
                                    .editor = std::move(editor),
                                    .isEditing = fieldEditModes_[key],
                                    .onEditingChanged = onEditing(key)},
                                   form);
    fields_[key] = f;
    column->addWidget(f);
  };
  add(kStartDateKey, "contractStartDate", "contractStartDateDescription", icons::timer(), startEditor);
  add(kDurationKey, "contractEndDate", "contractEndDateDescription", icons::timer(), durationEditor);
  add(kCycleKey, "paymentCycle", "paymentCycleDescription", icons::payments(),
      CraftedTextField::Options{.controller = cycle_,
                                .hint = UiString("enterPaymentCycle"),
                                .suffixText = UiString("month"),
                                .keyboardType = Qt::ImhDigitsOnly,
                                .inputFormatter = formatterValidator<BoundedIntegerInputFormatter>(12),
                                .validator = [](const QString& t) { return validateLeaseCycle(t); }});
  add(kRentKey, "rentPrice", "rentPriceDescription", icons::payments(),
      CraftedTextField::Options{.controller = rent_,
                                .hint = UiString("enterRentPrice"),
                                .suffixText = deps_.view.currencyCode(),
                                .keyboardType = Qt::ImhFormattedNumbersOnly,
                                .inputFormatter = formatterValidator<AmountInputFormatter>(),
                                .validator = [](const QString& t) { return validateLeaseRent(t); }});
  add(kGovernmentContractKey, "governmentContract", "governmentContractDescription", reportIcons::file(),
      buildDocumentEditor());
  return form;
}

QWidget* LeaseTab::buildDocumentEditor() {
  auto* box = new QWidget();
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  const std::optional<QString> stored =
      contract_ && contract_->governmentContractUrl && !contract_->governmentContractUrl->empty() && !removeDocument_
          ? std::optional<QString>(QString::fromStdString(*contract_->governmentContractUrl))
          : std::nullopt;
  const bool present = pickedDocument_.has_value() || stored.has_value();
  // The preview is the summary card's picture at a smaller size.
  LeaseSummaryInputs preview;
  preview.propertyId = QString::fromStdString(propertyId_);
  preview.hasTenant = true;
  preview.hasOpenLease = true;
  preview.pickedDocument = pickedDocument_;
  preview.documentPath = stored;
  auto* picture = LeaseSummaryCard::documentPicture(preview, 100, box);
  picture->setFixedHeight(100);
  column->addWidget(picture);
  auto* row = new QHBoxLayout();
  row->setSpacing(8);
  QPointer<LeaseTab> self(this);
  row->addWidget(new CraftedButton({.label = UiString(present ? "change" : "uploadContract"),
                                    .onPressed = [self] {
                                      if (self) QCoro::connect(self->pickContractDocument(), self.data(), [] {});
                                    },
                                    .borderColor = [] { return theme().primary; },
                                    .labelColor = [] { return theme().primary; },
                                    .height = 36,
                                    .outlined = true},
                                   box),
                 1);
  if (present)
    row->addWidget(new CraftedButton({.label = UiString(pickedDocument_ ? "cancel" : "delete"),
                                      .onPressed = [self] {
                                        if (self) QTimer::singleShot(0, self, [self] { if (self) self->dropOrRemoveDocument(); });
                                      },
                                      .borderColor = [] { return theme().error; },
                                      .labelColor = [] { return theme().error; },
                                      .height = 36,
                                      .outlined = true},
                                     box),
                   1);
  column->addLayout(row);
  return box;
}

void LeaseTab::refreshDocumentEditor() {
  const QString key = QString::number(pickedDocument_ ? qHash(*pickedDocument_) : 0) + "|" + (removeDocument_ ? "r" : "") + "|" +
                      QString::fromStdString(contract_ ? contract_->governmentContractUrl.value_or("") : "");
  if (key == documentEditorKey_) return;
  documentEditorKey_ = key;
  if (auto* f = field(kGovernmentContractKey)) f->setEditor(buildDocumentEditor());
}

QCoro::Task<> LeaseTab::pickContractDocument() {
  QPointer<LeaseTab> self(this);
  if (!deps_.documentPicker) co_return;
  auto picker = deps_.documentPicker;
  const auto path = co_await picker->pickFile(this);
  if (!self || !path) co_return;
  auto bytes = readPickedContractDocument(*path);
  if (!bytes) {
    showErrorMessage(QString::fromStdString(bytes.failure().message));
    co_return;
  }
  pickedDocument_ = bytes.value();
  removeDocument_ = false;
  edited_.markEdited(kGovernmentContractKey);
  refresh();
}

void LeaseTab::dropOrRemoveDocument() {
  if (!pickedDocument_) removeDocument_ = true;
  pickedDocument_.reset();
  edited_.markEdited(kGovernmentContractKey);
  refresh();
}

// ---- state to view ---------------------------------------------------------------------------------------------

bool LeaseTab::isDimmed() const { return !hasTenant_ && !hasExistingLease_; }

bool LeaseTab::showsErrorView() const {
  auto ledger = ledgerBloc();
  return ledger && std::holds_alternative<LedgerError>(ledger->state());
}

bool LeaseTab::editMode(const std::string& key) const {
  const auto it = fieldEditModes_.find(key);
  return it != fieldEditModes_.end() && it->second;
}

bool LeaseTab::sectionOpen() const { return leaseSectionFlag_->value(); }

QString LeaseTab::titleText() const {
  return translate(hasExistingLease_ && leaseActive_ ? "leaseDetails" : "addLeaseDetails");
}

TitledValueField* LeaseTab::field(const std::string& key) const {
  const auto it = fields_.find(key);
  return it == fields_.end() ? nullptr : it->second;
}

std::optional<QString> LeaseTab::fieldError(const std::string& key) const {
  const auto it = fieldErrors_.find(key);
  return it == fieldErrors_.end() ? std::nullopt : std::optional<QString>(it->second);
}

LeaseSummaryInputs LeaseTab::summaryInputs() const {
  LeaseSummaryInputs in;
  in.propertyId = QString::fromStdString(propertyId_);
  in.hasTenant = hasTenant_;
  in.startDate = startDate_;
  in.durationMonths = leaseIntOf(duration_->text());
  in.endDate = endDate_;
  in.paymentCycle = leaseIntOf(cycle_->text());
  QString rent = rent_->text();
  rent.remove(',');
  bool ok = false;
  const double value = rent.toDouble(&ok);
  if (ok) in.rentPrice = value;
  in.hasOpenLease = hasExistingLease_ && leaseActive_;
  if (contract_) in.documentPath = contract_->governmentContractUrl ? std::optional<QString>(QString::fromStdString(*contract_->governmentContractUrl)) : std::nullopt;
  in.pickedDocument = pickedDocument_;
  return in;
}

void LeaseTab::refresh() {
  auto ledger = ledgerBloc();
  const bool loading = ledger && std::holds_alternative<LedgerLoading>(ledger->state());
  const bool error = showsErrorView();
  progress_->setVisible(loading || firstLoadPending_);
  stack_->setCurrentIndex(error ? 1 : firstLoadPending_ ? 0 : 2);
  maybeStartLeaseTour();

  const bool dimmed = isDimmed();
  veil_->fadeTo(dimmed ? 0.5 : 0.0, kDimDurationMs);
  content_->setEnabled(!dimmed);

  title_->setPlainText(titleText());
  moreToggle_->setLabel(UiString(showMore_ ? "less" : "more"));
  expandToggle_->setLabel(UiString(allFieldsOpen_ ? "collapse" : "expand"));

  summary_->setInputs(summaryInputs());

  // Values and edit modes of the fields.
  if (auto* f = field(kStartDateKey)) f->setValue(startDate_ ? formatAppDate(*startDate_) : translate("notSet"));
  if (auto* f = field(kDurationKey)) f->setValue(leaseEndText(durationMode_, duration_->text(), endDate_));
  if (auto* f = field(kCycleKey))
    f->setValue(cycle_->text().isEmpty() ? translate("notSet") : translate("every") + " " + cycle_->text());
  if (auto* f = field(kRentKey)) f->setValue(leaseRentValue(rent_->text()));
  if (auto* f = field(kGovernmentContractKey)) {
    const bool uploaded = contract_ && contract_->governmentContractUrl && !contract_->governmentContractUrl->empty() && !removeDocument_;
    f->setValue(translate(pickedDocument_ ? "selected" : uploaded ? "uploaded" : "notSet"));
    f->setVisible(showMore_);
  }
  refreshDocumentEditor();
  for (const auto& [key, f] : fields_)
    if (f->isEditing() != editMode(key)) f->setEditing(editMode(key));

  const bool paid = paymentDate_.has_value();
  startPicker_->setFieldEnabled(!paid);
  startPicker_->setInitialDate(startDate_);
  startNote_->setVisible(paid);
  period_->setInputs({.startDate = startDate_.value_or(now()),
                      .endDate = contract_ ? contract_->contractEndDate : std::nullopt,
                      .isDurationPreferred = durationMode_});
  const auto durationError = fieldError(kDurationKey);
  durationError_->setPlainText(durationError.value_or(QString()));
  durationError_->setVisible(durationError.has_value());
  refreshButtons();
}

void LeaseTab::refreshButtons() {
  auto bloc = leaseBloc();
  const LeaseLoading* loading = bloc ? std::get_if<LeaseLoading>(&bloc->state()) : nullptr;
  auto busy = [loading](LeaseAction action) { return loading && loading->action == action; };
  const bool open = hasExistingLease_ && leaseActive_;
  terminate_->setVisible(open);
  footerGap_->setVisible(open);
  if (open) {
    const bool withPayment = payment_.has_value();
    terminate_->setLabel(UiString(withPayment ? "terminateLease" : "deleteContract"));
    terminate_->setLoading(busy(withPayment ? LeaseAction::terminateLease : LeaseAction::deleteContract));
  }
  // The create button is the tour's second step only while there is no lease to edit.
  if (!hasExistingLease_) TourTarget::mark(primary_, kCreateLeaseTourKey, UiString("createLeaseTourDescription"), 16);
  else TourTarget::unmark(primary_, kCreateLeaseTourKey);
  if (!hasExistingLease_) {
    primary_->setLabel(UiString("create"));
    primary_->setLoading(busy(LeaseAction::createLease));
  } else if (!leaseSectionFlag_->value()) {
    primary_->setLabel(UiString("editDetails"));
    primary_->setLoading(false);
  } else {
    primary_->setLabel(UiString("save"));
    primary_->setLoading(busy(LeaseAction::updateLease));
  }
}

// ---- ledger to form ------------------------------------------------------------------------------------------

void LeaseTab::onLedgerState() {
  refresh();
  auto ledger = ledgerBloc();
  if (!ledger || !std::holds_alternative<LedgerLoaded>(ledger->state()) || saving_) return;
  QPointer<LeaseTab> self(this);
  ++pendingSyncs_;
  QTimer::singleShot(deps_.view.timings.ledgerSync, this, [self] {
    if (!self) return;
    --self->pendingSyncs_;
    self->syncWithLedger();
  });
}

// "Still shown" is "still there": a tab kept alive behind another page of the tab view goes on syncing.
void LeaseTab::syncWithLedger() {
  if (saving_) return;
  auto ledger = ledgerBloc();
  const auto* loaded = ledger ? std::get_if<LedgerLoaded>(&ledger->state()) : nullptr;
  if (!loaded || !loaded->data) return;
  const TenantModel* tenant = nullptr;
  for (const auto& t : loaded->tenants())
    if (t.propertyId == propertyId_) {
      tenant = &t;
      break;
    }
  std::optional<ContractModel> contract;
  for (const auto& c : loaded->contracts())
    if (c.propertyId == propertyId_ && !c.contractEndedOn) {
      contract = c;
      break;
    }
  std::optional<AgreementModel> agreement;
  std::optional<PaymentModel> payment;
  if (contract) {
    for (const auto& a : loaded->agreements())
      if (a.contractId == contract->contractId) {
        agreement = a;
        break;
      }
    if (agreement)
      for (const auto& p : loaded->payments())
        if (p.agreementId == agreement->agreementId) {
          payment = p;
          break;
        }
  }
  contract_ = contract;
  agreement_ = agreement;
  payment_ = payment;
  hasTenant_ = tenant != nullptr;
  const bool hadLease = hasExistingLease_;
  hasExistingLease_ = contract && contract->contractId && !contract->contractId->empty();
  leaseActive_ = contract && !contract->contractEndedOn;
  if (hadLease && !hasExistingLease_) {
    resetForm();
  } else {
    // A document the user picked or removed is typed input too.
    if (!edited_.isEdited(kGovernmentContractKey)) {
      pickedDocument_.reset();
      removeDocument_ = false;
    }
    applyLease(contract_, agreement_, payment_);
    if (edited_.takeNewerData()) showNewerDataKept(this);
  }
  if (autoSection_) {
    if (!hasExistingLease_) leaseSectionFlag_->raise();
    else if (firstLoadPending_) leaseSectionFlag_->lower();
    fieldEditModes_[kSectionKey] = leaseSectionFlag_->value();
  }
  firstLoadPending_ = false;
  refresh();
}

void LeaseTab::applyLease(const std::optional<ContractModel>& contract, const std::optional<AgreementModel>& agreement,
                          const std::optional<PaymentModel>& payment) {
  // Fields the user has changed keep their input; the others take the loaded lease.
  const DateTime start = contract ? contract->contractStartDate : now();
  if (!startDate_ || !(*startDate_ == start)) edited_.fill(kStartDateKey, startDate_, std::optional<DateTime>(start));
  const bool mode = contract && contract->isDurationPreferred;
  edited_.fill(kDurationKey, durationMode_, mode);
  edited_.fill(kDurationKey, *duration_,
               mode && contract->contractEndDate
                   ? QString::number(monthsBetween(contract->contractStartDate, *contract->contractEndDate))
                   : QString());
  edited_.fill(kDurationKey, endDate_, contract ? contract->contractEndDate : std::nullopt);
  edited_.fill(kCycleKey, *cycle_, agreement && agreement->paymentCycle ? QString::number(*agreement->paymentCycle) : QString());
  // Shown as money is typed; saving it unchanged keeps the stored number (updateLease).
  edited_.fill(kRentKey, *rent_, agreement && agreement->rentPrice ? amountFieldText(*agreement->rentPrice) : QString());
  paymentDate_ = payment ? payment->actualPayedDate : std::nullopt;
}

void LeaseTab::resetForm() {
  startDate_ = now();
  duration_->clear();
  cycle_->clear();
  rent_->clear();
  endDate_.reset();
  durationMode_ = true;
  pickedDocument_.reset();
  removeDocument_ = false;
  edited_.clear();  // the lease the edits were for has ended
}

void LeaseTab::reloadLeaseData() {
  if (auto ledger = ledgerBloc()) ledger->add(FetchLedgerEvent{propertyId_});
  if (auto bloc = leaseBloc()) bloc->add(GetLeasesEvent{.sync = false});
}

// ---- form changes --------------------------------------------------------------------------------------------

void LeaseTab::setStartDate(const DateTime& date) {
  if (!startDate_ || !(*startDate_ == date)) edited_.markEdited(kStartDateKey);
  startDate_ = date;
  if (!durationMode_ && endDate_ && wallBefore(*endDate_, date)) {
    endDate_.reset();
    duration_->clear();
  }
  if (durationMode_) {
    if (const auto months = leaseIntOf(duration_->text()); months && *months > 0) endDate_ = addMonths(date, *months);
  }
  refresh();
}

void LeaseTab::applyPeriod(const LeasePeriodReport& report) {
  // The picker also reports what it was given (once it shows): only a change is the user's.
  const QString months = report.months ? QString::number(*report.months) : QString();
  if (report.durationMode != durationMode_ || !(report.endDate == endDate_) || months != duration_->text())
    edited_.markEdited(kDurationKey);
  durationMode_ = report.durationMode;
  endDate_ = report.endDate;
  if (report.months) setIfDifferent(*duration_, QString::number(*report.months));
  else duration_->clear();
  fieldErrors_.erase(kDurationKey);
  refresh();
}

void LeaseTab::setEditMode(const std::string& key, bool on) {
  fieldEditModes_[key] = on;
}

void LeaseTab::openLater(const std::string& key) {
  QPointer<LeaseTab> self(this);
  QTimer::singleShot(0, this, [self, key] {
    if (!self) return;
    self->setEditMode(key, true);
    self->refresh();
  });
}

void LeaseTab::toggleAllFields() {
  allFieldsOpen_ = !allFieldsOpen_;
  if (allFieldsOpen_) {
    leaseSectionFlag_->raise();
    for (const char* key : kMainFields) setEditMode(key, true);
    if (showMore_) setEditMode(kGovernmentContractKey, true);
  } else {
    leaseSectionFlag_->lower();
    for (const char* key : kMainFields) setEditMode(key, false);
    setEditMode(kGovernmentContractKey, false);
    showMore_ = false;
  }
  setEditMode(kSectionKey, leaseSectionFlag_->value());
  refresh();
}

void LeaseTab::toggleMoreFields() {
  showMore_ = !showMore_;
  if (showMore_) {
    if (!allFieldsOpen_) {
      allFieldsOpen_ = true;
      leaseSectionFlag_->raise();
      for (const char* key : kMainFields) setEditMode(key, true);
    }
    setEditMode(kGovernmentContractKey, true);
  } else {
    setEditMode(kGovernmentContractKey, false);
  }
  setEditMode(kSectionKey, leaseSectionFlag_->value());
  refresh();
}

// ---- saving --------------------------------------------------------------------------------------------------

bool LeaseTab::validateForm() {
  fieldErrors_.clear();
  const std::pair<const char*, std::optional<QString>> checks[] = {
      {kStartDateKey, validateLeaseStart(startDate_)},
      {kDurationKey, validateLeaseDuration(durationMode_, duration_->text(), endDate_)},
      {kCycleKey, validateLeaseCycle(cycle_->text())},
      {kRentKey, validateLeaseRent(rent_->text())}};
  bool valid = true;
  for (const auto& [key, message] : checks) {
    if (!message) continue;
    valid = false;
    fieldErrors_[key] = *message;
    openLater(key);
  }
  // The text editors show their own message under the field.
  for (const char* key : {kCycleKey, kRentKey})
    if (auto* f = field(key))
      if (auto* text = qobject_cast<CraftedTextField*>(f->editorView())) text->validate();
  return valid;
}

void LeaseTab::saveLease() {
  if (propertyId_.empty()) {
    showSnack(translate(QStringLiteral("Please select a property before saving a lease.")));
    return;
  }
  if (!validateForm()) {
    allFieldsOpen_ = false;
    leaseSectionFlag_->raise();
    setEditMode(kSectionKey, true);
    refresh();
    return;
  }
  if (!startDate_) {
    setEditMode(kStartDateKey, true);
    showSnack(translate(QStringLiteral("Start date is required")));
    refresh();
    return;
  }
  std::vector<PaymentModel> payments;
  auto ledger = ledgerBloc();
  if (const auto* loaded = ledger ? std::get_if<LedgerLoaded>(&ledger->state()) : nullptr; loaded && loaded->data)
    payments = loaded->payments();
  else if (payment_)
    payments = {*payment_};
  std::optional<DateTime> end = endDate_;
  const int cycle = leaseIntOf(cycle_->text()).value_or(1);
  int months = 0;
  if (durationMode_) {
    months = leaseIntOf(duration_->text()).value_or(0);
    if (months > 0) end = addMonths(*startDate_, months);
  }
  const auto result = LeaseValidator::validateLeaseConfiguration(
      agreement_ ? agreement_->agreementId : std::nullopt, months, payments, end, *startDate_, cycle,
      contract_ ? std::optional<DateTime>(contract_->contractStartDate) : std::nullopt);
  if (!result.isValid) {
    allFieldsOpen_ = true;
    leaseSectionFlag_->raise();
    setEditMode(result.fieldName ? result.fieldName->toStdString() : std::string(kDurationKey), true);
    refresh();
    QPointer<AppDialog> dialog;
    dialog = new AppDialog({.title = UiString("leaseValidation"),
                            .message = result.message.value_or(translate(QStringLiteral("Invalid Configuration"))),
                            .confirmLabel = "ok",
                            .cancelLabel = "cancel",
                            .onConfirm = [&dialog] { if (dialog) closeTopRoute(dialog); },
                            .icon = icons::warning()});
    QCoro::connect(showAppDialog(this, dialog), this, [](const std::optional<QVariant>&) {});
    return;
  }
  saving_ = true;
  autoSection_ = false;
  if (durationMode_ && months > 0) endDate_ = end;
  if (!hasExistingLease_ || !leaseActive_) createLease();
  else updateLease();
  refresh();
}

void LeaseTab::createLease() {
  auto bloc = leaseBloc();
  if (!bloc) return;
  std::optional<std::string> tenantId;
  auto ledger = ledgerBloc();
  if (const auto* loaded = ledger ? std::get_if<LedgerLoaded>(&ledger->state()) : nullptr; loaded && loaded->data)
    for (const auto& t : loaded->tenants())
      if (t.propertyId == propertyId_) {
        tenantId = t.tenantId;
        break;
      }
  CreateLeaseEvent event;
  event.contract.tenantId = tenantId;
  event.contract.propertyId = propertyId_;
  event.contract.propertyType = propertyType_;
  event.contract.contractStartDate = *startDate_;
  event.contract.isDurationPreferred = durationMode_;
  event.contract.contractEndDate = endDate_;
  if (const auto cycle = leaseIntOf(cycle_->text())) event.agreement.paymentCycle = *cycle;
  event.agreement.rentPrice = leaseRentOf(rent_->text());
  event.payment.actualPayedDate = paymentDate_;
  if (pickedDocument_) event.contractDocument = pickedDocument_->toStdString();
  const bool first = !hasExistingLease_;
  bloc->add(std::move(event));
  if (first && deps_.showcase) QCoro::connect(deps_.showcase->markCreateLeaseShown(), this, [] {});
}

void LeaseTab::updateLease() {
  auto bloc = leaseBloc();
  if (!bloc || !contract_) return;
  UpdateLeaseEvent event;
  event.contract = *contract_;
  event.contract.contractStartDate = *startDate_;
  event.contract.isDurationPreferred = durationMode_;
  event.contract.contractEndDate = endDate_;
  event.agreement = agreement_.value_or(AgreementModel{});
  const bool rentUntouched = event.agreement.rentPrice && rent_->text() == amountFieldText(*event.agreement.rentPrice);
  if (const auto rent = leaseRentOf(rent_->text()); rent && !rentUntouched) event.agreement.rentPrice = *rent;
  if (const auto cycle = leaseIntOf(cycle_->text())) event.agreement.paymentCycle = *cycle;
  event.payment = payment_ ? payment_->copyWith({.actualPayedDate = paymentDate_}) : PaymentModel{};
  if (payment_ && !paymentDate_) event.payment.actualPayedDate.reset();
  if (pickedDocument_) event.newContractDocument = pickedDocument_->toStdString();
  event.removeDocument = removeDocument_;
  bloc->add(std::move(event));
}

// ---- results -------------------------------------------------------------------------------------------------

void LeaseTab::onLeaseState(const LeaseState& state) {
  refreshButtons();
  if (const auto* ok = std::get_if<LeaseSuccess>(&state)) {
    const LeaseAction action = ok->action;
    if (action != LeaseAction::createLease && action != LeaseAction::updateLease &&
        action != LeaseAction::terminateLease && action != LeaseAction::deleteContract)
      return;
    saving_ = false;
    autoSection_ = true;
    edited_.clear();  // saved: the form follows the stored lease again
    showLeaseActionMessage(this, action);
    QPointer<LeaseTab> self(this);
    auto finish = [self] {
      if (self) self->reloadLeaseData();
    };
    if (action != LeaseAction::createLease) {
      finish();
      return;
    }
    if (deps_.showcase) QCoro::connect(deps_.showcase->markCreateLeaseShown(), this, [] {});
    auto afterAd = [self, finish] {
      if (self && self->onTabChange_) self->onTabChange_(3);
      finish();
    };
    if (deps_.showInterstitial) QCoro::connect(deps_.showInterstitial(this), this, afterAd);
    else afterAd();
    return;
  }
  if (std::holds_alternative<LeasesLoaded>(state)) {
    if (!saving_) syncWithLedger();
    return;
  }
  if (const auto* error = std::get_if<LeaseError>(&state)) {
    showErrorMessage(QString::fromStdString(error->message));
    saving_ = false;
    autoSection_ = true;
    refresh();
  }
}

// ---- ending --------------------------------------------------------------------------------------------------

void LeaseTab::terminateOrDelete() {
  QPointer<LeaseTab> self(this);
  if (!payment_) {
    QCoro::connect(confirmContractDeletion(
                       this, contract_, payment_.has_value(), deps_.view,
                       [self](const QString& text) { if (self) self->showSnack(text); },
                       [self] {
                         if (!self) return;
                         self->saving_ = true;
                         self->autoSection_ = false;
                       }),
                   this, [] {});
    return;
  }
  std::vector<PaymentModel> payments;
  auto ledger = ledgerBloc();
  if (const auto* loaded = ledger ? std::get_if<LedgerLoaded>(&ledger->state()) : nullptr; loaded && loaded->data && agreement_)
    for (const auto& p : loaded->payments())
      if (p.agreementId == agreement_->agreementId && p.actualPayedDate) payments.push_back(p);
  if (payments.empty() && payment_) payments.push_back(*payment_);
  if (!contract_) return;
  QCoro::connect(confirmLeaseTermination(agreement_.value_or(AgreementModel{}), std::move(payments), this, *contract_,
                                         deps_.view),
                 this, [] {});
}

// ---- messages ------------------------------------------------------------------------------------------------

void LeaseTab::showSnack(const QString& text) { CraftedFlush::show(this, text, {.isInfo = true, .duration = kSnackDuration}); }

void LeaseTab::showErrorMessage(const QString& message) { showToast(this, message, {.isError = true}); }

}  // namespace tenvora

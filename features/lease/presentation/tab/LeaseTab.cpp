/*
 * Shows one unit's lease as a summary card above an editable form and keeps both in step with the
 * lease and ledger state holders. A ledger state redraws the tab at once, and a loaded one also
 * schedules a delayed refill of the form, while lease states go to their own handler. Handlers
 * change members and then call refresh(), which derives the visible page, dimming, texts, edit
 * modes and buttons from them. build() has to run before the first refresh(), which uses most of
 * the widgets without a null check.
 */
#include "features/lease/presentation/tab/LeaseTab.h"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/calendar/DateDisplay.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/SectionCard.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/keyboard/DefaultAction.h"
#include "core/ui/messages/CraftedFlush.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/tour/GuidedTour.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "core/ui/tour/TourTarget.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/LeaseEvent.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/lease/presentation/ending/LeaseEnding.h"
#include "features/lease/presentation/tab/LeaseFormRules.h"
#include "features/lease/presentation/tab/LeasePeriodPicker.h"
#include "features/lease/presentation/tab/LeaseSummaryCard.h"

namespace tenvora {

namespace {

constexpr auto kSnackDuration = std::chrono::milliseconds(4000);
constexpr int kDimDurationMs = 200;
constexpr const char* kLeaseCardTourKey = "leaseDetailsCard";
constexpr const char* kCreateLeaseTourKey = "createLeaseButton";
const char* const kFieldKeys[] = {kStartDateKey, kDurationKey, kCycleKey, kRentKey, kGovernmentContractKey, kSectionKey};

// The toggle is made without a label; refresh() sets it, since the word depends on the current
// state.
CraftedButton* textToggle(QWidget* parent, std::function<void()> onPressed) {
  return new CraftedButton({.onPressed = std::move(onPressed),
                            .labelColor = [] { return theme().primary; },
                            .fontSize = 12,
                            .padding = {8, 4, 8, 4},
                            .transparent = true},
                           parent);
}

}  // namespace

LeaseTab::LeaseTab(std::string propertyId, PropertyType propertyType, LeaseTabDeps deps, TabRequest onTabChange,
                   QWidget* parent)
    : QWidget(parent),
      propertyId_(std::move(propertyId)),
      propertyType_(propertyType),
      deps_(std::move(deps)),
      onTabChange_(std::move(onTabChange)) {
  // now() uses the clock without a check, so the fallback has to be in place before startDate_ is
  // set below.
  if (!deps_.view.clock) deps_.view.clock = systemClock();
  duration_ = new TextController({}, this);
  cycle_ = new TextController({}, this);
  rent_ = new TextController({}, this);
  leaseSectionFlag_ = new FlagNotifier(false, this);
  startDate_ = now();
  for (const char* key : kFieldKeys) fieldEditModes_[key] = true;
  build();

  // Callbacks handed to other objects hold this guarded pointer, which turns null when the tab is
  // destroyed, so a late call does nothing.
  QPointer<LeaseTab> self(this);
  // A change of text in one of these controllers redraws the rows and hands the summary card new
  // inputs.
  for (TextController* c : {duration_, cycle_, rent_})
    connect(c, &TextController::textChanged, this, [this] { refresh(); });
  edited_.track(kDurationKey, *duration_);
  edited_.track(kCycleKey, *cycle_);
  edited_.track(kRentKey, *rent_);
  if (auto bloc = leaseBloc()) {
    // Listening starts before the event is added, so the states that the event leads to reach the
    // tab. The ledger below follows the same order.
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
  // The title and values such as "notSet" are stored as already translated text, so a language
  // change has to set them again.
  languageSubscription_ = onUiTextsChanged([self] {
    if (self) self->refresh();
  });
  // Fills the labels that build() left empty. With firstLoadPending_ still true and no ledger
  // error, this shows the blank page under the progress bar.
  refresh();
}

LeaseTab::~LeaseTab() = default;

// The state holder is looked up on each call and is null when no provider was given, so callers
// check the result before using it.
std::shared_ptr<LeaseBloc> LeaseTab::leaseBloc() const { return deps_.view.leaseBloc ? deps_.view.leaseBloc() : nullptr; }

std::shared_ptr<LedgerBloc> LeaseTab::ledgerBloc() const {
  return deps_.view.ledgerBloc ? deps_.view.ledgerBloc() : nullptr;
}

DateTime LeaseTab::now() const { return deps_.view.clock->now(); }

void LeaseTab::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Qt sends a show event each time the tab comes back into view; the flag limits the ledger sync
  // and the tour request to the first one.
  if (shownOnce_) return;
  shownOnce_ = true;
  QPointer<LeaseTab> self(this);
  // The zero timer puts the sync off until control is back in the event loop, after this show
  // event has been handled.
  QTimer::singleShot(0, this, [self] {
    if (self) self->syncWithLedger();
  });
  if (deps_.showcase)
    runTourOnceAfterFirstFrame(this, deps_.showcase, ShowcaseFlags::kLeaseDetails, [self] {
      // Only marks the tour as due and tries once. If the content page is not up yet, the call in
      // refresh() tries again later.
      if (!self) return;
      self->tourDue_ = true;
      self->maybeStartLeaseTour();
    });
}

// The tour waits for the content: while the first load is pending its targets are not shown.
void LeaseTab::maybeStartLeaseTour() {
  if (!tourDue_ || stack_->currentIndex() != 2 || !isVisible()) return;
  // Cleared before the start is queued: refresh() may run again before the timer fires and would
  // otherwise queue a second tour.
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
  // An equal minimum and maximum make Qt show a busy bar without a percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  root->addWidget(progress_);

  // Pages are chosen by index, so the order of the addWidget calls matters: 0 is blank, 1 the
  // error view, 2 the content. refresh() and maybeStartLeaseTour() rely on these numbers.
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

  // The card and the expansion tile below share leaseSectionFlag_, so there is a single open or
  // closed state for the form.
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
                                      // Closing the section also forgets that the fields were
                                      // expanded, so the header toggle reads "expand" again.
                                      if (!expanded) self->allFieldsOpen_ = false;
                                      self->refresh();
                                    }});
  // The flag can change without a click on the tile, for example through the primary button, whose
  // label depends on it.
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
  // The gap is a widget, not layout spacing, so that it can be hidden with the end button and the
  // primary button then fills the row.
  footerGap_ = new QWidget(footer);
  footerGap_->setFixedWidth(12);
  // With an existing lease and a closed section, a press only opens the form; otherwise it saves.
  // refreshButtons() picks the label by the same two conditions, so change both together.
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
  // The scroll area takes ownership of content_, which was created without a parent.
  scroll->setWidget(content_);
  stack_->addWidget(scroll);
  // Half opacity as a veil of the page colour over the content: it also takes every input, and it does not
  // nest a second graphics effect over the summary card's blur.
  veil_ = new DimVeil(scroll->viewport());
  veil_->hide();
}

// ---- state to view ---------------------------------------------------------------------------------------------

bool LeaseTab::isDimmed() const { return !hasTenant_ && !hasExistingLease_; }

// Without a ledger there is nothing that could have failed, so the result is false.
bool LeaseTab::showsErrorView() const {
  auto ledger = ledgerBloc();
  return ledger && std::holds_alternative<LedgerError>(ledger->state());
}

bool LeaseTab::sectionOpen() const { return leaseSectionFlag_->value(); }

QString LeaseTab::titleText() const {
  // An existing lease that is not active still gets the "addLeaseDetails" title, since both flags
  // are needed.
  return translate(hasExistingLease_ && leaseActive_ ? "leaseDetails" : "addLeaseDetails");
}

void LeaseTab::refresh() {
  auto ledger = ledgerBloc();
  const bool loading = ledger && std::holds_alternative<LedgerLoading>(ledger->state());
  const bool error = showsErrorView();
  // The bar and the page follow different rules. During a reload after the first load, loading is
  // true and firstLoadPending_ false, so the bar runs while page 2 stays visible.
  progress_->setVisible(loading || firstLoadPending_);
  // An error wins over a pending first load, so a failed load shows the retry button and not the
  // blank page.
  stack_->setCurrentIndex(error ? 1 : firstLoadPending_ ? 0 : 2);
  maybeStartLeaseTour();

  const bool dimmed = isDimmed();
  veil_->fadeTo(dimmed ? 0.5 : 0.0, kDimDurationMs);
  // The veil lies only on top of the content; disabling the widgets as well keeps keyboard input
  // out of them.
  content_->setEnabled(!dimmed);

  title_->setPlainText(titleText());
  // The labels name what the next press does, so an opened state reads "less" or "collapse".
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
    // A saved document counts only with a non-empty address and no removal requested. With an
    // address and removeDocument_ set, the row reads "notSet"; a new pick makes it "selected" in
    // either case.
    const bool uploaded = contract_ && contract_->governmentContractUrl && !contract_->governmentContractUrl->empty() && !removeDocument_;
    f->setValue(translate(pickedDocument_ ? "selected" : uploaded ? "uploaded" : "notSet"));
    f->setVisible(showMore_);
  }
  refreshDocumentEditor();
  // refresh() runs on every text change, so setEditing is called only where the mode differs and a
  // field in use is not switched again.
  for (const auto& [key, f] : fields_)
    if (f->isEditing() != editMode(key)) f->setEditing(editMode(key));

  // A recorded payment date locks the start date and shows the note that goes with it.
  const bool paid = paymentDate_.has_value();
  startPicker_->setFieldEnabled(!paid);
  startPicker_->setInitialDate(startDate_);
  startNote_->setVisible(paid);
  // The picker needs a start, so an unset one becomes the current time. The end comes from the
  // saved contract, not from the form's endDate_.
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
  // The pointer looks into the state holder's current state, so it must not be kept beyond this
  // call. It is null when no lease action is running.
  const LeaseLoading* loading = bloc ? std::get_if<LeaseLoading>(&bloc->state()) : nullptr;
  // Comparing the action puts the loading mark only on the button whose work is running, not on
  // both.
  auto busy = [loading](LeaseAction action) { return loading && loading->action == action; };
  const bool open = hasExistingLease_ && leaseActive_;
  terminate_->setVisible(open);
  footerGap_->setVisible(open);
  if (open) {
    // Whether a payment exists decides between terminating and deleting. terminateOrDelete()
    // branches on the same member, so label and action agree.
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
    // In this state the button only opens the form, so a loading mark left from a save is cleared
    // when the section closes.
    primary_->setLoading(false);
  } else {
    primary_->setLabel(UiString("save"));
    primary_->setLoading(busy(LeaseAction::updateLease));
  }
}

// ---- ledger to form ------------------------------------------------------------------------------------------

void LeaseTab::onLedgerState() {
  // Comes before the checks below so that loading and error states, which return there, are drawn
  // too.
  refresh();
  auto ledger = ledgerBloc();
  // While saving_ is set no refill is scheduled, which leaves the form's values in place during
  // the save.
  if (!ledger || !std::holds_alternative<LedgerLoaded>(ledger->state()) || saving_) return;
  QPointer<LeaseTab> self(this);
  // Each load counts its own refill: two loads in quick succession give 2, and each timer takes
  // one off just before it syncs. The timer is bound to the tab and does not fire after its
  // destruction.
  ++pendingSyncs_;
  QTimer::singleShot(deps_.view.timings.ledgerSync, this, [self] {
    if (!self) return;
    --self->pendingSyncs_;
    self->syncWithLedger();
  });
}

// ---- ending --------------------------------------------------------------------------------------------------

void LeaseTab::terminateOrDelete() {
  QPointer<LeaseTab> self(this);
  // Without a payment the contract is deleted; the rest of the method, for a lease with a payment,
  // ends it by termination.
  if (!payment_) {
    QCoro::connect(confirmContractDeletion(
                       this, contract_, payment_.has_value(), deps_.view,
                       [self](const QString& text) { if (self) self->showSnack(text); },
                       [self] {
                         // Once this runs, saving_ makes onLedgerState() skip its refills.
                         if (!self) return;
                         self->saving_ = true;
                         self->autoSection_ = false;
                       }),
                   this, [] {});
    return;
  }
  std::vector<PaymentModel> payments;
  auto ledger = ledgerBloc();
  // Collects this agreement's payments that have an actual payment date. Of three payments, one
  // for another agreement and one without that date, a single one is passed on. Without loaded
  // data or an agreement the list stays empty.
  if (const auto* loaded = ledger ? std::get_if<LedgerLoaded>(&ledger->state()) : nullptr; loaded && loaded->data && agreement_)
    for (const auto& p : loaded->payments())
      if (p.agreementId == agreement_->agreementId && p.actualPayedDate) payments.push_back(p);
  // Falls back to the form's own payment, which is set here because the branch above returned
  // otherwise.
  if (payments.empty() && payment_) payments.push_back(*payment_);
  // The contract is dereferenced below, so without one nothing happens. A missing agreement is
  // tolerated and replaced by an empty model.
  if (!contract_) return;
  QCoro::connect(confirmLeaseTermination(agreement_.value_or(AgreementModel{}), std::move(payments), this, *contract_,
                                         deps_.view),
                 this, [] {});
}

// ---- messages ------------------------------------------------------------------------------------------------

void LeaseTab::showSnack(const QString& text) { CraftedFlush::show(this, text, {.isInfo = true, .duration = kSnackDuration}); }

void LeaseTab::showErrorMessage(const QString& message) { showToast(this, message, {.isError = true}); }

}  // namespace tenvora

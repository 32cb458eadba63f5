/*
 * Builds the page's fixed frame once and then keeps it in step with new inputs, lease states,
 * language changes and scrolling. Most changes end in rebuildHeader and rebuildList, while a
 * change that touches only the progress bar or the logs stops before them. A successful lease
 * action asks the blocs for fresh data, part of it through the task queue, whose finish rebuilds
 * the list again. Callbacks that may outlive the page hold a QPointer to it or copies of what they
 * need.
 */
#include "features/payments/presentation/ledger/ContractHistoryPage.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

#include "core/l10n/Translate.h"
#include "core/ui/animated/ScrollToTopButton.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/expansion/AppExpansionTile.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/search/AppSearchField.h"
#include "core/ui/text/UiText.h"
#include "core/ui/tour/GuidedTour.h"
#include "core/ui/tour/ShowcaseFlags.h"
#include "core/ui/widgets/PullToRefresh.h"
#include "core/ui/widgets/ReloadWait.h"
#include "features/lease/presentation/LeaseActionMessages.h"
#include "features/payments/domain/PaymentRecorder.h"
#include "features/payments/presentation/ContractCompletion.h"
#include "features/payments/presentation/ContractPaymentsPanel.h"
#include "features/payments/presentation/PaymentsTable.h"
#include "features/payments/presentation/SheetPaymentPrompts.h"
#include "features/payments/presentation/ledger/ContractHistoryParts.h"
#include "features/payments/presentation/ledger/LedgerContractStats.h"
#include "features/payments/presentation/ledger/LedgerTaskQueue.h"

namespace tenvora {

namespace {

constexpr int kFocusScrollMs = 500;

// Success of one of these actions makes the page fetch again. Anything else, including actions
// added to the enum later, falls to the default and causes no reload.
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

}  // namespace

ContractHistoryPage::ContractHistoryPage(Inputs inputs, LedgerPageServices services, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)), s_(std::move(services)) {
  // Comes first because the queue, the prompts, the recorder and the hide timer below are all
  // handed this clock.
  if (!s_.clock) s_.clock = systemClock();
  showHistory_ = in_.startInHistory;
  // Set before the first rebuildList, so the contract in focus counts as expanded when its section
  // is first built.
  if (in_.focusContractId) expanded_[*in_.focusContractId] = true;
  queue_ = new LedgerTaskQueue(s_.ledgerBloc, s_.clock, this);
  prompts_ = std::make_unique<SheetPaymentPrompts>(SheetPaymentPrompts::Options{
      .context = this, .leaseBloc = s_.leaseBloc, .formatAmount = s_.formatAmount, .clock = s_.clock});
  // The recorder is handed *prompts_, so the prompts must exist first. They are also declared
  // first in the class, which means they are destroyed after the recorder. The lambda holds the
  // bloc itself and not the page.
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
  // An empty range turns a Qt progress bar into a busy indicator without a percentage.
  progress_->setRange(0, 0);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(3);
  column_->addWidget(progress_);
  scroll_ = new QScrollArea(this);
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  column_->addWidget(scroll_, 1);

  // A child of the page outside the layout, so it can float over the list; resizeEvent gives it
  // its place. It must exist before the first rebuildList, which raises it.
  scrollTop_ = new ScrollToTopButton(scroll_->verticalScrollBar(), this);
  scrollTop_->hide();
  hideTimer_ = new PausableTimer(s_.clock, kScrollTopHide, [this] { setScrollTopVisible(false); }, this);
  connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, &ContractHistoryPage::onScrolled);

  // The sections' pull-to-refresh: a drag or the wheel at the top, F5 and the header's refresh button.
  pull_ = new PullToRefresh([this] { return scroll_->verticalScrollBar()->value() == 0; },
                            [this] { return refreshLedgerAndWait(); }, scroll_);
  // The viewport is watched because that is where a scroll area receives its mouse and wheel
  // events.
  pull_->watch(scroll_->viewport());
  pull_->refreshOnKey(this);

  QPointer<ContractHistoryPage> self(this);
  leaseSubscription_ = s_.leaseBloc->listen([self](const LeaseState& state) {
    if (self) self->onLeaseState(state);
  });
  // The built sections are dropped between the two rebuilds because their look and rows can be
  // equal in the new language; rebuildList would then reuse them with the old texts.
  languageSubscription_ = onUiTextsChanged([self] {
    if (!self) return;
    self->rebuildHeader();
    self->dropBuiltSections();
    self->rebuildList();
  });
  // Last in the constructor, since these two use the header, the progress bar, the scroll area and
  // the floating button created above.
  rebuildHeader();
  rebuildList();
}

// The flag is shared, so a callback that keeps a copy of the pointer can still read it after the
// page is gone.
ContractHistoryPage::~ContractHistoryPage() { *alive_ = false; }

// Compares old and new inputs before the move overwrites in_. With the same ledger and refreshing
// going from false to true, only the progress bar changes and the list is left alone. A new ledger
// object leads to a full rebuild, in which rebuildList still keeps unchanged sections.
void ContractHistoryPage::setInputs(Inputs inputs) {
  const bool sameData = inputs.data == in_.data;
  const bool sameNames = inputs.properties.size() == in_.properties.size();
  const bool refreshingOnly = sameData && sameNames && inputs.refreshing != in_.refreshing;
  // Only the export reads the logs: new logs alone redraw nothing.
  const bool logsOnly = sameData && sameNames && inputs.refreshing == in_.refreshing && inputs.logs != in_.logs;
  // The values from construction are carried over; scrollToFocus may run after this call and reads
  // the focus from in_.
  inputs.startInHistory = in_.startInHistory;
  inputs.focusContractId = in_.focusContractId;
  in_ = std::move(inputs);
  if (!sameData) pastPayments_->onLedgerLoaded();
  progress_->setVisible(in_.refreshing);
  if (refreshingOnly || logsOnly) return;
  rebuildHeader();
  rebuildList();
}

LeaseViewServices ContractHistoryPage::viewServices() const {
  LeaseViewServices view = s_.view;
  // The getters hold the shared pointers by value, so a flow that keeps the returned services does
  // not depend on the page for its blocs. The formatter is filled in only if the given services
  // have none.
  view.leaseBloc = [lease = s_.leaseBloc] { return lease; };
  view.ledgerBloc = [ledger = s_.ledgerBloc] { return ledger; };
  view.clock = s_.clock;
  if (!view.formatAmount) view.formatAmount = s_.formatAmount;
  return view;
}

void ContractHistoryPage::onLeaseState(const LeaseState& state) {
  // The guard is given each state, before the filtering below, so it also sees those the page
  // itself ignores.
  pastPayments_->onLeaseState(state);
  if (const auto* success = std::get_if<LeaseSuccess>(&state); success && reactsTo(success->action)) {
    // Processing marks are cleared before the rebuild, which also gives the user a response before
    // the new ledger arrives.
    recorder_->clearProcessing();
    rebuildList();
    s_.ledgerBloc->add(ResetLedgerEvent{});
    s_.ledgerBloc->add(FetchLedgerEvent{std::nullopt});
    s_.leaseBloc->add(GetLeasesEvent{std::nullopt, false});
    showLeaseActionMessage(this, success->action);
    auto ledger = s_.ledgerBloc;
    const std::string unit = in_.propertyId;
    // The direct fetch above names no unit. The page's own unit is fetched through the queue,
    // after a reset queued just before it. The tasks hold the bloc and the unit by value and so do
    // not need the page.
    queue_->append([ledger] { ledger->add(ResetLedgerEvent{}); });
    s_.leaseBloc->add(GetLeasesEvent{std::nullopt, false});
    queue_->append([ledger, unit] { ledger->add(FetchLedgerEvent{unit}); });
    runTaskQueue();
  } else if (const auto* error = std::get_if<LeaseError>(&state); error && !isTenantAction(error->action)) {
    // After an error the ledger is kept and nothing is fetched: the page only leaves its
    // processing state and shows the message.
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
      // An error counts as an answer too, otherwise a failed fetch would keep the refresh waiting.
      // Other ledger states are passed over.
      if (std::holds_alternative<LedgerLoaded>(state) || std::holds_alternative<LedgerError>(state)) answered();
    });
  });
  ledger->add(FetchLedgerEvent{in_.propertyId});
  co_await ReloadWait::untilAnswered(wait);
}

// Each movement stops the timer and, while the button is visible, starts it again, so the button
// goes kScrollTopHide after the last movement. The threshold itself still counts as the top: at
// 100 the button is hidden, at 101 it shows. If the timer has hidden it, the next movement below
// the threshold brings it back.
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
  // Clicks pass through to the list while the button is not meant to be used.
  scrollTop_->setAttribute(Qt::WA_TransparentForMouseEvents, !visible);
}

void ContractHistoryPage::resizeEvent(QResizeEvent*) {
  const QSize hint = scrollTop_->sizeHint();
  // Keeps a 16 pixel gap to the right and bottom edges: a page 400 wide with a button 48 wide puts
  // it at x = 336.
  scrollTop_->setGeometry(width() - hint.width() - 16, height() - hint.height() - 16, hint.width(), hint.height());
  scrollTop_->raise();
}

void ContractHistoryPage::showEvent(QShowEvent*) {
  // Qt sends a show event each time the page is shown again, but the focus scroll and the tour
  // belong to the first one.
  if (shownOnce_) return;
  shownOnce_ = true;
  QPointer<ContractHistoryPage> self(this);
  // Queued so that the scroll starts after the current show event has been handled.
  QMetaObject::invokeMethod(this, [self] { if (self) self->scrollToFocus(); }, Qt::QueuedConnection);
  if (s_.showcase)
    runTourOnceAfterFirstFrame(this, s_.showcase, ShowcaseFlags::kLedger, [self] { if (self) self->startLedgerTour(); });
}

void ContractHistoryPage::scrollToFocus() {
  if (focusScrolled_ || !in_.focusContractId) return;
  QWidget* section = sectionOf(*in_.focusContractId);
  if (!section) return;
  // Set only once the section is found, so a call that comes too early does not use up the one
  // scroll.
  focusScrolled_ = true;
  // Applies a pending layout now; without it section->y() could still be the position from before
  // the rebuild.
  listBody_->layout()->activate();
  QScrollBar* bar = scroll_->verticalScrollBar();
  // Leaves 8 pixels above the section and stays within the bar's range: a section at 520 asks for
  // 512, but with a maximum of 400 the scroll ends at 400.
  const int target = std::clamp(section->y() - 8, bar->minimum(), bar->maximum());
  auto* motion = new QVariantAnimation(this);
  QEasingCurve curve(QEasingCurve::BezierSpline);
  // The two control points give the usual ease-in-out curve, slow at both ends; the last point
  // must be (1, 1) for the motion to finish at its end value.
  curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
  motion->setEasingCurve(curve);
  motion->setDuration(kFocusScrollMs);
  motion->setStartValue(bar->value());
  motion->setEndValue(target);
  QPointer<QScrollBar> barGuard(bar);
  connect(motion, &QVariantAnimation::valueChanged, this, [barGuard](const QVariant& v) {
    if (barGuard) barGuard->setValue(v.toInt());
  });
  // The animation deletes itself when it ends, so no pointer to it is kept.
  motion->start(QAbstractAnimation::DeleteWhenStopped);
}

void ContractHistoryPage::startLedgerTour() {
  // The stops follow the order of this list: card, panel, then table.
  startTour(this, {kLedgerCardTourKey, kLedgerPanelTourKey, kLedgerTableTourKey});
}

}  // namespace tenvora

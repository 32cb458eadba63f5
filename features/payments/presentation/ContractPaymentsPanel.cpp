/*
 * Shows a contract's rent and payment cycle and turns a press on record into a date handed to the
 * owner. A press first checks whether the contract is fully paid, then lets the owner offer past
 * payments, then asks the recorder for a date. Presses made while that offer is open wait in a
 * queue. Edited terms and chosen dates leave through the callbacks in the options, so the panel's
 * own copies of agreement and payments stay as they were until the owner acts.
 */
#include "features/payments/presentation/ContractPaymentsPanel.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/calendar/format/AmountFieldText.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/payments/presentation/PaymentValueDialog.h"
#include "features/payments/presentation/SheetPaymentPrompts.h"
#include "features/payments/domain/ContractCompletion.h"
#include "features/payments/domain/PaymentRecorder.h"

namespace tenvora {

// Works on a copy, so the caller's agreement keeps its old rent. The payment in the event carries
// just the agreement id, its other fields left at their defaults.
UpdateLeaseEvent updateRentPrice(const ContractModel& contract, const AgreementModel& agreement, double value) {
  AgreementModel changed = agreement;
  changed.rentPrice = value;
  PaymentModel payment;
  payment.agreementId = agreement.agreementId;
  return UpdateLeaseEvent{contract, changed, payment};
}

UpdateLeaseEvent updatePaymentCycle(const ContractModel& contract, const AgreementModel& agreement, std::int64_t value) {
  AgreementModel changed = agreement;
  changed.paymentCycle = value;
  PaymentModel payment;
  payment.agreementId = agreement.agreementId;
  return UpdateLeaseEvent{contract, changed, payment};
}

namespace {

// Hands the button back through the reference so its label can be set later; the returned box is
// its parent and deletes it.
QWidget* termCell(const QString& captionKey, CraftedButton*& button, std::function<void()> onTap, QWidget* parent) {
  auto* box = new QWidget(parent);
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  auto* caption = new TextView(box);
  caption->setFont(appFont(12, 500));
  caption->setTextKey(captionKey);
  column->addWidget(caption);
  button = new CraftedButton({.label = QStringLiteral("..."),
                              .onPressed = std::move(onTap),
                              .trailingIcon = icons::tune(),
                              .labelColor = [] { return theme().onSurface; },
                              .fontSize = 15,
                              .fontWeight = 700,
                              .alignment = Qt::AlignLeft,
                              .radius = 8,
                              .outlined = true},
                             box);
  column->addWidget(button);
  return box;
}

}  // namespace

ContractPaymentsPanel::ContractPaymentsPanel(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  // Defaults go in before the prompts and recorder are built, since both are given o_.clock.
  if (!o_.editValue) o_.editValue = showPaymentValueDialog;
  if (!o_.clock) o_.clock = systemClock();
  setObjectName("contractPaymentsPanel");
  // Must come before the recorder, which is constructed from *prompts_.
  prompts_ = std::make_unique<SheetPaymentPrompts>(SheetPaymentPrompts::Options{
      .context = this, .leaseBloc = o_.leaseBloc, .onCompleted = o_.onContractCompleted,
      .formatAmount = o_.formatAmount, .clock = o_.clock});
  // The panel never records itself: its chosen date goes to the owner.
  recorder_ = std::make_unique<PaymentRecorder>([](LeaseEvent) {}, *prompts_, o_.clock);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (o_.termsCard) {
    o_.termsCard->setParent(this);
    column->addWidget(o_.termsCard);
  } else if (o_.showTerms) {
    QPointer<ContractPaymentsPanel> self(this);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(12);
    row->addWidget(termCell("rentPrice", rentCell_, [self] { if (self) self->editRentPrice(); }, this), 1);
    row->addWidget(termCell("paymentCycle", cycleCell_, [self] { if (self) self->editPaymentCycle(); }, this), 1);
    column->addLayout(row);
    cycleCell_->setLabel(QString::number(o_.agreement.paymentCycle.value_or(1)));
    refreshRent();
  }
}

ContractPaymentsPanel::~ContractPaymentsPanel() = default;

// The panel may be destroyed while the text is being formatted. The formatter is therefore copied
// into the coroutine, and the guarded pointer is tested before the label is touched.
QCoro::Task<> ContractPaymentsPanel::refreshRent() {
  QPointer<ContractPaymentsPanel> self(this);
  AmountFormatter format = o_.formatAmount;
  // The rent tile's figure stands without a currency.
  const QString text = co_await displayAmountText(format, o_.agreement.rentPrice.value_or(0.0), false);
  if (self && self->rentCell_) self->rentCell_->setLabel(text);
}

bool ContractPaymentsPanel::isContractFullyPaid() const { return tenvora::isContractFullyPaid(o_.contract, o_.payments); }

void ContractPaymentsPanel::setPayments(std::vector<PaymentModel> payments) { o_.payments = std::move(payments); }

void ContractPaymentsPanel::onRecordPayment() {
  if (isContractFullyPaid()) {
    // A fully paid contract ends here: the completion prompt gets the contract, agreement and
    // duration, and no recording starts.
    DueEntry entry;
    entry.contract = o_.contract;
    entry.agreement = o_.agreement;
    entry.contractDuration = contractDurationMonths(o_.contract);
    prompts_->completed(entry);
    return;
  }
  QPointer<ContractPaymentsPanel> self(this);
  auto run = [self] {
    if (!self) return;
    // Stays set until the owner's callback calls next or ended; until then further presses are
    // queued.
    self->busy_ = true;
    auto next = [self] {
      if (!self) return;
      // Cleared before recording starts, because finishAction returns early while busy_ is set and
      // a waiting press would not run.
      self->busy_ = false;
      self->startRecordPayment();
    };
    // A press waiting behind the offer would offer the same cycles again: it is dropped.
    auto ended = [self] {
      if (!self) return;
      self->busy_ = false;
      self->pending_.clear();
    };
    if (self->o_.recordPastPayments) self->o_.recordPastPayments(self, next, ended);
    else next();
  };
  // With two presses during one offer, the second waits here; after next and a chosen date,
  // finishAction runs it and it makes its own offer.
  if (busy_) {
    pending_.push_back(run);
    return;
  }
  run();
}

void ContractPaymentsPanel::startRecordPayment() {
  QPointer<ContractPaymentsPanel> self(this);
  auto onDate = [self](const DateTime& date) {
    if (!self) return;
    if (self->o_.onRecordWithDate) self->o_.onRecordWithDate(date);
    self->finishAction();
  };
  recorder_->startPanelRecording(o_.contract, o_.agreement, o_.payments, o_.startDate, onDate);
}

void ContractPaymentsPanel::finishAction() {
  if (busy_) return;
  if (pending_.empty()) return;
  // Taken off the queue before it runs, since the action can itself clear pending_ through ended.
  auto next = std::move(pending_.front());
  pending_.pop_front();
  next();
}

QCoro::Task<> ContractPaymentsPanel::editRentPrice() {
  QPointer<ContractPaymentsPanel> self(this);
  EditValueOpener open = o_.editValue;
  const double stored = o_.agreement.rentPrice.value_or(0.0);
  const auto saved = co_await open(this, QStringLiteral("rentPrice"), amountFieldText(stored));
  if (!self || !saved) co_return;
  const double value = amountFromField(*saved, stored);
  // Compared with the agreement as it stands after the dialog, not with the value read before it
  // opened, so an unchanged rent sends nothing.
  if (value == self->o_.agreement.rentPrice.value_or(0.0)) co_return;
  if (self->o_.onRentPriceChanged) self->o_.onRentPriceChanged(value);
}

QCoro::Task<> ContractPaymentsPanel::editPaymentCycle() {
  QPointer<ContractPaymentsPanel> self(this);
  EditValueOpener open = o_.editValue;
  const QString initial = QString::number(o_.agreement.paymentCycle.value_or(1));
  const auto saved = co_await open(this, QStringLiteral("paymentCycle"), initial);
  if (!self || !saved) co_return;
  bool ok = false;
  const qlonglong value = saved->trimmed().toLongLong(&ok);
  // " 3 " is trimmed and accepted as 3, while "abc", "0" and "-2" are dropped. An unset cycle
  // counts as 1, so entering 1 there reports no change.
  if (!ok || value < 1 || value == self->o_.agreement.paymentCycle.value_or(1)) co_return;
  if (self->o_.onPaymentCycleChanged) self->o_.onPaymentCycleChanged(value);
}

}  // namespace tenvora

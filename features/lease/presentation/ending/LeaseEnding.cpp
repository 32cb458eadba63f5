/*
 * Ends or deletes a lease contract after asking the user, and offers an overstay fee before the
 * ending when one is due. Termination runs from a confirmation to the overstay calculation and,
 * unless the contract can end at once, to a fee sheet; the ending itself travels along as a
 * callback, so each stage decides only whether and when to run it. Collecting the fee sends a
 * payment event and leaves a helper object listening to the lease bloc, which runs the callback
 * after a success. Deletion has its own confirmation, followed by a refusal rule.
 */
#include "features/lease/presentation/ending/LeaseEnding.h"

#include <QPointer>

#include "core/calendar/format/Money.h"
#include "core/l10n/Translate.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/theme/NeutralColors.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/lease/presentation/ending/OverstayTerminationDialog.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

namespace {

QCoro::Task<bool> confirm(QWidget* context, const char* title, const char* message, const char* confirmKey,
                          std::optional<QColor> accent) {
  // Declared before the dialog is built because onConfirm refers to it. Captured by reference, it
  // is read at the press, when it points to the dialog; a copy taken during construction would
  // still be null.
  QPointer<AppDialog> dialog;
  dialog = new AppDialog({.title = UiString(title),
                          .message = message,
                          .confirmLabel = confirmKey,
                          .cancelLabel = "cancel",
                          .accentColor = accent,
                          .onConfirm = [&dialog] {
                            if (dialog) closeTopRoute(dialog, QVariant(true));
                          },
                          .icon = icons::warning()});
  // A dialog closed without a result counts as no.
  const auto result = co_await showAppDialog(context, dialog);
  co_return result && result->toBool();
}

// Waits for the fee payment's result, then for the rest of the overstay wait, then ends the contract.
class OverstayCollection : public QObject {
 public:
  // The object is a child of the context, so a destroyed screen takes it along and the contract is
  // not ended. The send time is noted here, so create it right before sending the payment.
  OverstayCollection(QWidget* context, LeaseViewServices services, std::function<void()> then)
      : QObject(context), services_(std::move(services)), then_(std::move(then)),
        sentAt_(services_.clock->nowUtc()) {}

  // Takes the first recordPayment result, success or error, and then drops the subscription; other
  // states are passed over and the wait goes on. The guarded pointer covers a state that arrives
  // after this object is gone.
  void listen(const std::shared_ptr<LeaseBloc>& bloc) {
    QPointer<OverstayCollection> self(this);
    subscription_ = bloc->listen([self](const LeaseState& state) {
      if (!self) return;
      if (const auto* ok = std::get_if<LeaseSuccess>(&state); ok && ok->action == LeaseAction::recordPayment) {
        self->subscription_.reset();
        self->succeeded();
      } else if (const auto* error = std::get_if<LeaseError>(&state); error && error->action == LeaseAction::recordPayment) {
        self->subscription_.reset();
        if (auto* context = qobject_cast<QWidget*>(self->parent()))
          showToast(context, QString::fromStdString(error->message), {.isError = true});
        self->deleteLater();
      }
    });
  }

 private:
  void succeeded() {
    using namespace std::chrono;
    const auto elapsed = duration_cast<milliseconds>(services_.clock->nowUtc().difference(sentAt_));
    // With overstayEnd at 500 ms, a payment confirmed after 180 ms leaves 320 ms to wait; one
    // confirmed after 700 ms gives -200, raised to 0.
    const auto rest = std::max(milliseconds(0), services_.timings.overstayEnd - elapsed);
    QPointer<OverstayCollection> self(this);
    auto* timer = new PausableTimer(services_.clock, rest, [self] {
      if (!self) return;
      if (self->then_) self->then_();
      self->deleteLater();
    }, this);
    timer->start();
  }

  LeaseViewServices services_;
  std::function<void()> then_;
  DateTime sentAt_;
  Subscription subscription_;
};

}  // namespace

void endContractNow(const ContractModel& contract, const AgreementModel& agreement, const LeaseViewServices& services) {
  auto bloc = services.leaseBloc ? services.leaseBloc() : nullptr;
  if (!bloc) return;
  UpdateLeaseEvent event;
  event.contract = endedContract(contract, services.clock->now());
  event.agreement = agreement;
  event.payment = PaymentModel{};
  bloc->add(std::move(event));
}

void recordOverstayPayment(const AgreementModel& agreement, const ContractModel& contract, double amount,
                           const LeaseViewServices& services) {
  auto bloc = services.leaseBloc ? services.leaseBloc() : nullptr;
  if (!bloc) return;
  // The event carries the contract and agreement that overstayPayment returns, not the ones passed
  // in, together with its payment and item id.
  const OverstayPayment fee = overstayPayment(contract, agreement, amount, services.clock->now());
  bloc->add(RecordPaymentEvent{fee.contract, fee.agreement, fee.payment, fee.itemId});
}

QCoro::Task<> confirmLeaseTermination(AgreementModel agreement, std::vector<PaymentModel> payments, QWidget* context,
                                      ContractModel contract, LeaseViewServices services) {
  QPointer<QWidget> screen(context);
  const std::optional<QColor> accent = material::red();
  const bool confirmed = co_await confirm(screen, "finishContract", "terminateLeaseConfirmation", "terminateLease", accent);
  if (!confirmed || !screen) co_return;
  // The copies are captured here, before the call below moves the originals away.
  auto then = [contract, agreement, services] { endContractNow(contract, agreement, services); };
  co_await computeOverstayTermination(std::move(agreement), std::move(payments), screen, std::move(contract),
                                      std::move(services), std::move(then));
}

QCoro::Task<> computeOverstayTermination(AgreementModel agreement, std::vector<PaymentModel> payments,
                                         QWidget* context, ContractModel contract, LeaseViewServices services,
                                         std::function<void()> then) {
  if (!contract.contractId || contract.contractId->empty()) co_return;
  const OverstayDecision overstay = computeOverstay(agreement, payments, contract, services.clock->now());
  if (overstay.endAtOnce) {
    if (then) then();
    co_return;
  }
  co_await showOverstaySheet(std::move(agreement), context, std::move(contract), overstay, std::move(services),
                             std::move(then));
}

QCoro::Task<> showOverstaySheet(AgreementModel agreement, QWidget* context, ContractModel contract,
                                OverstayDecision overstay, LeaseViewServices services, std::function<void()> then) {
  QPointer<QWidget> screen(context);
  if (!screen) co_return;
  // Starts with the computed cost as its text. It lives in this coroutine's frame, so the dialog
  // can edit it through a pointer and the text can still be read after the sheet has closed.
  TextController amount(formatMoney(overstay.cost, std::nullopt, false));
  // Starts at 1 because an invalid QVariant converts to 0, which then matches neither choice.
  enum Choice { waive = 1, collect = 2 };
  QPointer<OverstayTerminationDialog> body;
  body = new OverstayTerminationDialog(
      {.overstayDays = static_cast<int>(overstay.overstayDays),
       .cycleMonths = static_cast<int>(overstay.cycle),
       .proRatedCost = overstay.cost,
       .amountController = &amount,
       .onCollectAndFinish = [&body] { if (body) closeTopRoute(body, QVariant(int(collect))); },
       .onWaiveFee = [&body] { if (body) closeTopRoute(body, QVariant(int(waive))); },
       .currencyCode = services.currencyCode()},
      services);
  SheetOptions sheet;
  sheet.titleKey = "outstandingPayment";
  sheet.icon = SheetIcon{.icon = icons::warning(), .color = overstayAccent()};
  sheet.useRootNavigator = true;
  const auto chosen = co_await showAppBottomSheet(body, screen, sheet);
  // Closing the sheet without a choice neither charges the fee nor ends the contract.
  if (!screen || !chosen) co_return;
  if (chosen->toInt() == waive) {
    if (then) then();
    co_return;
  }
  if (chosen->toInt() != collect) co_return;
  const double fee = readBackAmount(amount.text().toStdString(), overstay.cost);
  // Checked before the collection is created: without a bloc no payment is sent, so there would be
  // no result to wait for.
  auto bloc = services.leaseBloc ? services.leaseBloc() : nullptr;
  if (!bloc) co_return;
  // The order matters: listening starts before the payment goes out, so a result that comes at
  // once is not missed. services is copied rather than moved because recordOverstayPayment still
  // needs it.
  auto* collection = new OverstayCollection(screen, services, std::move(then));
  collection->listen(bloc);
  recordOverstayPayment(agreement, contract, fee, services);
}

// The id is checked first, so a contract without one gets that message even when it has payments.
std::optional<QString> contractDeletionRefusal(const std::optional<ContractModel>& contract, bool hasPaymentHistory) {
  if (!contract || !contract->contractId || contract->contractId->empty())
    return translate(QStringLiteral("Cannot delete a contract without an ID."));
  // Deleting would take its agreements and payments with it: the money received must stay on record.
  if (hasPaymentHistory)
    return translate(QStringLiteral("Cannot delete a contract with payment history. Please terminate it instead."));
  return std::nullopt;
}

void deleteConfirmedContract(const std::optional<ContractModel>& contract, bool hasPaymentHistory,
                             const LeaseViewServices& services, const std::function<void(const QString&)>& refuse,
                             const std::function<void()>& beforeSend) {
  if (const auto refusal = contractDeletionRefusal(contract, hasPaymentHistory)) {
    if (refuse) refuse(*refusal);
    return;
  }
  // Past the rule, the contract and its id are known to be present, which the dereference below
  // relies on. beforeSend comes after the bloc lookup, so it does not run when nothing can be
  // sent.
  auto bloc = services.leaseBloc ? services.leaseBloc() : nullptr;
  if (!bloc) return;
  if (beforeSend) beforeSend();
  bloc->add(DeleteContractEvent{*contract->contractId});
}

QCoro::Task<> confirmContractDeletion(QWidget* context, std::optional<ContractModel> contract, bool hasPayment,
                                      LeaseViewServices services, std::function<void(const QString&)> refuse,
                                      std::function<void()> beforeSend) {
  QPointer<QWidget> screen(context);
  const std::optional<QColor> accent = material::red();
  // The rule is applied only after the answer, so a contract that may not be deleted still brings
  // up the dialog first. hasPayment is the value from the call, not read again after the wait.
  const bool confirmed = co_await confirm(screen, "deleteContract", "deleteContractConfirmation", "delete", accent);
  if (!confirmed || !screen) co_return;
  deleteConfirmedContract(contract, hasPayment, services, refuse, beforeSend);
}

}  // namespace tenvora

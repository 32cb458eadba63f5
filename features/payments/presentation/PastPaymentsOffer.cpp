/*
 * Offers to record payments that are already due before a single payment is recorded. A plan made
 * from the agreement and the ledger decides whether to ask at all, and the answer leads to the
 * single path, a bulk record, an adjustment sheet for the final payment, or nothing. The outcome
 * travels back through callbacks, not a return value. A guarded runner wraps the whole flow per
 * contract and makes sure the caller hears when it ended without going on to a single recording.
 */
#include "features/payments/presentation/PastPaymentsOffer.h"

#include <QPointer>
#include <QWidget>

#include "core/l10n/Translate.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "features/lease/domain/rent/RentMath.h"
#include "core/calendar/format/AmountFieldText.h"
#include "features/payments/presentation/PaymentAdjustmentSheet.h"
#include "features/payments/domain/PastPayments.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

namespace {

// true for "yes", false for "no", none when dismissed.
QCoro::Task<std::optional<bool>> askToRecordPast(QWidget* context, int count) {
  // Declared before the dialog is created because its button callbacks refer to this variable.
  // Capturing it by reference works since it lives in the coroutine frame, which stays alive while
  // the dialog is awaited.
  QPointer<AppDialog> dialog;
  dialog = new AppDialog({.title = UiString("recordPastPayments"),
                          .message = UiString::key("recordPastPaymentsConfirmation", {}, {{QStringLiteral("count"), QString::number(count)}}),
                          .confirmLabel = "yes",
                          .cancelLabel = "no",
                          .onConfirm = [&dialog] { if (dialog) closeTopRoute(dialog, QVariant(true)); },
                          .onCancel = [&dialog] { if (dialog) closeTopRoute(dialog, QVariant(false)); },
                          .icon = icons::payments()});
  dialog->setObjectName("recordPastPaymentsDialog");
  const auto result = co_await showAppDialog(context, dialog);
  // Dismissal is kept apart from "no": the first gives an empty optional, the second false, and
  // the offer's next step is chosen from all three answers.
  if (!result) co_return std::nullopt;
  co_return result->toBool();
}

// Typed text that reads as zero or below (a minus sign anywhere counts as below).
bool refusedAmount(const QString& text) {
  // The minus is looked for in the raw text, before any parsing, so "5-" is refused too.
  if (text.contains(QLatin1Char('-'))) return true;
  const auto typed = typedAmount(text);
  // Text that cannot be read as an amount is not refused here; it passes and the merge falls back
  // to the planned amount. "0" is readable and is refused.
  return typed && *typed <= 0.0;
}

}  // namespace

// Calls at most one of onBulk and onSingle. Neither runs when the user dismisses a step that leads
// nowhere or when the screen is gone, so a caller that needs to know about the end must watch the
// task itself.
QCoro::Task<> offerPastPayments(AgreementModel agreement, QWidget* context, ContractModel contract, LedgerData ledger,
                                std::function<void(std::vector<PaymentModel>)> onBulk,
                                std::function<void()> onSingle, LeaseViewServices services) {
  QPointer<QWidget> screen(context);
  const PastPaymentsPlan plan =
      planPastPayments(agreement, contract, ledger.agreements, ledger.payments, services.clock->now());
  const PastPaymentOffer offer = decideOffer(plan);
  // With nothing to ask about, the flow goes straight to the single recording without showing a
  // dialog.
  if (!offer.ask) {
    if (onSingle) onSingle();
    co_return;
  }
  const std::optional<bool> answer = co_await askToRecordPast(screen, offer.count);
  // The screen may have been destroyed while the dialog was open; the sheet below needs it as
  // context, so the flow stops without calling back.
  if (!screen) co_return;
  switch (afterOfferAnswer(plan, answer)) {
    case PastPaymentStep::single:
      if (onSingle) onSingle();
      co_return;
    case PastPaymentStep::nothing:
      co_return;
    case PastPaymentStep::bulk:
      if (onBulk) onBulk(plan.payments);
      co_return;
    // Leaves the switch for the adjustment sheet below. This step relies on the plan holding a
    // final payment, because it is dereferenced there without a check.
    case PastPaymentStep::adjustFinal: break;
  }
  const auto confirmed =
      co_await finalPaymentAdjustmentSheet(screen, plan.payments, *plan.finalPayment, contract, agreement, services);
  // An empty result means the sheet was closed without confirming. Nothing is recorded then, not
  // even the earlier payments of the plan.
  if (!screen || !confirmed) co_return;
  if (onBulk) onBulk(*confirmed);
}

// Returns the full payment list with the final payment merged in, or nothing when the sheet was
// not confirmed.
QCoro::Task<std::optional<std::vector<PaymentModel>>> finalPaymentAdjustmentSheet(
    QWidget* context, std::vector<PaymentModel> payments, PaymentModel finalPayment, ContractModel contract,
    AgreementModel agreement, LeaseViewServices services) {
  (void)contract;
  QPointer<QWidget> screen(context);
  if (!screen) co_return std::nullopt;
  const double amount = finalAmountOf(finalPayment);
  const std::int64_t months = finalMonthsOf(finalPayment);
  // As money is typed; an unchanged confirm still records the planned amount itself.
  const QString prefill = amountFieldText(amount);
  // The typed texts are kept outside the controllers because those belong to the sheet, which may
  // be gone by the time the coroutine resumes. The shared pair is what gets read after the wait.
  auto texts = std::make_shared<std::pair<QString, QString>>(prefill, QString::number(months));
  auto* amountField = new TextController(prefill);
  auto* monthsField = new TextController(texts->second);
  // Copies every edit into the shared pair. The callback holds its own reference to that pair, and
  // the connection ends when the controller is destroyed.
  QObject::connect(amountField, &TextController::textChanged, [texts](const QString& t) { texts->first = t; });
  QObject::connect(monthsField, &TextController::textChanged, [texts](const QString& t) { texts->second = t; });
  QPointer<PaymentAdjustmentSheet> sheet;
  sheet = new PaymentAdjustmentSheet({.adjustedCycle = int(months),
                                      .standardCycle = int(cycleOf(agreement)),
                                      .standardAmount = rentOf(agreement),
                                      .adjustedAmount = amount,
                                      .durationBreakdown = std::nullopt,
                                      .amountController = amountField,
                                      .cycleController = monthsField,
                                      .onConfirm =
                                          [&sheet, texts] {
                                            if (!sheet) return;
                                            // A refused amount shows a warning and leaves the
                                            // sheet open with the typed text, so it can be
                                            // corrected.
                                            if (refusedAmount(texts->first)) {
                                              showToast(sheet, translate("invalidAmount"), {.isWarning = true});
                                              return;
                                            }
                                            closeTopRoute(sheet, QVariant(true));
                                          },
                                      .formatAmount = services.formatAmount,
                                      .baseCurrencyCode = services.currencyCode()});
  sheet->setObjectName("finalPaymentAdjustmentSheet");
  // The controllers had to exist before the sheet, as its options take them. Giving them the sheet
  // as parent now ties their lifetime to it.
  amountField->setParent(sheet);
  monthsField->setParent(sheet);
  SheetOptions options{.titleKey = QStringLiteral("finalPaymentAdjustment")};
  const auto result = co_await showAppBottomSheet(sheet, screen, options);
  // A lost screen, a dismissed sheet and a false result all count as not confirmed.
  if (!screen || !result || !result->toBool()) co_return std::nullopt;
  // Unchanged text stands for the planned amount itself; unreadable text falls back to it as well.
  const std::string amountText = texts->first == prefill ? std::string() : texts->first.toStdString();
  // An empty amount text makes the merge keep the planned amount. The months text is passed as it
  // stands, edited or not.
  co_return mergeFinalPayment(payments, finalPayment, amountText, texts->second.toStdString(), services.clock->now());
}

// Goes straight to the single recording when the ledger is not loaded, has no data, or shows no
// more than one due cycle, so the offer needs several due cycles to appear.
QCoro::Task<> recordPastPaymentsFlow(QWidget* context, AgreementModel agreement, ContractModel contract,
                                     LedgerState ledger, std::function<void(std::vector<PaymentModel>)> onBulk,
                                     std::function<void()> onSingle, LeaseViewServices services) {
  // Points into the by-value ledger parameter, which the coroutine frame keeps alive until the
  // offer has finished.
  const auto* loaded = std::get_if<LedgerLoaded>(&ledger);
  if (!loaded || !loaded->data ||
      !hasSeveralDueCycles(agreement, contract, loaded->payments(), services.clock->now())) {
    if (onSingle) onSingle();
    co_return;
  }
  co_await offerPastPayments(std::move(agreement), context, std::move(contract), *loaded->data, std::move(onBulk),
                             std::move(onSingle), std::move(services));
}

// Runs one offer for a contract and reports to the guard along the way. A single recording gives
// offered, closed, then `single`; a bulk one gives offered, sent, closed, then `ended`; a
// dismissal gives offered, closed, then `ended`.
void runGuardedPastPayments(QObject* owner, std::shared_ptr<PastPaymentsGuard> guard, std::string contractId,
                            PastPaymentsRun run, std::function<void(std::vector<PaymentModel>)> send,
                            std::function<void()> single, std::function<void()> ended) {
  // A second request while the contract is busy does not start `run`. It still calls `ended`, so a
  // caller waiting for its action to finish is released.
  if (guard->busy(contractId)) {
    if (ended) ended();
    return;
  }
  // Must come before run(), since a QCoro task starts at once and may call onSingle before it
  // returns, as recordPastPaymentsFlow does when the ledger is not loaded.
  guard->offered(contractId);
  // The callbacks hold the guard weakly, so a pending offer does not keep it alive. Once it is
  // gone they return without sending or calling anything.
  std::weak_ptr<PastPaymentsGuard> weak = guard;
  // Shared by onSingle and the completion handler, so the latter knows that the action has moved
  // on to a single recording and is not over yet.
  auto handedOver = std::make_shared<bool>(false);
  auto onBulk = [weak, contractId, send = std::move(send)](std::vector<PaymentModel> list) {
    const auto g = weak.lock();
    if (!g) return;
    // The guard is told before the payments are handed on, so its state is already up to date if
    // `send` leads to another request.
    g->sent(contractId);
    if (send) send(std::move(list));
  };
  auto onSingle = [weak, contractId, handedOver, single = std::move(single)] {
    const auto g = weak.lock();
    if (!g) return;
    *handedOver = true;
    // The offer is closed before `single` starts, so the guard no longer counts it as open during
    // the recording that follows.
    g->closed(contractId);
    if (single) single();
  };
  // Runs when the task finishes, as long as the owner still exists. After a hand-over it does
  // nothing, which avoids closing the contract twice and keeps `ended` from firing while the
  // single recording is going on.
  QCoro::connect(run(std::move(onBulk), std::move(onSingle)), owner,
                 [weak, contractId, handedOver, ended = std::move(ended)] {
                   const auto g = weak.lock();
                   if (!g || *handedOver) return;
                   g->closed(contractId);
                   if (ended) ended();
                 });
}

}  // namespace tenvora

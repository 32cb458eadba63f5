/*
 * Runs each step of recording a payment as a sheet, dialog or toast over one screen and hands the
 * user's answer back through a callback. The three sheet methods share one shape: a coroutine
 * builds the content, waits for the route to close, then calls done. Confirming closes the route
 * with true, so a dismissed sheet answers with none or false. The screen is held by a weak
 * pointer, tested before a step opens and, in the sheet flows, again after the wait; if it is
 * gone, done still gets the negative answer.
 */
#include "features/payments/presentation/SheetPaymentPrompts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/dialogs/AppDialog.h"
#include "core/ui/fields/CraftedTextField.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/presentation/LeaseBloc.h"
#include "features/payments/presentation/PaymentConfirmationBody.h"
#include "features/payments/presentation/PaymentAdjustmentSheet.h"
#include "features/payments/presentation/PaymentDateDialog.h"
#include "features/payments/domain/ContractCompletion.h"

namespace tenvora {

namespace {

// Any loading state counts, whichever action or lease it belongs to. Without a bloc the answer is
// false.
bool isLeaseLoading(const std::shared_ptr<LeaseBloc>& bloc) {
  return bloc && std::holds_alternative<LeaseLoading>(bloc->state());
}

}  // namespace

// The methods go through context_, which turns null when the screen is destroyed; the raw pointer
// left in o_ does not, so it must not be used in its place.
SheetPaymentPrompts::SheetPaymentPrompts(Options options) : context_(options.context), o_(std::move(options)) {
  if (!o_.clock) o_.clock = systemClock();
}

void SheetPaymentPrompts::chooseDate(const DateTime& dueDate, std::function<void(std::optional<DateTime>)> done) {
  if (!context_) return done(std::nullopt);
  // The flow captures nothing and takes its data by value. A coroutine copies its parameters into
  // its frame, but captures would stay in this local lambda, which is gone once chooseDate returns
  // while the sheet is still open.
  auto flow = [](QPointer<QWidget> context, DateTime dueDate, std::shared_ptr<Clock> clock,
                 std::function<void(std::optional<DateTime>)> done) -> QCoro::Task<> {
    auto picked = std::make_shared<std::optional<DateTime>>();
    QPointer<PaymentDateDialog> dialog;
    // The confirm closure takes dialog by reference because the pointer is still null while the
    // options are being built; a copy would stay null and never close the route. The variable
    // lives in the coroutine frame, which is kept during the wait.
    dialog = new PaymentDateDialog({.dueDate = dueDate,
                                    .onConfirm =
                                        [picked, &dialog](const DateTime& date) {
                                          *picked = date;
                                          if (dialog) closeTopRoute(dialog, QVariant(true));
                                        },
                                    .clock = clock});
    SheetOptions options{.titleKey = QStringLiteral("recordPayment")};
    const auto result = co_await showAppBottomSheet(dialog, context, options);
    if (!context || !result || !*picked) co_return done(std::nullopt);
    done(*picked);
  };
  flow(context_, dueDate, o_.clock, std::move(done));
}

void SheetPaymentPrompts::adjust(const AdjustmentOffer& offer,
                                 std::function<void(std::optional<AdjustmentAnswer>)> done) {
  if (!context_) return done(std::nullopt);
  auto flow = [](QPointer<QWidget> context, AdjustmentOffer offer, AmountFormatter format,
                 std::function<void(std::optional<AdjustmentAnswer>)> done) -> QCoro::Task<> {
    // The fields' texts are kept as typed: the sheet and its controllers go with the route.
    auto answer = std::make_shared<AdjustmentAnswer>(AdjustmentAnswer{offer.amountText, offer.monthsText});
    auto* amount = new TextController(offer.amountText);
    auto* months = new TextController(offer.monthsText);
    QObject::connect(amount, &TextController::textChanged, [answer](const QString& t) { answer->amountText = t; });
    QObject::connect(months, &TextController::textChanged, [answer](const QString& t) { answer->monthsText = t; });
    QPointer<PaymentAdjustmentSheet> sheet;
    sheet = new PaymentAdjustmentSheet(
        {.adjustedCycle = int(offer.adjustedMonths),
         .standardCycle = int(offer.standardMonths),
         .standardAmount = offer.standardAmount,
         .adjustedAmount = offer.adjustedAmount,
         .durationBreakdown = offer.breakdown.empty() ? std::nullopt
                                                      : std::optional<QString>(QString::fromStdString(offer.breakdown)),
         .amountController = amount,
         .cycleController = months,
         .onConfirm = [&sheet] { if (sheet) closeTopRoute(sheet, QVariant(true)); },
         .formatAmount = format});
    // The controllers exist before the sheet because its options need them, so they get their
    // parent only now. From here the sheet deletes them, which is why the answer is read from the
    // shared copy after the wait.
    amount->setParent(sheet);
    months->setParent(sheet);
    SheetOptions options{.titleKey = QStringLiteral("paymentAdjustment")};
    const auto result = co_await showAppBottomSheet(sheet, context, options);
    if (!context || !result || !result->toBool()) co_return done(std::nullopt);
    done(*answer);
  };
  flow(context_, offer, o_.formatAmount, std::move(done));
}

void SheetPaymentPrompts::confirm(const ConfirmationInfo& info, std::function<void(bool)> done) {
  if (!context_) return done(false);
  auto flow = [](QPointer<QWidget> context, ConfirmationInfo info, std::shared_ptr<LeaseBloc> bloc,
                 std::function<void(bool)> done) -> QCoro::Task<> {
    QPointer<PaymentConfirmationBody> body;
    body = new PaymentConfirmationBody({.cycleCount = info.cycleCount,
                                        .amountText = info.amountText,
                                        .durationBreakdown = info.durationBreakdown,
                                        .isLoading = isLeaseLoading(bloc),
                                        .showBreakdown = info.durationBreakdown.has_value()});
    body->setOnConfirm([&body] { if (body) closeTopRoute(body, QVariant(true)); });
    // Declared outside the if so that the subscription lasts through the wait. The body's first
    // loading flag comes from the state read above, and later changes arrive through the listener,
    // which checks that the body still exists.
    Subscription busy;
    if (bloc) {
      busy = bloc->listen([body](const LeaseState& s) {
        if (body) body->setLoading(std::holds_alternative<LeaseLoading>(s));
      });
    }
    SheetOptions options{.titleKey = QStringLiteral("paymentConfirmation")};
    const auto result = co_await showAppBottomSheet(body, context, options);
    done(context && result && result->toBool());
  };
  flow(context_, info, o_.leaseBloc, std::move(done));
}

void SheetPaymentPrompts::completed(const DueEntry& entry) {
  if (!context_) return;
  // A handler from the options replaces the built-in notice entirely. The notice reports nothing
  // back, so its result is dropped.
  if (o_.onCompleted) return o_.onCompleted(context_, entry);
  auto flow = [](QPointer<QWidget> context, int months) -> QCoro::Task<> {
    QPointer<AppDialog> dialog;
    dialog = new AppDialog({.title = UiString("actionRequired"),
                            .message = completionSentence(months),
                            .confirmLabel = "ok",
                            .onConfirm = [&dialog] { if (dialog) closeTopRoute(dialog); },
                            .icon = icons::info()});
    dialog->setObjectName("contractCompletedDialog");
    co_await showAppDialog(context, dialog);
  };
  flow(context_, entry.contractDuration);
}

void SheetPaymentPrompts::warn(const QString& title, const QString& description) {
  if (!context_) return;
  showToast(context_, title, {.description = description, .isWarning = true});
}

}  // namespace tenvora

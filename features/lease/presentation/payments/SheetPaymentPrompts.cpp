/*
 * Asks the user for what recording a payment needs: a date, an adjusted amount and a final
 * confirmation, with a closing dialog and a warning toast besides. Each question starts a
 * coroutine that shows a sheet, waits for it to close and passes the answer to the caller's
 * callback. The widget the sheets open over is watched throughout, and once it is gone the answer
 * is none or false. The sheet contents close their own route with true to signal a confirmed
 * answer.
 */
#include "features/lease/presentation/payments/SheetPaymentPrompts.h"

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
#include "features/lease/presentation/payments/PaymentConfirmationBody.h"
#include "features/lease/presentation/payments/PaymentDateDialog.h"
#include "features/reminders/domain/ContractCompletion.h"

namespace tenvora {

namespace {

// A missing bloc counts as not loading, so the confirmation sheet also works without one.
bool isLeaseLoading(const std::shared_ptr<LeaseBloc>& bloc) {
  return bloc && std::holds_alternative<LeaseLoading>(bloc->state());
}

// The adjustment step's form: amount and months prefilled with the offer, one confirm.
class AdjustmentForm : public QWidget {
 public:
  // The controllers are members of the form and the fields only point at them, so both go
  // together.
  explicit AdjustmentForm(const AdjustmentOffer& offer) : amount_(offer.amountText, this), months_(offer.monthsText, this) {
    setObjectName("paymentAdjustmentForm");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(10);
    // An offer without a breakdown gets no line for it, rather than an empty row.
    if (!offer.breakdown.empty()) {
      auto* breakdown = new TextView(QString::fromStdString(offer.breakdown), appFont(14, 600),
                                     [] { return theme().onSurface; }, this);
      column->addWidget(breakdown);
    }
    auto* amountCaption = new TextView(this);
    amountCaption->setTextKey("finalAmount");
    column->addWidget(amountCaption);
    amountField_ = new CraftedTextField({.controller = &amount_, .hint = translate("finalAmount")}, this);
    column->addWidget(amountField_);
    auto* monthsCaption = new TextView(this);
    monthsCaption->setTextKey("months");
    column->addWidget(monthsCaption);
    monthsField_ = new CraftedTextField({.controller = &months_, .hint = translate("months")}, this);
    column->addWidget(monthsField_);
    QPointer<AdjustmentForm> self(this);
    // Closes with true, the result adjust() looks for; the typed values travel separately, through
    // the controllers.
    auto* confirm = new CraftedButton({.label = translate("confirm"),
                                       .onPressed = [self] { if (self) closeTopRoute(self, QVariant(true)); },
                                       .backgroundColor = [] { return theme().primary; },
                                       .labelColor = [] { return theme().onPrimary; },
                                       .height = 36,
                                       .fullWidth = true},
                                      this);
    confirm->setObjectName("confirmAdjustmentButton");
    column->addWidget(confirm);
  }
  TextController amount_;
  TextController months_;
  CraftedTextField* amountField_ = nullptr;
  CraftedTextField* monthsField_ = nullptr;
};

}  // namespace

SheetPaymentPrompts::SheetPaymentPrompts(Options options) : context_(options.context), o_(std::move(options)) {
  // Fills in the system clock here, so the date dialog gets one even when the caller set none.
  if (!o_.clock) o_.clock = systemClock();
}

void SheetPaymentPrompts::chooseDate(const DateTime& dueDate, std::function<void(std::optional<DateTime>)> done) {
  // Without a context the callback runs before this method returns, so a caller must be ready for
  // an immediate answer.
  if (!context_) return done(std::nullopt);
  // The lambda captures nothing and takes all it needs as parameters. Parameters are copied into
  // the coroutine's frame, while captures would belong to the local lambda object, which is gone
  // once chooseDate() returns and the sheet is still open.
  auto flow = [](QPointer<QWidget> context, DateTime dueDate, std::shared_ptr<Clock> clock,
                 std::function<void(std::optional<DateTime>)> done) -> QCoro::Task<> {
    // Shared with the dialog's callback, so the chosen date can be read here after the dialog has
    // closed.
    auto picked = std::make_shared<std::optional<DateTime>>();
    // Declared before the dialog is made because the confirm callback refers to this variable,
    // which is filled only after construction. The reference stays good while the sheet is
    // awaited, since the variable lives in the coroutine's frame.
    QPointer<PaymentDateDialog> dialog;
    dialog = new PaymentDateDialog({.dueDate = dueDate,
                                    .onConfirm =
                                        [picked, &dialog](const DateTime& date) {
                                          *picked = date;
                                          if (dialog) closeTopRoute(dialog, QVariant(true));
                                        },
                                    .clock = clock});
    SheetOptions options{.titleKey = QStringLiteral("recordPayment")};
    const auto result = co_await showAppBottomSheet(dialog, context, options);
    // A date is reported only if the context still exists, the sheet gave a result and the
    // callback stored a date.
    if (!context || !result || !*picked) co_return done(std::nullopt);
    done(*picked);
  };
  // The returned task is dropped on purpose of the design: a QCoro task starts at once and runs on
  // without its handle.
  flow(context_, dueDate, o_.clock, std::move(done));
}

// Offers an amount and a number of months for correction and answers with both as text, unparsed;
// reading them as numbers is left to the caller.
void SheetPaymentPrompts::adjust(const AdjustmentOffer& offer,
                                 std::function<void(std::optional<AdjustmentAnswer>)> done) {
  if (!context_) return done(std::nullopt);
  auto flow = [](QPointer<QWidget> context, AdjustmentOffer offer,
                 std::function<void(std::optional<AdjustmentAnswer>)> done) -> QCoro::Task<> {
    QPointer<AdjustmentForm> form = new AdjustmentForm(offer);
    SheetOptions options{.titleKey = QStringLiteral("paymentAdjustment")};
    // Read the fields before the sheet's content goes.
    auto answer = std::make_shared<AdjustmentAnswer>();
    // The callbacks hold the shared answer and not the form, so the last typed text outlives the
    // fields.
    QObject::connect(&form->amount_, &TextController::textChanged, [answer](const QString& t) { answer->amountText = t; });
    QObject::connect(&form->months_, &TextController::textChanged, [answer](const QString& t) { answer->monthsText = t; });
    // The signals report only edits, so the answer starts from the offer. With months prefilled as
    // "3" and just the amount edited, the answer still carries "3".
    answer->amountText = offer.amountText;
    answer->monthsText = offer.monthsText;
    const auto result = co_await showAppBottomSheet(form, context, options);
    // Edits are thrown away unless the sheet closed with true, the value set by the confirm
    // button.
    if (!context || !result || !result->toBool()) co_return done(std::nullopt);
    done(*answer);
  };
  flow(context_, offer, std::move(done));
}

// Shows the summary and answers true just for an explicit confirmation; a closed sheet or a lost
// context gives false.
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
    Subscription busy;
    if (bloc) {
      // The body was built with the loading state of that moment; this keeps it in step while the
      // sheet is open. The body is held weakly, as a state may arrive after it is gone.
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
  // A handler set by the caller replaces the built-in dialog entirely.
  if (o_.onCompleted) return o_.onCompleted(context_, entry);
  auto flow = [](QPointer<QWidget> context, int months) -> QCoro::Task<> {
    QPointer<AppDialog> dialog;
    dialog = new AppDialog({.title = translate("actionRequired"),
                            .message = completionSentence(months),
                            .confirmLabel = "ok",
                            .onConfirm = [&dialog] { if (dialog) closeTopRoute(dialog); },
                            .icon = icons::info()});
    dialog->setObjectName("contractCompletedDialog");
    // Nothing follows the wait, since there is no answer to pass on.
    co_await showAppDialog(context, dialog);
  };
  flow(context_, entry.contractDuration);
}

void SheetPaymentPrompts::warn(const QString& title, const QString& description) {
  if (!context_) return;
  showToast(context_, title, {.description = description, .isWarning = true});
}

}  // namespace tenvora

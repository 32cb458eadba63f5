/*
 * Builds the body of a one-field edit sheet and runs that sheet as a coroutine. The label's
 * translated text decides the field kind, and that kind then picks the description, icon,
 * formatter, suffix and validator. On save, the text is checked, normalised and passed to the
 * caller's callback, and only then does the route close with a value. That value is what tells the
 * waiting coroutine to schedule a ledger reload, on a timer owned by the widget the sheet was
 * opened from.
 */
#include "features/payments/presentation/EditTermFieldDialog.h"

#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

#include "core/calendar/format/AmountInputFormatter.h"
#include "core/calendar/format/BoundedIntegerInputFormatter.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/fields/FormatterValidator.h"
#include "core/ui/fields/TextController.h"
#include "core/ui/motion/PausableTimer.h"
#include "core/ui/routes/ModalRoute.h"
#include "core/ui/sheets/ShowAppBottomSheet.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/domain/rent/RentMath.h"
#include "features/lease/presentation/LedgerBloc.h"
#include "features/payments/presentation/PaymentIcons.h"
#include "core/calendar/format/AmountFieldText.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

// Compares translated text, so the label must be in the language active at the time of the call.
// Case is ignored and a partial match is enough. Rent is tested first, so a label holding both
// phrases counts as rent, and one holding neither is general.
TermFieldKind termFieldKindOf(const QString& label) {
  const QString lower = label.toLower();
  if (lower.contains(translate("rentPrice").toLower())) return TermFieldKind::rent;
  if (lower.contains(translate("paymentCycle").toLower())) return TermFieldKind::cycle;
  return TermFieldKind::general;
}

// Only a non-empty rent is reformatted. An empty value, or a rent that does not parse, comes back
// unchanged, so the user sees what was stored instead of a made-up 0.
QString termFieldStartText(TermFieldKind kind, const QString& value) {
  if (kind != TermFieldKind::rent || value.isEmpty()) return value;
  bool ok = false;
  const double amount = QString(value).remove(',').toDouble(&ok);
  return ok ? amountFieldText(amount) : value;
}

// Runs the text through termFieldOutput first, so the check judges the very string that saving
// would hand on. An empty field turns into "0" and is refused here for not being above zero.
std::optional<QString> validateTermRent(const QString& text) {
  bool ok = false;
  const double rent = termFieldOutput(TermFieldKind::rent, text).toDouble(&ok);
  // A failed parse covers text such as "1.2.3" or a lone ".", which the character filter lets
  // through.
  if (!ok || !std::isfinite(rent) || rent <= 0) return translate("rentPriceMustBeGreaterThanZero");
  return std::nullopt;
}

// For a rent, "1,200.50" gives "1200.50". Cycle and general text pass through untouched, so their
// callback has to cope with whatever was typed, including an empty string.
QString termFieldOutput(TermFieldKind kind, const QString& text) {
  if (kind != TermFieldKind::rent) return text;
  QString digits;
  for (const QChar c : text)
    if ((c >= '0' && c <= '9') || c == '.') digits += c;
  // The "0" keeps the result from being an empty string. The sheet's rent validator turns that
  // zero down, so a cleared rent field is not saved.
  return digits.isEmpty() ? QStringLiteral("0") : digits;
}

// The kind is settled once, in the initializer list, from the label as translated at that moment.
// A later switch of language changes the shown texts but not the formatter or validator chosen
// below.
EditTermFieldSheet::EditTermFieldSheet(const QString& labelKey, const QString& value, const QString& currencyCode,
                                       std::function<void(const QString&)> onSave, QWidget* parent)
    : QWidget(parent), kind_(termFieldKindOf(translate(labelKey))) {
  // The same start text seeds both the controller and the field's shown value, so the two agree
  // when the sheet opens.
  const QString start = termFieldStartText(kind_, value);
  controller_ = new TextController(start, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(12);
  const char* description = kind_ == TermFieldKind::rent    ? "rentPriceDescription"
                            : kind_ == TermFieldKind::cycle ? "paymentCycleDescription"
                                                            : "generalFieldDescription";
  // A general field gets no formatter, so its input is not restricted while typing.
  QValidator* formatter = kind_ == TermFieldKind::rent    ? formatterValidator<AmountInputFormatter>()
                          : kind_ == TermFieldKind::cycle ? formatterValidator<BoundedIntegerInputFormatter>(12)
                                                          : nullptr;
  // A rent is typed in the base currency, the one it is stored in.
  const UiString suffix = kind_ == TermFieldKind::cycle  ? UiString("month")
                          : kind_ == TermFieldKind::rent ? UiString::plain(currencyCode)
                                                         : UiString();
  // The field opens directly in its editing state. The hint is a function, so it is translated
  // when asked for, not fixed at construction. Only a rent carries a validator; the other kinds
  // get an empty one.
  field_ = new TitledValueField({.title = UiString(labelKey),
                                 .description = UiString(description),
                                 .value = start,
                                 .icon = kind_ == TermFieldKind::rent ? icons::payments() : icons::timer(),
                                 .editor = CraftedTextField::Options{.controller = controller_,
                                                                     .hint = [labelKey] { return translate("enter") + " " + translate(labelKey); },
                                                                     .prefixIcon = kind_ == TermFieldKind::rent
                                                                                       ? icons::payments()
                                                                                       : icons::timer(),
                                                                     .suffixText = suffix,
                                                                     .keyboardType = Qt::ImhFormattedNumbersOnly,
                                                                     .inputFormatter = formatter,
                                                                     .validator = kind_ == TermFieldKind::rent
                                                                                      ? CraftedTextField::Validator(validateTermRent)
                                                                                      : CraftedTextField::Validator()},
                                 .isEditing = true,
                                 .showDivider = false},
                                this);
  column->addWidget(field_);
  const TermFieldKind kind = kind_;
  QPointer<EditTermFieldSheet> self(this);
  // The button's callback holds a guarded pointer and copies of kind and onSave, so it can tell
  // when the sheet has been destroyed before using its members.
  save_ = new CraftedButton({.label = UiString("saveChanges"),
                             .onPressed =
                                 [self, kind, onSave] {
                                   if (!self) return;
                                   // A refused rent keeps the sheet open under its message.
                                   if (CraftedTextField* input = self->input(); input && !input->validate()) return;
                                   // The output is taken while the sheet is still open, because
                                   // the controller belongs to it. onSave runs before the route
                                   // closes, so the caller has the new value by the time the
                                   // awaiting coroutine resumes.
                                   const QString out = termFieldOutput(kind, self->controller_->text());
                                   if (onSave) onSave(out);
                                   closeTopRoute(self, QVariant(true));
                                 },
                             .backgroundColor = [] { return theme().primary; },
                             .labelColor = [] { return theme().onPrimary; },
                             .height = 44,
                             .fullWidth = true},
                            this);
  column->addWidget(save_);
}

// Gives null when the editor view is not a CraftedTextField, and the save handler then skips
// validation. The static_cast relies on the constructor, which stores a TitledValueField in
// field_; keep the two in step if that widget changes.
CraftedTextField* EditTermFieldSheet::input() const {
  return qobject_cast<CraftedTextField*>(static_cast<TitledValueField*>(field_)->editorView());
}

// The strings, callback and services are taken by value because the coroutine outlives the
// caller's statement. The context is a raw pointer, so it is tracked through a QPointer across the
// wait.
QCoro::Task<> showEditTermFieldDialog(QWidget* context, QString labelKey, QString value,
                                      std::function<void(const QString&)> onSave, LeaseViewServices services) {
  QPointer<QWidget> screen(context);
  if (!screen) co_return;
  auto* body = new EditTermFieldSheet(labelKey, value, services.currencyCode(), std::move(onSave));
  SheetOptions sheet;
  sheet.titleKey = [labelKey] { return translate("edit") + " " + translate(labelKey); };
  sheet.icon = SheetIcon{.icon = paymentIcons::edit()};
  const auto saved = co_await showAppBottomSheet(body, screen, sheet);
  // Only the presence of a result is tested, not its content: the save button closes with a value,
  // while a sheet closed without one ends here with no reload.
  if (!screen || !saved) co_return;
  // The ledger of every unit, once the rows have had time to take the change.
  auto holder = std::make_shared<QPointer<PausableTimer>>();
  // Parented to the screen, so if the screen is destroyed during the wait the timer goes with it
  // and no reload is sent. The holder exists because the callback is written before the timer's
  // address is known. It keeps a QPointer, so the timer's callback does not own the timer.
  auto* timer = new PausableTimer(
      services.clock, services.timings.refreshAfterEdit,
      [ledgerBloc = services.ledgerBloc, holder] {
        // Both the getter and the bloc it returns may be empty; the reload is then skipped, but
        // the timer is still disposed of.
        if (auto ledger = ledgerBloc ? ledgerBloc() : nullptr) ledger->add(FetchLedgerEvent{});
        if (*holder) (*holder)->deleteLater();
      },
      screen);
  *holder = timer;
  // Started after the holder is filled, since the callback finds the timer to delete through it.
  timer->start();
}

}  // namespace tenvora

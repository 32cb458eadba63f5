/*
 * Builds one table row, either paid with tappable cells or expected with grey text, and turns
 * edits into calls on the owner's callbacks. The cells are laid out once in the constructor, while
 * the amount starts as "..." and is filled in by a coroutine when its formatted text is ready. An
 * edit never changes o_.payment here: the new value goes out with the payment's id, and the row
 * takes over new data through setPayment(). Saved amount and month edits also schedule a ledger
 * reload.
 */
#include "features/payments/presentation/PaymentRow.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/calendar/DateDisplay.h"
#include "core/calendar/format/AmountFieldText.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/payments/presentation/PaymentChips.h"
#include "features/payments/presentation/PaymentValueDialog.h"

namespace tenvora {

namespace {

CraftedButton* compactCell(const QString& text, std::function<void()> onPressed, QWidget* parent) {
  return new CraftedButton({.label = text,
                            .onPressed = std::move(onPressed),
                            .labelColor = [] { return theme().onSurface; },
                            .fontSize = 13,
                            .fontWeight = 600,
                            .padding = {4, 4, 4, 4},
                            .radius = 8,
                            .transparent = true},
                           parent);
}

TextView* greyItalic(const QString& text, Qt::Alignment align, QWidget* parent) {
  QFont font = appFont(13, 400);
  font.setItalic(true);
  auto* view = new TextView(text, font, [] { return material::grey(); }, parent);
  view->setAlignment(align | Qt::AlignVCenter);
  return view;
}

// A payment without an id is reported to the callbacks with an empty string.
std::string idOf(const PaymentModel& p) { return p.paymentId.value_or(std::string()); }

}  // namespace

PaymentRow::PaymentRow(Options options, QWidget* parent) : QWidget(parent), o_(std::move(options)) {
  // Both defaults must be set before build(), which reads the clock for the due chip and passes it
  // to the date picker.
  if (!o_.editValue) o_.editValue = showPaymentValueDialog;
  if (!o_.clock) o_.clock = systemClock();
  setMinimumHeight(kPaymentRowHeight);
  build();
  // Comes after build() so that the amount cell exists to receive the text. The returned task is
  // dropped; a QCoro coroutine starts at once and carries on without it.
  refreshAmount();
}

void PaymentRow::build() {
  auto* row = new PaymentColumnsLayout(this);
  QPointer<PaymentRow> self(this);
  // The kind of row is decided here, once: just one of amountButton_ and amountView_ is created,
  // which is why refreshAmount() checks each for null.
  if (isPaid()) {
    auto* dateCell = new QWidget(this);
    auto* dateColumn = new QVBoxLayout(dateCell);
    dateColumn->setContentsMargins(0, 0, 0, 0);
    dateColumn->setSpacing(0);
    auto* picker = new CraftedDatePicker(
        {.initialDate = o_.payment.actualPayedDate,
         .onDateChanged = [self](const DateTime& picked) { if (self) self->pickDate(picked); },
         .fieldBuilder =
             [](const DatePickerFieldData& data) -> QWidget* {
               auto* box = new QWidget;
               auto* column = new QVBoxLayout(box);
               column->setContentsMargins(0, 0, 0, 0);
               const QString text = data.date ? formatAppDate(*data.date, 3) : translate("notPaid");
               column->addWidget(compactCell(text, data.onTap, box));
               if (data.hasError) {
                 auto* error = new TextView(data.errorText, appFont(11), [] { return paymentColors::red(); }, box);
                 error->setWordWrap(true);
                 column->addWidget(error);
               }
               return box;
             },
         .clock = o_.clock},
        dateCell);
    dateColumn->addWidget(picker, 0, Qt::AlignHCenter);  // under its centred header
    row->addWidget(dateCell);

    amountButton_ = compactCell("...", [self] { if (self) self->editAmount(); }, this);
    amountButton_->setObjectName("amountCell");
    row->addWidget(amountButton_);
    auto* cycles = compactCell(QString::number(o_.payment.paidForCycle.value_or(0)),
                               [self] { if (self) self->editCycles(); }, this);
    cycles->setObjectName("cyclesCell");
    cycles->setFixedWidth(kCyclesColumnWidth);
    row->addWidget(cycles);
    // With lastPaidIndex 2, the paid row at index 2 gets the delete chip and other paid rows a
    // plain one; the default of -1 matches no row counted from 0.
    if (o_.index == o_.lastPaidIndex) {
      const std::string id = idOf(o_.payment);
      status_ = new PaidDeleteChip([self, id] { if (self && self->o_.onDelete) self->o_.onDelete(id); }, this);
    } else {
      status_ = paidStatusChip(this);
    }
  } else {
    row->addWidget(greyItalic(formatAppDate(o_.dueDate, 3), Qt::AlignHCenter, this));
    amountView_ = greyItalic("...", Qt::AlignHCenter, this);  // under its header, as the paid rows
    amountView_->setObjectName("amountCell");
    row->addWidget(amountView_);
    auto* cycles = greyItalic(QString::number(o_.payment.paidForCycle.value_or(0)), Qt::AlignHCenter, this);
    cycles->setFixedWidth(kCyclesColumnWidth);
    row->addWidget(cycles);
    status_ = dueStatusChip(o_.dueDate, o_.clock->now(), this);
  }
  // The wrapper cell takes the column's space, so the chip can sit centred in it at its own size.
  auto* statusCell = new QWidget(this);
  auto* statusRow = new QHBoxLayout(statusCell);
  statusRow->setContentsMargins(0, 0, 0, 0);
  status_->setParent(statusCell);
  statusRow->addWidget(status_, 0, Qt::AlignCenter);
  row->addWidget(statusCell);
}

// Three states are told apart: no value means still pending, an empty text means there is no
// amount to show, and other text is shown as it is.
QString PaymentRow::amountText() const {
  if (!amount_) return QStringLiteral("...");
  if (amount_->isEmpty()) return isPaid() ? QStringLiteral("N/A") : QStringLiteral("-");
  return *amount_;
}

QCoro::Task<> PaymentRow::refreshAmount() {
  // Each call takes a new number. If call 1 is still waiting when call 2 starts, call 1 wakes up
  // with 1 against a current 2 and stops, so an older amount can't overwrite a newer one.
  const int generation = ++amountGeneration_;
  amount_.reset();
  if (amountButton_) amountButton_->setLabel(amountText());
  if (amountView_) amountView_->setPlainText(amountText());
  QPointer<PaymentRow> self(this);
  const double amount = o_.payment.paidAmount.value_or(0.0);
  // Copied into the coroutine, so the formatter stays valid even if the row is destroyed during
  // the wait.
  AmountFormatter format = o_.formatAmount;
  const QString text = co_await displayAmountText(format, amount, false);
  if (!self || generation != self->amountGeneration_) co_return;
  self->amount_ = text;
  if (self->amountButton_) self->amountButton_->setLabel(self->amountText());
  if (self->amountView_) self->amountView_->setPlainText(self->amountText());
}

void PaymentRow::setPayment(const PaymentModel& payment) {
  // Compared before o_.payment is overwritten. A missing amount and an amount of 0 count as
  // different, so going from one to the other formats the text again.
  const bool amountChanged = payment.paidAmount != o_.payment.paidAmount;
  o_.payment = payment;
  if (amountChanged) refreshAmount();
}

QCoro::Task<> PaymentRow::editAmount() {
  QPointer<PaymentRow> self(this);
  const double stored = o_.payment.paidAmount.value_or(0.0);
  EditValueOpener open = o_.editValue;
  const std::optional<QString> saved = co_await open(this, QStringLiteral("rentPrice"), amountFieldText(stored));
  // The row may have been destroyed while the dialog was open, so self is checked before members
  // are touched; no value means the edit wasn't saved.
  if (!self || !saved) co_return;
  // Placed before the comparison below, so a save that changes nothing still reloads the ledger.
  self->scheduleReload();
  // An emptied field stands for 0; other unreadable text for the amount as it was.
  const double value = saved->trimmed().isEmpty() ? 0.0 : amountFromField(*saved, stored);
  // With 1500 stored, saving an emptied field sends 0, while saving 1500 again sends nothing.
  if (value == self->o_.payment.paidAmount.value_or(0.0)) co_return;
  if (self->o_.onChangeAmount) self->o_.onChangeAmount(idOf(self->o_.payment), value);
}

QCoro::Task<> PaymentRow::editCycles() {
  QPointer<PaymentRow> self(this);
  const QString initial = QString::number(o_.payment.paidForCycle.value_or(0));
  EditValueOpener open = o_.editValue;
  const std::optional<QString> saved = co_await open(this, QStringLiteral("paymentCycle"), initial);
  if (!self || !saved) co_return;
  self->scheduleReload();
  bool ok = false;
  const qlonglong value = saved->trimmed().toLongLong(&ok);
  // Unlike the amount, an emptied field is not read as 0: the conversion fails and nothing is
  // sent. With 3 months stored, " 4 " is trimmed and sent as 4.
  if (!ok || value == self->o_.payment.paidForCycle.value_or(0)) co_return;
  if (self->o_.onChangeCycles) self->o_.onChangeCycles(idOf(self->o_.payment), value);
}

void PaymentRow::pickDate(const DateTime& picked) {
  // The date is changed on a copy, so the row keeps its old one until the owner supplies new data.
  PaymentModel changed = o_.payment;
  changed.actualPayedDate = picked;
  if (o_.onUpdateDate) o_.onUpdateDate(changed);
}

void PaymentRow::scheduleReload() {
  if (!o_.reloadLedger) return;
  QPointer<PaymentRow> self(this);
  // Passing this as context drops the timer if the row is destroyed first; visibility and the
  // callback are checked again when it fires, as both may have changed.
  QTimer::singleShot(kLedgerReloadAfterEdit, this, [self] {
    if (self && self->isVisible() && self->o_.reloadLedger) self->o_.reloadLedger();
  });
}

void PaymentRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Rows 0, 2, 4 get the card colour and rows 1, 3, 5 the alternate one.
  p.fillRect(rect(), o_.index % 2 == 0 ? cardSurfaceColor() : alternateRowColor());
}

}  // namespace tenvora

/*
 * Provides the body of a contract extension sheet, together with the year and month selectors it
 * uses for contracts extended by length. The dialog builds one of two editors, a duration wheel or
 * a date picker, and whichever it is reports into the dialog's selection and clears the old error.
 * Pressing the button passes the selection to a checking function, shows any error and calls the
 * matching callback on success. Changes to the selection or the error go through refresh(), which
 * brings the shown value and message up to date.
 */
#include "features/payments/presentation/ExtendContractDialog.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/calendar/DateDisplay.h"
#include "core/l10n/Translate.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/CaptionedField.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/expansion/TitledValueField.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/domain/rent/Extension.h"
#include "features/payments/presentation/PaymentIcons.h"

namespace tenvora {

namespace {

// Builds one dropdown offering 0 to `last` inclusive, so a `last` of 12 gives 13 items. The
// current value is captured at build time for the bold item, which is why the wheel makes new
// selectors after a change. A cleared selection is reported as 0.
QWidget* wheelSelector(int last, int value, bool years, bool enabled, std::function<void(int)> onChanged, QWidget* parent) {
  std::vector<int> items;
  for (int i = 0; i <= last; ++i) items.push_back(i);
  return new AppDropdown<int>(
      {.items = items,
       .value = value,
       .onChanged = [onChanged = std::move(onChanged)](const std::optional<int>& v) { onChanged(v.value_or(0)); },
       .itemBuilder = [years, value](const std::optional<int>& v, bool, std::function<void()>) -> QWidget* {
         // The current item bold, the others regular.
         return new TextView(wheelItemText(v.value_or(0), years),
                             textFont(TextRole::bodyMedium, v.value_or(0) == value ? 700 : 400),
                             [] { return theme().onSurface; });
       },
       .look = {.minWidth = 150,
                .maxWidth = 400,
                .enabled = enabled,
                .icon = enabled ? UiIcon{} : UiIcon{"none"},
                .hintIcon = paymentIcons::calendar(),
                .borderRadius = CornerRadii::all(16)}},
      parent);
}

}  // namespace

// The first build does not call onChanged, so an owner can create the wheel before the widgets its
// callback updates exist.
DurationWheelPicker::DurationWheelPicker(int months, std::function<void(int)> onChanged, QWidget* parent)
    : QWidget(parent), months_(months), onChanged_(std::move(onChanged)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  rebuild();
}

bool DurationWheelPicker::monthsEnabled() const { return wheelMonthsEnabled(months_); }

// Setting the value from code rebuilds the selectors but does not report through onChanged; only
// the two choose methods do. An equal value returns early and keeps the existing selectors.
void DurationWheelPicker::setValue(int months) {
  if (months == months_) return;
  months_ = months;
  rebuild();
}

// months_ is the whole length in months, and that total is what gets reported, not the number of
// years picked. It is updated before rebuild(), which reads it for both selectors and for the
// enabled state of the months.
void DurationWheelPicker::chooseYears(int years) {
  months_ = wheelAfterYears(months_, years);
  rebuild();
  if (onChanged_) onChanged_(months_);
}

// Works like chooseYears: the picked remainder is merged into the total, the row is redrawn and
// the owner is told last, so a callback reading value() sees the new length.
void DurationWheelPicker::chooseMonths(int months) {
  months_ = wheelAfterMonths(months_, months);
  rebuild();
  if (onChanged_) onChanged_(months_);
}

// Replaces the whole row instead of updating it, because each selector fixes its value, bold item
// and enabled state when it is created.
void DurationWheelPicker::rebuild() {
  if (row_) {
    // deleteLater waits for the event loop, so the old row is hidden at once; otherwise both rows
    // would take up space in the layout until then.
    row_->hide();
    row_->deleteLater();
  }
  row_ = new QWidget(this);
  auto* row = new QHBoxLayout(row_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  QPointer<DurationWheelPicker> self(this);
  // A pick reports after the selector's own handler returned: the wheel rebuilds its selectors.
  auto later = [self](void (DurationWheelPicker::*choose)(int)) {
    // The selector that reports sits inside the row that choosing replaces. The zero timer lets
    // its handler finish first, and naming the wheel as context drops the call if the wheel is
    // destroyed in between.
    return [self, choose](int v) {
      QTimer::singleShot(0, self, [self, choose, v] {
        if (self) (self.data()->*choose)(v);
      });
    };
  };
  row->addWidget(new CaptionedField(translate("year"),
                                    wheelSelector(kMaxExtensionYears, wheelYears(months_), true, true,
                                                  later(&DurationWheelPicker::chooseYears), row_),
                                    row_),
                 1);
  // The month list runs from 0 to 12, and its enabled state is worked out from the updated total.
  // The equal stretch factors share the width between the two selectors.
  row->addWidget(new CaptionedField(translate("month"),
                                    wheelSelector(12, wheelMonths(months_), false, monthsEnabled(),
                                                  later(&DurationWheelPicker::chooseMonths), row_),
                                    row_),
                 1);
  // Uses the layout set in the constructor, so that layout must be installed before the first
  // rebuild().
  layout()->addWidget(row_);
}

// A null clock falls back to the system clock. selectedMonths_ reads from o_ after the options
// were moved into it, which depends on o_ being declared before it in the class.
ExtendContractDialog::ExtendContractDialog(Options options, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), clock_(clock ? std::move(clock) : systemClock()),
      selectedMonths_(o_.currentMonths) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 8, 16, 16);
  column->setSpacing(8);
  QPointer<ExtendContractDialog> self(this);
  auto* editor = new QWidget();
  auto* editorColumn = new QVBoxLayout(editor);
  editorColumn->setContentsMargins(0, 0, 0, 0);
  // Just one of wheel_ and datePicker_ is created; the other stays null, so callers of the
  // accessors must check which mode applies.
  if (o_.extendByDuration) {
    wheel_ = new DurationWheelPicker(selectedMonths_, [self](int m) { if (self) self->setSelectedMonths(m); }, editor);
    editorColumn->addWidget(wheel_);
  } else {
    const DateTime first = firstAllowedEndDate();
    // The picker opens on the earliest allowed date and starts its range there. The validator asks
    // for that limit again when it runs instead of reusing the value from construction.
    datePicker_ = new CraftedDatePicker(
        {.initialDate = first,
         .onDateChanged = [self](const DateTime& d) { if (self) self->pickEndDate(d); },
         .validator = [self](const std::optional<DateTime>& d) -> std::optional<QString> {
           if (!self) return std::nullopt;
           return validateExtensionEndDate(d, self->firstAllowedEndDate());
         },
         .hint = UiString("selectNewEndDate"),
         .firstDate = first,
         .clock = clock_},
        editor);
    editorColumn->addWidget(datePicker_);
  }
  errorView_ = new TextView(QString(), textFont(TextRole::bodySmall), [] { return theme().error; }, editor);
  if (o_.extendByDuration) errorView_->setContentsMargins(4, 8, 0, 0);
  errorView_->hide();
  editorColumn->addWidget(errorView_);
  field_ = new TitledValueField({.title = UiString(o_.extendByDuration ? "extendContractDuration" : "selectNewEndDate"),
                                 .description = descriptionText(),
                                 .value = QString(),
                                 .icon = paymentIcons::calendar(),
                                 .editor = editor,
                                 .isEditing = true,
                                 .showDivider = false},
                                this);
  column->addWidget(field_);
  extend_ = new CraftedButton({.label = UiString("extend"),
                               .onPressed = [self] { if (self) self->submitExtension(); },
                               .icon = paymentIcons::calendar(),
                               .iconColor = [] { return theme().onPrimary; },
                               .backgroundColor = [] { return theme().primary; },
                               .labelColor = [] { return theme().onPrimary; },
                               .height = 44,
                               .fullWidth = true},
                              this);
  column->addWidget(extend_);
  // Comes last because refresh() writes to field_ and errorView_, which must both exist by now.
  refresh();
}

// Reads the clock on every call, so the limit is worked out for the present moment, not for when
// the sheet opened. The namespace prefix is required: the member's own name hides the free
// function.
DateTime ExtendContractDialog::firstAllowedEndDate() const {
  return tenvora::firstAllowedEndDate(o_.endDate, o_.startDate, o_.currentMonths, clock_->now());
}

// The singular word is used for exactly 1, so 0 and 2 both read "months". A contract with no end
// date shows the translated "unknown" in the brackets.
QString ExtendContractDialog::descriptionText() const {
  if (o_.extendByDuration)
    return translate("extendContractDescription") + " " + QString::number(o_.currentMonths) + " " +
           translate(o_.currentMonths == 1 ? "month" : "months") + ".";
  // The table's text names no end date; the user still needs to see it.
  return translate("selectDateAfterCurrent") + " (" + (o_.endDate ? formatAppDate(*o_.endDate) : translate("unknown")) +
         ")";
}

// Drops the last error, which belonged to the previous choice. The wheel is not written to, since
// it is the one that reports here and already shows the new length.
void ExtendContractDialog::setSelectedMonths(int months) {
  selectedMonths_ = months;
  error_.reset();
  refresh();
}

// The date is stored unchecked; submitExtension() tests it against the limit.
void ExtendContractDialog::pickEndDate(const DateTime& date) {
  pickedEndDate_ = date;
  error_.reset();
  refresh();
}

// The error is assigned even when it is empty, so a successful attempt removes an earlier message.
// The owner's callback runs last, and no member is touched after it, which leaves the owner free
// to close the sheet from there.
void ExtendContractDialog::submitExtension() {
  if (!o_.extendByDuration) {
    // The picked date may still be empty here. The field shows the first allowed date before a
    // pick, but that display value is not what gets submitted.
    const auto result = submitEndDateExtension(pickedEndDate_, firstAllowedEndDate());
    error_ = result.error;
    refresh();
    if (result.endDate && o_.onExtendToDate) o_.onExtendToDate(*result.endDate);
    return;
  }
  const auto result = submitDurationExtension(o_.currentMonths, selectedMonths_);
  error_ = result.error;
  refresh();
  if (result.months && o_.onExtendByMonths) o_.onExtendByMonths(*result.months);
}

// Before a date is picked the field falls back to the first allowed one. The error view is filled
// and shown together, and hidden with empty text when there is no error.
void ExtendContractDialog::refresh() {
  auto* field = static_cast<TitledValueField*>(field_);
  if (o_.extendByDuration)
    field->setValue(QString::number(selectedMonths_) + " " + translate(selectedMonths_ == 1 ? "month" : "months"));
  else
    field->setValue(formatAppDate(pickedEndDate_.value_or(firstAllowedEndDate())));
  errorView_->setPlainText(error_.value_or(QString()));
  errorView_->setVisible(error_.has_value());
}

}  // namespace tenvora

/*
 * Lets the user set the length of a lease either as years and months or as an end date. The choice
 * lives in one state object: a user action changes it, refresh() redraws the widgets from it, and
 * notifyForm() reports it to the form. The form's values come back through setInputs(), which has
 * to tell its own echo from a real change. The selectors and the date picker are replaced rather
 * than updated in places, so callbacks and delayed work hold the picker weakly.
 */
#include "features/lease/presentation/tab/LeasePeriodPicker.h"

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

#include "core/l10n/Translate.h"
#include "core/ui/buttons/SegmentedToggle.h"
#include "core/ui/cards/CaptionedField.h"
#include "core/ui/dropdown/AppDropdown.h"
#include "core/ui/pickers/CraftedDatePicker.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/lease/domain/rent/Extension.h"

namespace tenvora {

namespace {

// The last count is included: 12 gives the thirteen entries 0 to 12.
std::vector<int> countsUpTo(int last) {
  std::vector<int> out;
  for (int i = 0; i <= last; ++i) out.push_back(i);
  return out;
}

// Makes one dropdown of counts; the years flag only changes how an entry is worded, and an entry
// without a value is worded as 0.
QWidget* countSelector(int last, int value, bool years, bool enabled, std::function<void(std::optional<int>)> onChanged,
                       QWidget* parent) {
  auto* selector = new AppDropdown<int>(
      {.items = countsUpTo(last),
       .value = value,
       .onChanged = [onChanged = std::move(onChanged)](const std::optional<int>& v) { onChanged(v); },
       .itemBuilder = [years](const std::optional<int>& v, bool, std::function<void()>) -> QWidget* {
         return new TextView(wheelItemText(v.value_or(0), years), textFont(TextRole::bodyMedium),
                             [] { return theme().onSurface; });
       },
       .look = {.minWidth = 150, .maxWidth = 400, .enabled = enabled, .borderRadius = CornerRadii::all(16)}},
      parent);
  return selector;
}

}  // namespace

LeasePeriodPicker::LeasePeriodPicker(Inputs inputs, OnChanged onChanged, std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)), onChanged_(std::move(onChanged)), clock_(std::move(clock)) {
  // Set before any widget is made, since the mode switch and the date picker take their first
  // values from it.
  state_ = LeasePeriodState::fromInputs(inputs_.startDate, inputs_.endDate, inputs_.isDurationPreferred);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  modeSwitch_ = new SegmentedToggle({.labels = {"byDuration", "byDate"},
                                     .selected = state_.durationMode ? 0 : 1,
                                     .onChanged = [this](int index) { index == 0 ? chooseByDuration() : chooseByDate(); }},
                                    this);
  column->addWidget(modeSwitch_);

  selectorsBox_ = new QWidget(this);
  auto* selectorsLayout = new QVBoxLayout(selectorsBox_);
  selectorsLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(selectorsBox_);

  dateBox_ = new QWidget(this);
  auto* dateLayout = new QVBoxLayout(dateBox_);
  dateLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(dateBox_);
  buildDatePicker();
  error_ = new TextView(QString(), textFont(TextRole::bodySmall), [] { return theme().error; }, this);
  column->addWidget(error_);

  auto* hintRow = new QHBoxLayout();
  hintRow->setSpacing(6);
  auto* infoIcon = new IconView(icons::info(), 14, [] { return theme().hint; }, this);
  hint_ = new TextView(QString(), textFont(TextRole::bodySmall), [] { return theme().hint; }, this);
  QFont italic = hint_->font();
  italic.setItalic(true);
  hint_->setFont(italic);
  hint_->setWordWrap(true);
  hintRow->addWidget(infoIcon, 0, Qt::AlignTop);
  hintRow->addWidget(hint_, 1);
  column->addLayout(hintRow);

  // Comes after all the widgets exist, because refresh() uses the date picker, the error and the
  // hint without checking them.
  refresh();
  QPointer<LeasePeriodPicker> self(this);
  // The first report waits for the event loop, so the form is not called back from inside this
  // constructor. It is dropped if the picker is gone or not visible by then.
  QTimer::singleShot(0, this, [self] {
    if (self && self->isVisible()) self->notifyForm();
  });
}

void LeasePeriodPicker::setInputs(Inputs inputs) {
  if (inputs == inputs_) return;
  // The mode is compared with the picker's own state, not with the previous inputs. After a switch
  // to the date mode the old inputs still say duration, so the form's answer would otherwise look
  // like a change.
  const bool sameEndAndMode =
      inputs.endDate == inputs_.endDate && inputs.isDurationPreferred == state_.durationMode;
  // The form taking over the mode this picker just reported is no new input: re-syncing on it would reset the
  // selectors the user has just set.
  const bool echo = sameEndAndMode && inputs.startDate == inputs_.startDate;
  // Only the start moved: the length the user chose stays; a re-sync would read it from the stored end date.
  const bool startMoved = sameEndAndMode && !echo;
  // Stored even for an echo, so that the next call is compared with what the form last sent.
  inputs_ = std::move(inputs);
  if (echo) return;
  QPointer<LeasePeriodPicker> self(this);
  // Runs later because this call may come from inside notifyForm(), while a widget's handler is
  // still on the stack. The inputs are read when it runs, so after several quick calls the latest
  // ones count.
  QTimer::singleShot(0, this, [self, startMoved] {
    if (!self) return;
    if (startMoved)
      self->state_.moveStart(self->inputs_.startDate);
    else
      self->state_ = LeasePeriodState::fromInputs(self->inputs_.startDate, self->inputs_.endDate,
                                                  self->inputs_.isDurationPreferred);
    // The earliest selectable end date is fixed when the picker is made.
    if (!(self->pickerStart_ == self->inputs_.startDate)) self->buildDatePicker();
    self->refresh();
  });
}

// The text is kept in both modes, but refresh() shows it only in date mode; an empty text hides
// the line.
void LeasePeriodPicker::setErrorText(const QString& text) {
  errorText_ = text;
  refresh();
}

// This and the other user actions below keep one order: state, widgets, report. The report comes
// last because the form may answer straight away through setInputs(), which compares against the
// state already changed.
void LeasePeriodPicker::chooseByDuration() {
  state_.chooseByDuration(inputs_.startDate);
  refresh();
  notifyForm();
}

void LeasePeriodPicker::chooseByDate() {
  state_.chooseByDate();
  refresh();
  notifyForm();
}

void LeasePeriodPicker::selectYears(std::optional<int> years) {
  state_.selectYears(years, inputs_.startDate);
  refresh();
  notifyForm();
}

void LeasePeriodPicker::selectMonths(std::optional<int> months) {
  state_.selectMonths(months, inputs_.startDate);
  refresh();
  notifyForm();
}

void LeasePeriodPicker::onEndDatePicked(std::optional<DateTime> date) {
  state_.pickEndDate(date);
  refresh();
  notifyForm();
}

bool LeasePeriodPicker::monthsSelectorEnabled() const { return state_.monthsEnabled(); }

void LeasePeriodPicker::notifyForm() {
  if (onChanged_) onChanged_(state_.report());
}

// Makes the date picker anew for the current start date; called by the constructor and again when
// the start has moved.
void LeasePeriodPicker::buildDatePicker() {
  if (datePicker_) {
    // Hidden at once because deleteLater() acts only later, and until then the old picker would
    // show next to the new one.
    datePicker_->hide();
    datePicker_->deleteLater();
  }
  // Remembers the start this picker was made for, so setInputs() can tell when it needs replacing.
  pickerStart_ = inputs_.startDate;
  QPointer<LeasePeriodPicker> self(this);
  datePicker_ = new CraftedDatePicker(
      {.initialDate = state_.endDate,
       .onDateChanged =
           [self](const DateTime& date) {
             if (self) self->onEndDatePicked(date);
           },
       .hint = UiString("selectEndDate"),
       .firstDate = inputs_.startDate,
       .clock = clock_},
      dateBox_);
  dateBox_->layout()->addWidget(datePicker_);
}

QWidget* LeasePeriodPicker::buildSelectors() {
  auto* row = new QWidget(selectorsBox_);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  QPointer<LeasePeriodPicker> self(this);
  // The selectors report after their own handler returned: the picker rebuilds them on each change.
  auto later = [self](auto apply) {
    // Wraps a picker method as a dropdown callback. The value is copied into the timer's function,
    // so it does not depend on the dropdown, which the method's refresh() replaces.
    return [self, apply](std::optional<int> v) {
      QTimer::singleShot(0, self, [self, apply, v] {
        // Checked again here, as the picker may go between the selection and this later call.
        if (self) apply(*self, v);
      });
    };
  };
  yearsSelector_ = countSelector(LeasePeriodState::kMaxYears, state_.years, true, true,
                                 later([](LeasePeriodPicker& p, std::optional<int> v) { p.selectYears(v); }), row);
  // Months can be locked by the state, unlike years, so a new year choice needs these selectors
  // rebuilt to show it.
  monthsSelector_ = countSelector(12, state_.months, false, state_.monthsEnabled(),
                                  later([](LeasePeriodPicker& p, std::optional<int> v) { p.selectMonths(v); }), row);
  layout->addWidget(new CaptionedField(translate("year"), yearsSelector_, row), 1);
  layout->addWidget(new CaptionedField(translate("month"), monthsSelector_, row), 1);
  return row;
}

// Brings the widgets in line with the state and sends no report itself, which lets setInputs() and
// setErrorText() use it without starting a round trip to the form.
void LeasePeriodPicker::refresh() {
  modeSwitch_->setSelected(state_.durationMode ? 0 : 1);
  if (selectors_) {
    selectors_->hide();
    // Deletion is deferred so that a selector is not destroyed while an event of its own is still
    // being handled.
    selectors_->deleteLater();
    selectors_ = nullptr;
  }
  if (state_.durationMode) {
    selectors_ = buildSelectors();
    selectorsBox_->layout()->addWidget(selectors_);
  }
  selectorsBox_->setVisible(state_.durationMode);
  dateBox_->setVisible(!state_.durationMode);
  // Kept current in duration mode too, so the picker already holds the state's end date when it is
  // next shown.
  datePicker_->setInitialDate(state_.endDate);
  error_->setPlainText(errorText_);
  error_->setVisible(!state_.durationMode && !errorText_.isEmpty());
  hint_->setUiText(UiString(state_.durationMode ? "durationModeHint" : "dateModeHint"));
}

}  // namespace tenvora

/*
 * Draws a tappable date field, or hosts a view made by fieldBuilder, and opens the picker for it.
 * The value lives in date_ or range_, depending on the mode, with the initial value as fallback.
 * Each setValue() emits changed(), which runs refresh() to rebuild a custom view and ask for a
 * repaint. The text and error are not stored: fieldData() works them out afresh on each call. A
 * pick goes from the launcher through openPicker() into the controller, and then to the owner's
 * callback.
 */
#include "core/ui/pickers/CraftedDatePicker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/calendar/DateArithmetic.h"
#include "core/calendar/DateDisplay.h"
#include "core/calendar/format/ThemeColors.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/pickers/DatePickerLauncher.h"
#include "core/ui/pickers/PickerRequest.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/text/TextRefresh.h"

namespace tenvora {
namespace {
constexpr int kBoxHeight = 48;
constexpr int kErrorHeight = 20;
const QColor kErrorRed(0xF4, 0x43, 0x36);
const QColor kTextGrey(0x75, 0x75, 0x75);
}  // namespace

// o_ is declared before the controllers, so it is already filled when they take their initial
// values from it.
CraftedDatePicker::CraftedDatePicker(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), date_(o_.initialDate), range_(o_.initialRange) {
  ensureControlAssets();
  setAttribute(Qt::WA_Hover);
  connect(&date_, &SingleDateController::changed, this, &CraftedDatePicker::refresh);
  connect(&range_, &DateRangeController::changed, this, &CraftedDatePicker::refresh);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
  onTextRefresh(this, [this] { refresh(); });
  refresh();
}

Clock& CraftedDatePicker::clock() const { return o_.clock ? *o_.clock : *systemClock(); }
DateTime CraftedDatePicker::today() const { return todayInCalendar(clock()); }

std::optional<DateTime> CraftedDatePicker::currentDate() const {
  return date_.value() ? date_.value() : o_.initialDate;
}

void CraftedDatePicker::setInitialDate(std::optional<DateTime> date) {
  // Passing the same initial date again keeps a date picked since.
  if (date == o_.initialDate) return;
  // Stored before setValue(), because the refresh it triggers falls back to the initial date when
  // the controller is empty. In the other order, clearing the date would still show the old one.
  o_.initialDate = date;
  date_.setValue(date);
}

void CraftedDatePicker::setInitialRange(std::optional<DateRange> range) {
  if (range == o_.initialRange) return;
  o_.initialRange = range;
  range_.setValue(range);
}

void CraftedDatePicker::setFieldEnabled(bool enabled) {
  o_.enabled = enabled;
  refresh();
}

// Runs the validator on each call in single mode, and refresh(), sizeHint() and paintEvent() all
// come here, so a validator has to be quick and free of side effects. Range mode does not consult
// it.
DatePickerFieldData CraftedDatePicker::fieldData() const {
  DatePickerFieldData data;
  if (o_.mode == CraftedDatePickerMode::single) {
    data.date = currentDate();
    if (o_.validator) {
      if (auto error = o_.validator(data.date)) {
        data.hasError = true;
        data.errorText = *error;
      }
    }
    data.text = data.date ? formatAppDate(*data.date) : o_.hint.text();
  } else {
    const auto range = range_.value() ? range_.value() : o_.initialRange;
    data.text = range ? formatDateRange(range->start, range->end) : o_.hint.text();
  }
  if (o_.enabled) {
    // A custom view may keep onTap longer than this field lives, so the callback holds a QPointer
    // and does nothing once the field is gone.
    QPointer<CraftedDatePicker> self(const_cast<CraftedDatePicker*>(this));
    data.onTap = [self] {
      if (self) QCoro::connect(self->openPicker(), self.data(), [] {});
    };
  }
  return data;
}

void CraftedDatePicker::refresh() {
  const DatePickerFieldData data = fieldData();
  if (data.hasError && o_.onValidationError && !errorCallbackPending_ &&
      !(errorReported_ && errorReportedFor_ == data.date)) {
    // After the current frame: the owner learns of the error, then the field takes the current time.
    errorCallbackPending_ = true;
    // Runs from the event loop, so the owner is not called from inside setValue() or the
    // constructor. With this as context, the call is dropped if the field is destroyed first, and
    // errorCallbackPending_ stops further refreshes from queueing a second one.
    QTimer::singleShot(0, this, [this] {
      errorCallbackPending_ = false;
      if (o_.onValidationError) o_.onValidationError();
      const DateTime now = clock().now();
      // Recorded before setValue(), which runs refresh() at once. If the validator refuses the
      // current time too, refresh() finds it already reported and stops; without the record each
      // reset would queue another.
      errorReported_ = true;
      errorReportedFor_ = now;
      date_.setValue(now);
      if (o_.onDateChanged) o_.onDateChanged(now);
    });
  }
  setCursor(o_.enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  setToolTip({});
  if (o_.fieldBuilder) rebuildCustomField();
  // An error changes the drawn field's height from 48 to 68, so the parent layout has to read the
  // size hint again.
  updateGeometry();
  update();
}

void CraftedDatePicker::rebuildCustomField() {
  if (!layout()) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
  }
  // The old view is hidden now but deleted later, because a refresh can come while one of its own
  // handlers is still running.
  if (custom_) {
    custom_->hide();
    custom_->deleteLater();
  }
  // If the builder returns null, the field draws itself again, since painting, size and mouse
  // handling all test custom_.
  custom_ = o_.fieldBuilder(fieldData());
  if (custom_) layout()->addWidget(custom_);
}

QSize CraftedDatePicker::sizeHint() const {
  if (custom_) return custom_->sizeHint();
  const bool error = fieldData().hasError;
  return {280, kBoxHeight + (error ? kErrorHeight : 0)};
}

QColor CraftedDatePicker::trailingColor() const { return o_.enabled ? theme().primaryColor : theme().disabled; }

void CraftedDatePicker::mouseReleaseEvent(QMouseEvent* event) {
  // A custom view opens the picker through onTap instead. In the drawn field the error row below
  // the box does not react.
  if (custom_ || !o_.enabled || event->button() != Qt::LeftButton) return;
  if (!QRect(0, 0, width(), kBoxHeight).contains(event->position().toPoint())) return;
  QCoro::connect(openPicker(), this, [] {});
}

void CraftedDatePicker::paintEvent(QPaintEvent*) {
  if (custom_) return;
  const ThemeColors& c = theme();
  const DatePickerFieldData data = fieldData();
  const bool single = o_.mode == CraftedDatePickerMode::single;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const qreal border = data.hasError ? 2 : 1;
  // The pen is centred on the path, so the box is pulled in by half the border to keep the whole
  // stroke inside: 0.5 normally, 1 on an error.
  const QRectF box = QRectF(0, 0, width(), kBoxHeight).adjusted(border / 2, border / 2, -border / 2, -border / 2);
  QPainterPath path;
  path.addRoundedRect(box, 12, 12);
  p.fillPath(path, cardSurfaceColor(c.dark ? Brightness::dark : Brightness::light));
  p.setPen(QPen(data.hasError ? kErrorRed : withOpacity(c.primaryColor, 0.3), border));
  p.drawPath(path);

  const UiIcon leading = o_.leadingIcon.isNull() ? (single ? icons::calendar() : icons::dateRange()) : o_.leadingIcon;
  const qreal mid = kBoxHeight / 2.0;
  paintIcon(p, QRectF(14, mid - 11, 22, 22), leading, data.hasError ? kErrorRed : c.primaryColor, layoutDirection());
  // Starts at 44, after the leading icon, and keeps 40 free for the arrow: at a width of 280 the
  // text ends at 240 and the arrow begins at 246.
  const QRectF textRect(14 + 22 + 8, 0, width() - (14 + 22 + 8) - 40, kBoxHeight);
  p.setFont(appFont(14, 500));
  p.setPen(data.hasError ? kErrorRed : kTextGrey);
  p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
             p.fontMetrics().elidedText(data.text, Qt::ElideRight, int(textRect.width())));
  paintIcon(p, QRectF(width() - 14 - 20, mid - 10, 20, 20), icons::expandMore(), trailingColor(), layoutDirection());
  if (data.hasError) {
    p.setFont(appFont(12, 400));
    p.setPen(kErrorRed);
    p.drawText(QRectF(12, kBoxHeight + 2, width() - 24, kErrorHeight - 2), Qt::AlignLeft | Qt::AlignTop,
               data.errorText);
  }
}

QCoro::Task<> CraftedDatePicker::openPicker() {
  if (!o_.enabled) co_return;
  // The field may be deleted while the picker is open, so after each co_await self is tested
  // before a member is touched.
  QPointer<CraftedDatePicker> self(this);
  const bool ethiopian = pickerUsesEthiopianCalendar();
  if (o_.mode == CraftedDatePickerMode::single) {
    auto request = singleDatePickerRequest(ethiopian, date_.value(), o_.initialDate, o_.firstDate, o_.lastDate, today());
    const auto picked = co_await datePickerLauncher().pickDate(this, request);
    if (!self || !picked) co_return;
    // With onValidationError set, a refused pick still reaches onDateChanged first; the queued
    // callback then resets the date and calls onDateChanged again with the current time.
    date_.setValue(*picked);
    if (o_.onDateChanged) o_.onDateChanged(*picked);
  } else {
    auto request = dateRangePickerRequest(ethiopian, range_.value(), o_.initialRange, o_.firstDate, o_.lastDate,
                                          today(), pickerInterfaceLanguage());
    const auto picked = co_await datePickerLauncher().pickRange(this, request);
    if (!self || !picked) co_return;
    // The range passes through clampedTo() before it is stored, so the controller and the callback
    // get the same value. A single date is stored as the launcher returned it.
    const DateRange range = picked->clampedTo(o_.firstDate, o_.lastDate);
    range_.setValue(range);
    if (o_.onRangeChanged) o_.onRangeChanged(range);
  }
}

}  // namespace tenvora

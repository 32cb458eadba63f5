/*
 * Draws one month as a seven-column grid of days and reports the day on which the mouse is
 * released. Days are fixed day numbers: painting and hit testing both add a zero-based offset to
 * the month's first day and find its cell after the leading blanks. The setters store their values
 * and request a repaint. A tap only emits a signal, so the highlight moves when setSelection is
 * called.
 */
#include "core/ui/pickers/MonthGridView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/ui/pickers/PickerTexts.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {
constexpr int kHeaderRow = 32;
// Six rows cover the longest case: 31 days after 6 blanks need 37 cells, and five rows hold 35.
constexpr int kRows = 6;
}  // namespace

MonthGridView::MonthGridView(PickerCalendar calendar, QString language, std::int64_t first, std::int64_t last,
                             QWidget* parent)
    : QWidget(parent), calendar_(calendar), language_(std::move(language)), first_(first), last_(last) {
  setMinimumSize(sizeHint());
  setCursor(Qt::PointingHandCursor);
  connect(&UiTheme::instance(), &UiTheme::changed, this, qOverload<>(&QWidget::update));
}

QSize MonthGridView::sizeHint() const { return {7 * kCell, kHeaderRow + kRows * kCell}; }

void MonthGridView::setMonth(const CalendarDay& month) {
  // The day is forced to 1 because the blanks and the day offsets are counted from the first of
  // the month.
  month_ = {month.year, month.month, 1};
  update();
}

void MonthGridView::setSelection(std::optional<std::int64_t> start, std::optional<std::int64_t> end) {
  start_ = start;
  end_ = end;
  update();
}

// The weekday number serves directly as the count of empty cells, so it must be 0 for Sunday to
// agree with the headings.
int MonthGridView::leadingBlanks() const { return weekdayOfFixedDay(fixedDayFor(calendar_, month_)); }

QRect MonthGridView::cellRect(int index) const {
  // Spare width is split evenly on both sides. Index 8, for example, falls in the second column of
  // the second row.
  const int left = (width() - 7 * kCell) / 2;
  return {left + (index % 7) * kCell, kHeaderRow + (index / 7) * kCell, kCell, kCell};
}

std::optional<std::int64_t> MonthGridView::dayAt(const QPoint& point) const {
  const int days = daysInCalendarMonth(calendar_, month_.year, month_.month);
  const int blanks = leadingBlanks();
  for (int d = 0; d < days; ++d)
    if (cellRect(blanks + d).contains(point)) return fixedDayFor(calendar_, month_) + d;
  return std::nullopt;
}

void MonthGridView::mouseReleaseEvent(QMouseEvent* event) {
  const auto day = dayAt(event->position().toPoint());
  // Both limits are inclusive, matching the test that fades days in paintEvent.
  if (day && *day >= first_ && *day <= last_) Q_EMIT dayTapped(*day);
}

void MonthGridView::paintEvent(QPaintEvent*) {
  const ThemeColors& c = theme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const PickerTexts texts = pickerTexts(language_);
  p.setFont(appFont(12, 600));
  p.setPen(withOpacity(c.onSurface, 0.6));
  for (int i = 0; i < 7; ++i) {
    const QRect r = cellRect(i).translated(0, -kHeaderRow);
    p.drawText(QRect(r.left(), 0, r.width(), kHeaderRow), Qt::AlignCenter, texts.weekdayInitials[i]);
  }

  const std::int64_t monthStart = fixedDayFor(calendar_, month_);
  const int days = daysInCalendarMonth(calendar_, month_.year, month_.month);
  const int blanks = leadingBlanks();
  const bool range = end_.has_value();
  for (int d = 0; d < days; ++d) {
    const std::int64_t fixed = monthStart + d;
    const QRectF r = QRectF(cellRect(blanks + d)).adjusted(2, 2, -2, -2);
    const bool enabled = fixed >= first_ && fixed <= last_;
    const bool isStart = start_ && fixed == *start_;
    const bool isEnd = end_ && fixed == *end_;
    // Using the smaller and larger end keeps the days between shaded when the start lies after the
    // end.
    const bool inside = start_ && end_ && fixed > std::min(*start_, *end_) && fixed < std::max(*start_, *end_);
    if (inside || (range && (isStart || isEnd) && *start_ != *end_)) {
      QRectF band = QRectF(cellRect(blanks + d)).adjusted(0, 4, 0, -4);
      if (isStart || isEnd) {
        // An end's band covers only the half facing the other end: with start 10 and end 14, day
        // 10 gets its right half and day 14 its left.
        const bool leftHalf = (isStart && *start_ > *end_) || (isEnd && *end_ > *start_);
        band = leftHalf ? band.adjusted(0, 0, -band.width() / 2, 0) : band.adjusted(band.width() / 2, 0, 0, 0);
      }
      p.fillRect(band, withOpacity(c.primary, 0.14));
    }
    QColor text = enabled ? c.onSurface : withOpacity(c.onSurface, 0.3);
    // The selection comes before today, so a selected today gets the filled circle and not the
    // outline.
    if (isStart || isEnd) {
      p.setPen(Qt::NoPen);
      p.setBrush(c.primary);
      p.drawEllipse(r);
      text = c.onPrimary;
    } else if (fixed == today_) {
      p.setPen(QPen(c.primary, 1));
      p.setBrush(Qt::NoBrush);
      p.drawEllipse(r);
      text = enabled ? c.primary : withOpacity(c.primary, 0.4);
    }
    p.setPen(text);
    p.setFont(appFont(14, isStart || isEnd ? 700 : 500));
    p.drawText(r, Qt::AlignCenter, QString::number(d + 1));
  }
}

}  // namespace tenvora

/*
 * Builds and drives a month dialog that picks one day or a range. The state is held as fixed day
 * numbers: first_ and last_ bound the choice, start_ and end_ hold it, and month_ is the month on
 * show. Grid taps go through tapDay() and the arrows through showMonth(); both change that state
 * and then call refresh(), which writes it to the title, arrows, grid and confirm button. Confirm
 * and cancel only emit finished(), so closing the dialog and reading the choice is up to the
 * listener.
 */
#include "core/ui/pickers/CalendarPickerDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/assets/ControlAssets.h"
#include "core/ui/pickers/MonthGridView.h"
#include "core/ui/pickers/PickerTexts.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {
namespace {

// The alpha goes into the style sheet as 0..255, the scale QColor::alpha() returns.
QString rgba(const QColor& c) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// The icon is painted once at 48 x 48 and shown at 22 x 22, so the button keeps the theme colour
// and layout direction that held when it was made.
QPushButton* arrowButton(const UiIcon& icon, QWidget* parent) {
  auto* button = new QPushButton(parent);
  ensureControlAssets();
  QPixmap pixmap(48, 48);
  pixmap.fill(Qt::transparent);
  {
    // The painter has to end before the pixmap is copied into the icon, hence the inner scope.
    QPainter painter(&pixmap);
    paintIcon(painter, QRectF(0, 0, 48, 48), icon, theme().onSurface, parent->layoutDirection());
  }
  button->setIcon(QIcon(pixmap));
  button->setIconSize({22, 22});
  button->setFixedSize(36, 36);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

}  // namespace

CalendarPickerDialog::CalendarPickerDialog(Options options, QWidget* parent)
    : QWidget(parent), o_(std::move(options)) {
  ensureControlAssets();
  first_ = fixedDayOfDate(o_.first);
  // A last day before the first one collapses to the first, since std::clamp below needs a lower
  // bound that does not exceed the upper one.
  last_ = std::max(first_, fixedDayOfDate(o_.last));
  const PickerTexts texts = pickerTexts(o_.language);
  std::int64_t opening;
  if (o_.mode == CraftedDatePickerMode::single) {
    opening = std::clamp(fixedDayOfDate(o_.initial), first_, last_);
    start_ = opening;
  } else {
    // Both ends are set here, so the first tap in range mode begins a new range instead of ending
    // this one.
    const DateRange r = o_.initialRange.normalized();
    start_ = std::clamp(fixedDayOfDate(r.start), first_, last_);
    end_ = std::clamp(fixedDayOfDate(r.end), first_, last_);
    opening = *start_;
  }
  const CalendarDay openingDay = calendarDayOf(o_.calendar, opening);
  // Day 1 matters: refresh() takes fixedDayFor(month_) as the first day of the month.
  month_ = {openingDay.year, openingDay.month, 1};

  const ThemeColors& c = theme();
  setWindowTitle(o_.mode == CraftedDatePickerMode::single ? texts.selectDate : texts.selectRange);
  setObjectName("calendarPickerDialog");
  // A QWidget subclass without its own paintEvent() needs this attribute to show a style sheet
  // background.
  setAttribute(Qt::WA_StyledBackground);
  setStyleSheet(QStringLiteral("#calendarPickerDialog{background:%1;border-radius:16px;}"
                               "#pickerHeader{background:%2;border-top-left-radius:16px;border-top-right-radius:16px;}"
                               "QPushButton#pickerAction{color:%3;background:transparent;border:none;"
                               "padding:8px 14px;font-weight:600;font-size:14px;}"
                               "QPushButton#pickerAction:disabled{color:%4;}"
                               "QPushButton{border:none;border-radius:18px;}"
                               "QPushButton:hover{background:%5;}")
                    .arg(rgba(c.surface), rgba(c.primary), rgba(c.primary), rgba(c.disabled),
                         rgba(withOpacity(c.primary, 0.08))));

  auto* header = new QWidget(this);
  header->setObjectName("pickerHeader");
  header->setAttribute(Qt::WA_StyledBackground);
  auto* headerLayout = new QVBoxLayout(header);
  headerLayout->setContentsMargins(24, 16, 24, 16);
  caption_ = new QLabel(windowTitle(), header);
  caption_->setFont(appFont(12, 600));
  caption_->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(withOpacity(c.onPrimary, 0.75))));
  title_ = new QLabel(header);
  title_->setFont(appFont(o_.mode == CraftedDatePickerMode::single ? 26 : 18, 500));
  title_->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(c.onPrimary)));
  title_->setTextFormat(Qt::PlainText);
  headerLayout->addWidget(caption_);
  headerLayout->addWidget(title_);

  auto* nav = new QHBoxLayout;
  nav->setContentsMargins(16, 8, 12, 0);
  monthLabel_ = new QLabel(this);
  monthLabel_->setFont(appFont(14, 700));
  monthLabel_->setStyleSheet(QStringLiteral("color:%1;").arg(rgba(c.onSurface)));
  previous_ = arrowButton(icons::chevronLeft(), this);
  next_ = arrowButton(icons::chevronSmallRight(), this);
  nav->addWidget(monthLabel_, 1);
  nav->addWidget(previous_);
  nav->addWidget(next_);
  connect(previous_, &QPushButton::clicked, this, [this] { showMonth(-1); });
  connect(next_, &QPushButton::clicked, this, [this] { showMonth(1); });

  grid_ = new MonthGridView(o_.calendar, o_.language, first_, last_, this);
  grid_->setToday(fixedDayOfDate(o_.today));
  connect(grid_, &MonthGridView::dayTapped, this, [this](qint64 day) { tapDay(day); });

  auto* actions = new QHBoxLayout;
  actions->setContentsMargins(12, 0, 12, 12);
  actions->addStretch(1);
  auto* cancel = cancel_ = new QPushButton(o_.cancelText.isEmpty() ? texts.cancel : o_.cancelText, this);
  cancel->setObjectName("pickerAction");
  confirm_ = new QPushButton(texts.confirm, this);
  confirm_->setObjectName("pickerAction");
  for (QPushButton* b : {cancel, confirm_}) b->setCursor(Qt::PointingHandCursor);
  actions->addWidget(cancel);
  actions->addWidget(confirm_);
  connect(cancel, &QPushButton::clicked, this, [this] { Q_EMIT finished(false); });
  connect(confirm_, &QPushButton::clicked, this, [this] { Q_EMIT finished(true); });

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(header);
  layout->addLayout(nav);
  auto* gridRow = new QHBoxLayout;
  gridRow->setContentsMargins(12, 0, 12, 0);
  gridRow->addWidget(grid_);
  layout->addLayout(gridRow);
  layout->addLayout(actions);
  // The 48 extra pixels equal the header's two side margins of 24, which leaves the title the
  // seven cells of width that refresh() measures against. The launcher also reads this width back
  // through maximumWidth() to size the route.
  setFixedWidth(MonthGridView::kCell * 7 + 2 * 24);
  // Comes last because it uses the labels, buttons and grid made above.
  refresh();
}

// Gregorian month names are cut to three letters, as in "Jan 5, 2024"; Ethiopian names stay whole.
QString CalendarPickerDialog::dayText(std::int64_t fixedDay) const {
  const CalendarDay d = calendarDayOf(o_.calendar, fixedDay);
  QString month = pickerMonthName(o_.calendar, d.month, o_.language);
  if (o_.calendar == PickerCalendar::gregorian) month = month.left(3);
  return QStringLiteral("%1 %2, %3").arg(month).arg(d.day).arg(d.year);
}

void CalendarPickerDialog::refresh() {
  if (o_.mode == CraftedDatePickerMode::single) {
    title_->setText(start_ ? dayText(*start_) : QString());
  } else {
    const QString from = start_ ? dayText(*start_) : QStringLiteral("–");
    const QString to = end_ ? dayText(*end_) : QStringLiteral("–");
    const QString text = from + QStringLiteral(" – ") + to;
    // A long range stays on one line in a smaller size.
    const int room = MonthGridView::kCell * 7;
    // Starts from 18 on each refresh so that a shorter text grows back, and stops at 12 even if
    // the text is still too wide.
    qreal size = 18;
    while (size > 12 && QFontMetricsF(appFont(size, 500)).horizontalAdvance(text) > room) size -= 1;
    title_->setFont(appFont(size, 500));
    title_->setText(text);
  }
  monthLabel_->setText(QStringLiteral("%1 %2")
                           .arg(pickerMonthName(o_.calendar, month_.month, o_.language))
                           .arg(month_.year));
  const std::int64_t monthStart = fixedDayFor(o_.calendar, month_);
  const std::int64_t monthEnd = monthStart + daysInCalendarMonth(o_.calendar, month_.year, month_.month) - 1;
  // An arrow is enabled only while an allowed day lies beyond the shown month. With first_ on 15
  // March, the back arrow is off in March, whose first day is before first_, and on in April.
  previous_->setEnabled(monthStart > first_);
  next_->setEnabled(monthEnd < last_);
  grid_->setMonth(month_);
  grid_->setSelection(start_, end_);
  // In range mode a start without an end can be confirmed too; selectedRange() then uses the start
  // for both ends.
  confirm_->setEnabled(start_.has_value());
}

void CalendarPickerDialog::showMonth(int delta) {
  const CalendarDay next = shiftMonth(o_.calendar, month_, delta);
  const std::int64_t start = fixedDayFor(o_.calendar, next);
  const std::int64_t end = start + daysInCalendarMonth(o_.calendar, next.year, next.month) - 1;
  // A month can be shown when at least one of its days is allowed, so a limit in mid-month does
  // not hide that month. Otherwise month_ stays as it was.
  if (end < first_ || start > last_) return;
  month_ = next;
  refresh();
}

// In range mode a tap either starts a range and clears end_, or sets end_ when only a start
// exists. From a range of 10 to 15, tapping 20 gives start 20 with no end, and then tapping 18
// gives end 18. So end_ may lie before start_; selectedRange() passes the pair through
// normalized() and leaves the members alone.
void CalendarPickerDialog::tapDay(std::int64_t fixedDay) {
  if (fixedDay < first_ || fixedDay > last_) return;
  if (o_.mode == CraftedDatePickerMode::single || !start_ || end_) {
    start_ = fixedDay;
    end_ = o_.mode == CraftedDatePickerMode::single ? std::nullopt : std::optional<std::int64_t>();
  } else {
    end_ = fixedDay;
  }
  refresh();
}

std::optional<DateTime> CalendarPickerDialog::selectedDate() const {
  if (!start_) return std::nullopt;
  return dateTimeOfFixedDay(*start_);
}

std::optional<DateRange> CalendarPickerDialog::selectedRange() const {
  if (!start_) return std::nullopt;
  return DateRange{dateTimeOfFixedDay(*start_), dateTimeOfFixedDay(end_.value_or(*start_))}.normalized();
}

}  // namespace tenvora

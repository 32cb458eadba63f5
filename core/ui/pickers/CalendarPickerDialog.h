#pragma once
#include <QWidget>

#include <cstdint>
#include <optional>

#include "core/ui/pickers/CalendarDays.h"
#include "core/ui/pickers/DateRange.h"

class QLabel;
class QPushButton;

namespace tenvora {

class MonthGridView;

// The date dialog of both calendars, for one day or a range. It counts in the calendar it shows and
// answers Gregorian dates (local midnights). It is the content of a route inside the window.
class CalendarPickerDialog : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    PickerCalendar calendar = PickerCalendar::gregorian;
    CraftedDatePickerMode mode = CraftedDatePickerMode::single;
    DateTime initial;             // single mode
    DateRange initialRange;       // range mode
    DateTime first;
    DateTime last;
    DateTime today;
    QString language = "en";      // texts and month names
    QString cancelText;           // empty: the language's standard text
  };

  explicit CalendarPickerDialog(Options options, QWidget* parent = nullptr);

  std::optional<DateTime> selectedDate() const;
  std::optional<DateRange> selectedRange() const;
  CalendarDay shownMonth() const { return month_; }

  // What a tap on a day does to the selection (also the test seam).
  void tapDay(std::int64_t fixedDay);
  void showMonth(int delta);
  QPushButton* confirmButton() const { return confirm_; }
  QPushButton* cancelButton() const { return cancel_; }

 Q_SIGNALS:
  // Confirm (true) or cancel (false) was pressed.
  void finished(bool accepted);

 private:
  void refresh();
  QString dayText(std::int64_t fixedDay) const;

  Options o_;
  std::int64_t first_;
  std::int64_t last_;
  CalendarDay month_;
  std::optional<std::int64_t> start_;
  std::optional<std::int64_t> end_;
  QLabel* caption_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* monthLabel_ = nullptr;
  QPushButton* previous_ = nullptr;
  QPushButton* next_ = nullptr;
  QPushButton* confirm_ = nullptr;
  QPushButton* cancel_ = nullptr;
  MonthGridView* grid_ = nullptr;
};

}  // namespace tenvora

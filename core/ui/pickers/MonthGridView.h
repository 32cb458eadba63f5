#pragma once
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

#include "core/ui/pickers/CalendarDays.h"

namespace tenvora {

// One month of day cells, Sunday first, in either calendar. Days outside the allowed window are
// drawn faded and ignore taps. The selection is a single day or a start and an optional end.
class MonthGridView : public QWidget {
  Q_OBJECT
 public:
  MonthGridView(PickerCalendar calendar, QString language, std::int64_t first, std::int64_t last,
                QWidget* parent = nullptr);

  void setMonth(const CalendarDay& month);
  void setSelection(std::optional<std::int64_t> start, std::optional<std::int64_t> end);
  void setToday(std::int64_t today) { today_ = today; update(); }
  // The fixed day of a cell at a point, none outside the month's days.
  std::optional<std::int64_t> dayAt(const QPoint& point) const;
  QSize sizeHint() const override;

  static constexpr int kCell = 40;

 Q_SIGNALS:
  void dayTapped(qint64 fixedDay);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QRect cellRect(int index) const;
  int leadingBlanks() const;

  PickerCalendar calendar_;
  QString language_;
  std::int64_t first_;
  std::int64_t last_;
  std::int64_t today_ = 0;
  CalendarDay month_;
  std::optional<std::int64_t> start_;
  std::optional<std::int64_t> end_;
};

}  // namespace tenvora

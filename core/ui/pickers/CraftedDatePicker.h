#pragma once
#include <QCoroTask>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/Clock.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/pickers/DateControllers.h"
#include "core/ui/pickers/DateRange.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

// What a custom field view is built from.
struct DatePickerFieldData {
  std::optional<DateTime> date;  // single mode
  QString text;
  bool hasError = false;
  QString errorText;
  std::function<void()> onTap;  // empty while the field is disabled
};

// The shared date field: shows the chosen date (or range) in the active calendar and opens the
// calendar's picker on a tap.
class CraftedDatePicker : public QWidget {
  Q_OBJECT
 public:
  using Validator = std::function<std::optional<QString>(const std::optional<DateTime>&)>;

  struct Options {
    CraftedDatePickerMode mode = CraftedDatePickerMode::single;
    std::optional<DateTime> initialDate{};
    std::function<void(const DateTime&)> onDateChanged{};
    Validator validator{};
    std::function<void()> onValidationError{};
    std::optional<DateRange> initialRange{};
    std::function<void(const DateRange&)> onRangeChanged{};
    UiString hint{};
    UiIcon leadingIcon{};  // null: the calendar glyph of the mode
    bool enabled = true;
    std::optional<DateTime> firstDate{};
    std::optional<DateTime> lastDate{};
    std::function<QWidget*(const DatePickerFieldData&)> fieldBuilder{};
    std::shared_ptr<Clock> clock{};  // null: the system clock
  };

  explicit CraftedDatePicker(Options options, QWidget* parent = nullptr);

  // The parent's new inputs: a different value replaces the controller's, a pick included.
  void setInitialDate(std::optional<DateTime> date);
  void setInitialRange(std::optional<DateRange> range);
  void setFieldEnabled(bool enabled);

  // Opens the picker as a tap does; nothing while disabled.
  QCoro::Task<> openPicker();

  DatePickerFieldData fieldData() const;
  const SingleDateController& dateController() const { return date_; }
  const DateRangeController& rangeController() const { return range_; }
  bool isFieldEnabled() const { return o_.enabled; }
  QColor trailingColor() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  void refresh();
  void rebuildCustomField();
  std::optional<DateTime> currentDate() const;
  DateTime today() const;
  Clock& clock() const;

  Options o_;
  SingleDateController date_;
  DateRangeController range_;
  QWidget* custom_ = nullptr;
  bool errorCallbackPending_ = false;
  // The value whose error was last reported: a value the check still refuses after the reset to
  // the current time is reported once, not on every repaint.
  bool errorReported_ = false;
  std::optional<DateTime> errorReportedFor_;
};

}  // namespace tenvora

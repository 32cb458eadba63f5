#pragma once
#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

#include "core/ui/pickers/PickerRequest.h"

class QWidget;

namespace tenvora {

// Opens the picker dialogs; tests put a recording one in its place.
class DatePickerLauncher {
 public:
  virtual ~DatePickerLauncher() = default;
  virtual QCoro::Task<std::optional<DateTime>> pickDate(QWidget* parent, SingleDatePickerRequest request) = 0;
  virtual QCoro::Task<std::optional<DateRange>> pickRange(QWidget* parent, DateRangePickerRequest request) = 0;
};

// The dialogs of CalendarPickerDialog.
class DialogDatePickerLauncher final : public DatePickerLauncher {
 public:
  QCoro::Task<std::optional<DateTime>> pickDate(QWidget* parent, SingleDatePickerRequest request) override;
  QCoro::Task<std::optional<DateRange>> pickRange(QWidget* parent, DateRangePickerRequest request) override;
};

DatePickerLauncher& datePickerLauncher();
void setDatePickerLauncher(std::shared_ptr<DatePickerLauncher> launcher);  // null: the dialogs

// The pickers read the calendar setting itself, not the helpers' flag; the composition root points
// this at the settings state. Unset: the helpers' flag.
void setPickerCalendarSetting(std::function<bool()> useEthiopianCalendar);
bool pickerUsesEthiopianCalendar();

// The interface language code of the screens ("en", "am").
QString pickerInterfaceLanguage();

// Opens the calendar's picker on `date` without a field; the picked date or none.
QCoro::Task<std::optional<DateTime>> pickCalendarDate(QWidget* parent, DateTime date);

}  // namespace tenvora

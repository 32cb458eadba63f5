#pragma once
#include <QWidget>

#include <functional>
#include <optional>

#include "core/foundation/Clock.h"
#include "core/foundation/DateTime.h"

namespace tenvora {

class CraftedButton;
class CraftedDatePicker;
class TextView;

// Years (0 to 5) and the remaining months of a contract length; at 5 years the months drop to 0 and their
// selector is disabled.
class DurationWheelPicker : public QWidget {
  Q_OBJECT
 public:
  DurationWheelPicker(int months, std::function<void(int)> onChanged, QWidget* parent = nullptr);
  void setValue(int months);
  int value() const { return months_; }
  bool monthsEnabled() const;
  // What the selectors do.
  void chooseYears(int years);
  void chooseMonths(int months);

 private:
  void rebuild();
  int months_;
  std::function<void(int)> onChanged_;
  QWidget* row_ = nullptr;
};

// The extension sheet's body: a new length (duration contracts) or a new end date, checked on "extend".
class ExtendContractDialog : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    bool extendByDuration = false;
    int currentMonths = 0;
    std::optional<DateTime> startDate{};
    std::optional<DateTime> endDate{};
    std::function<void(int)> onExtendByMonths{};
    std::function<void(const DateTime&)> onExtendToDate{};
  };

  ExtendContractDialog(Options options, std::shared_ptr<Clock> clock = systemClock(), QWidget* parent = nullptr);

  DateTime firstAllowedEndDate() const;
  void submitExtension();

  int selectedMonths() const { return selectedMonths_; }
  void setSelectedMonths(int months);
  void pickEndDate(const DateTime& date);
  const std::optional<QString>& errorText() const { return error_; }
  QString descriptionText() const;
  DurationWheelPicker* wheel() const { return wheel_; }
  CraftedDatePicker* datePicker() const { return datePicker_; }
  CraftedButton* extendButton() const { return extend_; }

 private:
  void refresh();

  Options o_;
  std::shared_ptr<Clock> clock_;
  int selectedMonths_;
  std::optional<DateTime> pickedEndDate_;
  std::optional<QString> error_;
  DurationWheelPicker* wheel_ = nullptr;
  CraftedDatePicker* datePicker_ = nullptr;
  QWidget* field_ = nullptr;
  TextView* errorView_ = nullptr;
  CraftedButton* extend_ = nullptr;
};

}  // namespace tenvora

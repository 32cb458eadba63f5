#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "core/foundation/Clock.h"
#include "features/lease/presentation/tab/LeasePeriodState.h"

namespace tenvora {

class CraftedDatePicker;
class SegmentedToggle;
class TextView;

// The lease form's length input: a duration in years and months, or an end date. Reports every user change,
// and its starting values once after its first frame; new inputs re-sync it silently.
class LeasePeriodPicker : public QWidget {
  Q_OBJECT
 public:
  struct Inputs {
    DateTime startDate;
    std::optional<DateTime> endDate;
    bool isDurationPreferred = true;
    bool operator==(const Inputs&) const = default;
  };
  using OnChanged = std::function<void(const LeasePeriodReport&)>;

  LeasePeriodPicker(Inputs inputs, OnChanged onChanged, std::shared_ptr<Clock> clock = systemClock(),
                    QWidget* parent = nullptr);

  // The owner's new inputs: a change re-syncs the state after the current frame, without a report.
  void setInputs(Inputs inputs);
  // An error of the form's hidden duration field, shown under the end-date box.
  void setErrorText(const QString& text);

  // What the controls do.
  void chooseByDuration();
  void chooseByDate();
  void selectYears(std::optional<int> years);
  void selectMonths(std::optional<int> months);
  void onEndDatePicked(std::optional<DateTime> date);

  const LeasePeriodState& state() const { return state_; }
  CraftedDatePicker* endDatePicker() const { return datePicker_; }
  bool monthsSelectorEnabled() const;

 private:
  void notifyForm();
  void refresh();
  QWidget* buildSelectors();
  void buildDatePicker();

  Inputs inputs_;
  OnChanged onChanged_;
  std::shared_ptr<Clock> clock_;
  LeasePeriodState state_;
  SegmentedToggle* modeSwitch_ = nullptr;
  QWidget* selectorsBox_ = nullptr;
  QWidget* selectors_ = nullptr;
  QWidget* yearsSelector_ = nullptr;
  QWidget* monthsSelector_ = nullptr;
  QWidget* dateBox_ = nullptr;
  CraftedDatePicker* datePicker_ = nullptr;
  DateTime pickerStart_;
  TextView* error_ = nullptr;
  TextView* hint_ = nullptr;
  QString errorText_;
};

}  // namespace tenvora

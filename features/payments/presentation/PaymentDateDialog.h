#pragma once
#include <QWidget>

#include <functional>
#include <memory>

#include "core/foundation/Clock.h"
#include "core/foundation/DateTime.h"

namespace tenvora {

class AppExpansionTile;
class CraftedButton;
class CraftedDatePicker;
class TextView;

// The body of the "record payment" sheet: the day the money was received, as the expected due date, today,
// or a picked day. It records nothing; `onConfirm` gets the selected date and the caller closes the sheet.
//
//   new PaymentDateDialog({.dueDate = entry.dueDate, .onConfirm = [](const DateTime& d) { ... }});
class PaymentDateDialog : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    DateTime dueDate{};
    std::function<void(const DateTime&)> onConfirm{};
    std::shared_ptr<Clock> clock{};  // null: the system clock
  };

  explicit PaymentDateDialog(Options options, QWidget* parent = nullptr);

  const DateTime& selectedDate() const { return selected_; }
  bool customExpanded() const { return custom_; }
  bool dueTileSelected() const;
  bool todayTileSelected() const;

  // The taps and picks the view takes, and its button.
  void tapDueTile();
  void tapTodayTile();
  void pickDate(const DateTime& picked);
  void setCustomExpanded(bool expanded);
  void confirm();

  CraftedButton* recordButton() const { return record_; }
  QWidget* dueTile() const { return dueTile_; }
  QWidget* todayTile() const { return todayTile_; }

 private:
  void refresh();
  DateTime now() const { return o_.clock->now(); }

  Options o_;
  DateTime selected_;
  bool custom_ = false;
  QWidget* dueTile_ = nullptr;
  QWidget* todayTile_ = nullptr;
  TextView* todayDate_ = nullptr;
  TextView* customCaption_ = nullptr;
  AppExpansionTile* customCard_ = nullptr;
  CraftedDatePicker* picker_ = nullptr;
  CraftedButton* record_ = nullptr;
};

// Same calendar day, the time of day ignored.
bool isSameDay(const DateTime& a, const DateTime& b);

}  // namespace tenvora

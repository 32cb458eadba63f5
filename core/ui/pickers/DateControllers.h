#pragma once
#include <QObject>

#include <optional>

#include "core/ui/pickers/DateRange.h"

namespace tenvora {

// The chosen date of a single-date field; tells its listeners of each change.
class SingleDateController : public QObject {
  Q_OBJECT
 public:
  explicit SingleDateController(std::optional<DateTime> value = {}, QObject* parent = nullptr)
      : QObject(parent), value_(value) {}
  const std::optional<DateTime>& value() const { return value_; }
  void setValue(std::optional<DateTime> value) {
    value_ = value;
    Q_EMIT changed();
  }
 Q_SIGNALS:
  void changed();

 private:
  std::optional<DateTime> value_;
};

// The chosen range of a range field.
class DateRangeController : public QObject {
  Q_OBJECT
 public:
  explicit DateRangeController(std::optional<DateRange> value = {}, QObject* parent = nullptr)
      : QObject(parent), value_(value) {}
  const std::optional<DateRange>& value() const { return value_; }
  void setValue(std::optional<DateRange> value) {
    value_ = value;
    Q_EMIT changed();
  }
 Q_SIGNALS:
  void changed();

 private:
  std::optional<DateRange> value_;
};

}  // namespace tenvora

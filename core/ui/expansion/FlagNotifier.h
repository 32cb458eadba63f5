#pragma once
#include <QObject>

namespace tenvora {

// One shared flag with change notices: the open state of a collapsible section carried between
// views, or whether a clear button shows.
class FlagNotifier : public QObject {
  Q_OBJECT
 public:
  explicit FlagNotifier(bool value = false, QObject* parent = nullptr) : QObject(parent), value_(value) {}
  bool value() const { return value_; }
  void raise() { set(true); }
  void lower() { set(false); }
  void set(bool value) {
    value_ = value;
    Q_EMIT changed(value_);
  }
 Q_SIGNALS:
  void changed(bool value);

 private:
  bool value_;
};

}  // namespace tenvora

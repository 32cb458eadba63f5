#pragma once
#include <QWidget>

#include <functional>

namespace tenvora {

// An on/off switch in the primary colour. A click reports the new value; the shown value follows
// setChecked only (the caller's state holder decides).
class ToggleSwitch : public QWidget {
  Q_OBJECT
 public:
  explicit ToggleSwitch(bool checked, std::function<void(bool)> onToggled, QWidget* parent = nullptr);
  bool isChecked() const { return checked_; }
  void setChecked(bool checked);
  // As a click does.
  void toggle();
  QSize sizeHint() const override { return {44, 26}; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;

 private:
  bool checked_;
  std::function<void(bool)> onToggled_;
};

}  // namespace tenvora

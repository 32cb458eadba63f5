#pragma once
#include <QSlider>

#include <functional>

namespace tenvora {

// A count's slider: its value is the count, whether the wheel, a key or a drag moves it. The wheel turns it only
// while it has the focus; otherwise the wheel scrolls what holds it.
class CountSlider : public QSlider {
 public:
  // onDrag: each step of a drag (the rows must stay while the knob is held); onSet: every other change and the
  // drag's end.
  CountSlider(int min, int max, int value, std::function<void(int)> onDrag, std::function<void(int)> onSet,
              QWidget* parent = nullptr);

 protected:
  void wheelEvent(QWheelEvent* event) override;

 private:
  int wheelRemainder_ = 0;  // a turn smaller than a notch, kept for the next
};

}  // namespace tenvora

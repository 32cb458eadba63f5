/*
 * Splits a slider's changes into drag steps and settled values, and turns wheel movement into
 * whole counts.
 */
#include "features/property/presentation/catalogue/widgets/CountSlider.h"

#include <QPoint>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace tenvora {

CountSlider::CountSlider(int min, int max, int value, std::function<void(int)> onDrag, std::function<void(int)> onSet,
                         QWidget* parent)
    : QSlider(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);
  setRange(min, max);
  // The value is set before the signal is connected, so the starting value does not call onSet.
  setValue(std::clamp(value, min, max));
  connect(this, &QSlider::valueChanged, this, [this, onDrag, onSet](int v) {
    if (isSliderDown()) onDrag(v);
    else onSet(v);
  });
  // Drag steps went to onDrag only, so the release passes the final value to onSet.
  connect(this, &QSlider::sliderReleased, this, [this, onSet] { onSet(this->value()); });
}

void CountSlider::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  // One notch, one count: QSlider would move by the desktop's scroll lines (three). A touchpad's small deltas add
  // up to a notch.
  const QPoint delta = event->angleDelta();
  // The larger axis wins, and an inverted scroll direction is turned back.
  int turn = std::abs(delta.x()) > std::abs(delta.y()) ? -delta.x() : delta.y();
  if (event->inverted()) turn = -turn;
  wheelRemainder_ += turn;
  // A notch is 120: three turns of 50 make 150, which gives one step and leaves 30. Division
  // rounds towards zero, so -150 gives -1 and leaves -30.
  const int notches = wheelRemainder_ / QWheelEvent::DefaultDeltasPerStep;
  wheelRemainder_ -= notches * QWheelEvent::DefaultDeltasPerStep;
  if (notches != 0) setValue(value() + notches * singleStep());
  event->accept();
}

}  // namespace tenvora

#include "features/property/presentation/catalogue/widgets/CountSlider.h"

#include <QWheelEvent>

#include <algorithm>

namespace tenvora {

CountSlider::CountSlider(int min, int max, int value, std::function<void(int)> onDrag, std::function<void(int)> onSet,
                         QWidget* parent)
    : QSlider(Qt::Horizontal, parent) {
  setFocusPolicy(Qt::StrongFocus);
  setRange(min, max);
  setValue(std::clamp(value, min, max));
  connect(this, &QSlider::valueChanged, this, [this, onDrag, onSet](int v) {
    if (isSliderDown()) onDrag(v);
    else onSet(v);
  });
  connect(this, &QSlider::sliderReleased, this, [this, onSet] { onSet(this->value()); });
}

void CountSlider::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  QSlider::wheelEvent(event);
}

}  // namespace tenvora

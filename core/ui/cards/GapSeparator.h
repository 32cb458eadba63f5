#pragma once
#include <QWidget>

namespace tenvora {

// The separator between list rows: an empty gap 8 pixels high.
inline QWidget* gapSeparator8(QWidget* /*context*/ = nullptr, int /*index*/ = 0) {
  auto* gap = new QWidget;
  gap->setFixedHeight(8);
  return gap;
}

}  // namespace tenvora

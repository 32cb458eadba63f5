#pragma once
#include <QWidget>

namespace tenvora {

// Inside a scroll view: takes at least the rest of the viewport's height and places its child at
// the bottom centre (the end of a page frame).
class FillRemaining : public QWidget {
  Q_OBJECT
 public:
  explicit FillRemaining(QWidget* child, QWidget* parent = nullptr);
};

}  // namespace tenvora

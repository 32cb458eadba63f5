/*
 * Claims spare height through its expanding policy and puts a stretch above the child to push it
 * down; without a child it is just filler.
 */
#include "core/ui/cards/FillRemaining.h"

#include <QVBoxLayout>

namespace tenvora {

FillRemaining::FillRemaining(QWidget* child, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->addStretch(1);
  if (child) column->addWidget(child, 0, Qt::AlignHCenter | Qt::AlignBottom);
}

}  // namespace tenvora

/*
 * Wraps widgets into centred rows. One routine, arrange(), serves both the height query and the
 * real placement, so the height reported for a width matches the rows later laid out at that
 * width.
 */
#include "features/auth/presentation/widgets/FlowRow.h"

#include <QWidget>

#include <algorithm>

namespace tenvora {

FlowRow::FlowRow(QWidget* parent, int hSpacing, int vSpacing) : QLayout(parent), h_(hSpacing), v_(vSpacing) {
  // Neither the size hints nor arrange() count margins, so they stay zero.
  setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt returns null once the list is empty, which ends the loop.
FlowRow::~FlowRow() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowRow::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowRow::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

// The size with everything on a single row, as wide as the items and gaps together.
QSize FlowRow::sizeHint() const {
  int w = 0, h = 0;
  for (const QLayoutItem* item : items_) {
    w += item->sizeHint().width() + (w ? h_ : 0);
    h = std::max(h, item->sizeHint().height());
  }
  return {w, h};
}

QSize FlowRow::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  return size;
}

void FlowRow::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int FlowRow::arrange(const QRect& rect, bool apply) const {
  // Break the items into rows, then place each row centred.
  QList<QList<QLayoutItem*>> rows(1);
  int rowWidth = 0;
  for (QLayoutItem* item : items_) {
    const int w = std::min(item->sizeHint().width(), rect.width());
    // In a width of 100 with gap 4, items of 40 and 50 make 94; a third of 30 would make 128 and
    // starts a new row. An item wider than the rectangle is cut to its width and gets a row of its
    // own.
    if (!rows.last().isEmpty() && rowWidth + h_ + w > rect.width()) {
      rows.append(QList<QLayoutItem*>());
      rowWidth = 0;
    }
    rowWidth += (rows.last().isEmpty() ? 0 : h_) + w;
    rows.last().append(item);
  }
  int y = rect.y();
  for (const auto& row : rows) {
    int total = 0, height = 0;
    for (QLayoutItem* item : row) {
      total += std::min(item->sizeHint().width(), rect.width()) + (total ? h_ : 0);
      height = std::max(height, item->sizeHint().height());
    }
    int x = rect.x() + std::max(0, (rect.width() - total) / 2);
    for (QLayoutItem* item : row) {
      const QSize hint(std::min(item->sizeHint().width(), rect.width()), item->sizeHint().height());
      if (apply) item->setGeometry(QRect(QPoint(x, y + (height - hint.height()) / 2), hint));
      x += hint.width() + h_;
    }
    y += height + v_;
  }
  // Takes off the gap added after the last row; without items the result is 0.
  return std::max(0, y - v_ - rect.y());
}

}  // namespace tenvora

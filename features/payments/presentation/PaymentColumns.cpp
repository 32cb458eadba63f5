/*
 * Places the cells of a payments row in four columns that depend on the row's rectangle alone, so
 * rows of equal width line up. setGeometry() places the cells by columnRects() and heightFor()
 * measures them at the same widths, so wrapping text is measured at the width it will get. Items
 * after the fourth are kept and deleted with the layout but neither measured nor placed.
 */
#include "features/payments/presentation/PaymentColumns.h"

#include <QWidget>

#include <algorithm>

namespace tenvora {

namespace {
constexpr QMargins kRowMargins(6, 2, 6, 2);
constexpr int kGap = 4;
// Counted from zero: the third column.
constexpr int kCyclesColumn = 2;
}  // namespace

PaymentColumnsLayout::PaymentColumnsLayout(QWidget* parent) : QLayout(parent) {
  setContentsMargins(kRowMargins);
  setSpacing(kGap);
}

// A layout owns its items, so they are deleted here; takeAt() gives null once the list is empty
// and ends the loop.
PaymentColumnsLayout::~PaymentColumnsLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

std::array<QRect, 4> PaymentColumnsLayout::columnRects(const QRect& rowRect) {
  const QRect inner = rowRect.marginsRemoved(kRowMargins);
  // For a row 300 wide, 288 remain inside the margins and 288 - 56 - 12 = 220 are shared, giving
  // widths of 74, 73, 56 and 73. In a row too narrow the shared part stays at 0 and the cycles
  // column keeps its 56.
  const int shared = std::max(0, inner.width() - kCyclesColumnWidth - 3 * kGap);
  std::array<QRect, 4> out;
  int x = inner.left();
  int equalIndex = 0;
  for (int i = 0; i < 4; ++i) {
    int w = kCyclesColumnWidth;
    if (i != kCyclesColumn) {
      // The three equal columns split the rest; the first ones take the odd pixels.
      w = shared / 3 + (equalIndex < shared % 3 ? 1 : 0);
      ++equalIndex;
    }
    out[size_t(i)] = QRect(x, inner.top(), w, inner.height());
    x += w + kGap;
  }
  return out;
}

void PaymentColumnsLayout::addItem(QLayoutItem* item) { items_.append(item); }
// Out of range, value() gives null, which is how Qt finds the end of a layout.
QLayoutItem* PaymentColumnsLayout::itemAt(int index) const { return items_.value(index); }
QLayoutItem* PaymentColumnsLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}
int PaymentColumnsLayout::count() const { return int(items_.size()); }

// The tallest of the first four cells plus the vertical margins. `minimum` matters only for cells
// whose height does not depend on their width.
int PaymentColumnsLayout::heightFor(int width, bool minimum) const {
  const auto columns = columnRects(QRect(0, 0, width, 0));
  int height = 0;
  for (int i = 0; i < items_.size() && i < 4; ++i) {
    QLayoutItem* item = items_[i];
    const int w = columns[size_t(i)].width();
    const int h = item->hasHeightForWidth() ? item->heightForWidth(w)
                                            : (minimum ? item->minimumSize() : item->sizeHint()).height();
    height = std::max(height, h);
  }
  return height + kRowMargins.top() + kRowMargins.bottom();
}

QSize PaymentColumnsLayout::sizeHint() const {
  const int width = kRowMargins.left() + kRowMargins.right() + kCyclesColumnWidth + 3 * kGap + 3 * 60;
  return {width, heightFor(width, false)};
}

// The width leaves nothing for the three equal columns, so the height is measured at the hint's
// 260 instead; wrapping text in a column of no width would give a useless height.
QSize PaymentColumnsLayout::minimumSize() const {
  const int width = kRowMargins.left() + kRowMargins.right() + kCyclesColumnWidth + 3 * kGap;
  return {width, heightFor(sizeHint().width(), true)};
}

bool PaymentColumnsLayout::hasHeightForWidth() const {
  return std::any_of(items_.begin(), items_.end(), [](QLayoutItem* item) { return item->hasHeightForWidth(); });
}

int PaymentColumnsLayout::heightForWidth(int width) const { return heightFor(width, false); }

void PaymentColumnsLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  const auto columns = columnRects(rect);
  for (int i = 0; i < items_.size() && i < 4; ++i) {
    QLayoutItem* item = items_[i];
    const QRect column = columns[size_t(i)];
    // A widget's own minimum width would push it past its column; the column decides.
    if (QWidget* w = item->widget()) {
      w->setMinimumWidth(std::min(w->minimumWidth(), column.width()));
      w->setGeometry(column);
    } else {
      item->setGeometry(column);
    }
  }
}

}  // namespace tenvora

/*
 * Flows items into rows, using one routine both to measure and to place them. heightForWidth runs
 * arrange without applying it, and setGeometry runs it again with the real rectangle, so the
 * promised height and the final layout follow the same rules. The layout owns its items until
 * takeAt hands one to the caller.
 */
#include "core/ui/widgets/WrapLayout.h"

#include <QWidget>

namespace tenvora {

WrapLayout::WrapLayout(QWidget* parent, int spacing, int runSpacing)
    : QLayout(parent), spacing_(spacing), runSpacing_(runSpacing) {
  setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapLayout::itemAt(int index) const { return index >= 0 && index < items_.size() ? items_[index] : nullptr; }

QLayoutItem* WrapLayout::takeAt(int index) {
  // Null past the end is what Qt expects of takeAt, and it ends the destructor's loop.
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int WrapLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

// Room for the largest single item, since the others can wrap below it.
QSize WrapLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins m = contentsMargins();
  return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

// The preferred size is one unwrapped run; the spacing after the last item is taken off again.
QSize WrapLayout::sizeHint() const {
  int width = 0, height = 0;
  for (const QLayoutItem* item : items_) {
    width += item->sizeHint().width() + spacing_;
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return {std::max(0, width - spacing_) + m.left() + m.right(), height + m.top() + m.bottom()};
}

void WrapLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  // A layout aligned to the horizontal centre centres each run.
  const bool centred = alignment() & Qt::AlignHCenter;
  int x = area.x(), y = area.y(), runHeight = 0;
  QList<QPair<QLayoutItem*, QRect>> run;
  // Items are held back until their run is complete, because the centring shift depends on its
  // full width. QRect::right() is one less than the true edge, hence the + 1.
  const auto place = [&] {
    const int used = run.isEmpty() ? 0 : run.last().second.right() + 1 - area.x();
    const int shift = centred ? std::max(0, (area.width() - used) / 2) : 0;
    if (apply)
      for (const auto& [item, r] : run) item->setGeometry(r.translated(shift, 0));
    run.clear();
  };
  for (QLayoutItem* item : items_) {
    if (item->widget() && item->widget()->isHidden()) continue;
    const QSize hint = item->sizeHint();
    // With width 100, spacing 8 and three items of 40, the third would end at 136 and wraps. The
    // first item of a run never wraps, so one that is too wide stands alone, cut to the area's
    // width.
    if (x > area.x() && x + hint.width() > area.right() + 1) {
      place();
      x = area.x();
      y += runHeight + runSpacing_;
      runHeight = 0;
    }
    run.append({item, QRect(QPoint(x, y), QSize(std::min(hint.width(), area.width()), hint.height()))});
    x += hint.width() + spacing_;
    runHeight = std::max(runHeight, hint.height());
  }
  place();
  return y + runHeight - rect.y() + m.bottom();
}

}  // namespace tenvora

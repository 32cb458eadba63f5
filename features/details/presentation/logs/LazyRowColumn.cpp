/*
 * Lays out a long column of rows while keeping widgets only for those near the visible part of the
 * enclosing scroll area. setRows stores the height and factory callbacks, topsFor turns the
 * heights into row positions, and fill compares these with the viewport to drop, build and place
 * rows. Scrolling, resizing, moving and showing all lead to fill, which does nothing while the
 * column is hidden; showEvent therefore finds the scroll area first and then fills.
 */
#include "features/details/presentation/logs/LazyRowColumn.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace tenvora {

LazyRowColumn::LazyRowColumn(int spacing, QWidget* parent) : QWidget(parent), spacing_(spacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

LazyRowColumn::~LazyRowColumn() = default;

void LazyRowColumn::setRows(int count, RowHeight height, RowFactory factory) {
  // The iterator steps on before drop erases the entry it stood on.
  for (auto it = rows_.begin(); it != rows_.end();) drop((it++)->first);
  count_ = std::max(0, count);
  height_ = std::move(height);
  factory_ = std::move(factory);
  // Heights stay cached by width, so rows whose heights change need a new setRows call. The fresh
  // Tops has width -1, which matches no width asked for.
  tops_ = {};
  totals_.clear();
  updateGeometry();
  fill();
}

// Running sums of heights and gaps, with no gap after the last row: heights 20, 30 and 40 with
// spacing 8 give 0, 28, 66 and the total 106.
const LazyRowColumn::Tops& LazyRowColumn::topsFor(int width) const {
  if (tops_.width == width) return tops_;
  tops_.width = width;
  tops_.tops.assign(std::size_t(count_) + 1, 0);
  int y = 0;
  for (int i = 0; i < count_; ++i) {
    tops_.tops[std::size_t(i)] = y;
    y += height_(i, width) + (i + 1 < count_ ? spacing_ : 0);
  }
  tops_.tops[std::size_t(count_)] = y;
  return tops_;
}

// Gives the height for a width the layout is only trying out, without replacing the tops cached
// for the current one.
int LazyRowColumn::totalFor(int width) const {
  if (tops_.width == width) return tops_.tops.back();
  if (const auto known = totals_.find(width); known != totals_.end()) return known->second;
  int total = 0;
  for (int i = 0; i < count_; ++i) total += height_(i, width) + (i + 1 < count_ ? spacing_ : 0);
  if (totals_.size() >= 8) totals_.clear();
  totals_[width] = total;
  return total;
}

int LazyRowColumn::heightForWidth(int width) const { return totalFor(std::max(1, width)); }

QSize LazyRowColumn::sizeHint() const {
  const int w = width() > 0 ? width() : 400;
  return {w, heightForWidth(w)};
}

int LazyRowColumn::rowTop(int index) const {
  if (index < 0 || index >= count_) return 0;
  return topsFor(std::max(1, width())).tops[std::size_t(index)];
}

QWidget* LazyRowColumn::rowAt(int index) const {
  const auto it = rows_.find(index);
  return it == rows_.end() ? nullptr : it->second;
}

std::vector<QWidget*> LazyRowColumn::builtRows() const {
  std::vector<QWidget*> out;
  for (const auto& [index, row] : rows_) out.push_back(row);
  return out;
}

// The entry leaves rows_ at once, so the same index can be built again before the old widget is
// deleted.
void LazyRowColumn::drop(int index) {
  const auto it = rows_.find(index);
  if (it == rows_.end()) return;
  // Hidden now, deleted once the event loop is back: the row may be the sender of what dropped it.
  it->second->hide();
  it->second->deleteLater();
  rows_.erase(it);
}

// Runs on each show, so a column moved to another scroll area lets go of the old one and follows
// the new one. The nearest enclosing area wins.
void LazyRowColumn::watchScrollArea() {
  QAbstractScrollArea* area = nullptr;
  for (QWidget* p = parentWidget(); p && !area; p = p->parentWidget()) area = qobject_cast<QAbstractScrollArea*>(p);
  if (area == area_) return;
  if (area_) {
    area_->viewport()->removeEventFilter(this);
    if (areaContent_) areaContent_->removeEventFilter(this);
    area_->verticalScrollBar()->disconnect(this);
  }
  area_ = area;
  areaContent_ = nullptr;
  if (!area_) return;
  area_->viewport()->installEventFilter(this);
  if (auto* scroll = qobject_cast<QScrollArea*>(area_.data()); scroll && scroll->widget()) {
    areaContent_ = scroll->widget();
    // The content is watched too, because its layout can shift the column while the viewport keeps
    // its size.
    areaContent_->installEventFilter(this);
  }
  connect(area_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { fill(); });
}

bool LazyRowColumn::eventFilter(QObject* watched, QEvent* event) {
  // What lies above the column grew or shrank, or the view changed size: other rows come into view.
  if (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::LayoutRequest)
    fill();
  return QWidget::eventFilter(watched, event);
}

void LazyRowColumn::fill() {
  // Placing and showing rows can send events that lead back here; the flag keeps such a call from
  // changing rows_ in the middle of a loop.
  if (filling_) return;
  filling_ = true;
  if (!isVisible() || count_ == 0 || width() <= 0) {
    filling_ = false;
    return;
  }
  const Tops& t = topsFor(width());
  QRect view = rect();
  if (area_) {
    QWidget* viewport = area_->viewport();
    // The viewport in the column's own coordinates, the same ones the tops use.
    view = QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size());
  }
  const int margin = view.height();
  // A 600 high view at 1000 covers 400 to 2199, one screen more on each side.
  const int top = view.top() - margin, bottom = view.bottom() + margin;
  // The first row whose bottom reaches the range, then on while rows start inside it.
  const auto first = std::upper_bound(t.tops.begin(), t.tops.end() - 1, top);
  // upper_bound finds the first row starting below top; the one before it may still reach into the
  // range. With tops 0, 28, 66 and top 50 that is row 1. A negative top gives -1, hence the clamp.
  int from = int(first - t.tops.begin()) - 1;
  from = std::max(0, from);
  int to = from;
  while (to < count_ && t.tops[std::size_t(to)] <= bottom) ++to;
  for (auto it = rows_.begin(); it != rows_.end();) {
    const int index = (it++)->first;
    if (index < from || index >= to) drop(index);
  }
  for (int i = from; i < to; ++i) {
    const int y = t.tops[std::size_t(i)];
    // The next top less this one includes the gap, so it comes off for all but the last row: 66 -
    // 28 - 8 = 30.
    const int h = t.tops[std::size_t(i) + 1] - y - (i + 1 < count_ ? spacing_ : 0);
    QWidget*& row = rows_[i];
    if (!row) {
      row = factory_(i);
      // setParent takes ownership and leaves the row hidden, so the show() below is needed.
      row->setParent(this);
    }
    if (row->geometry() != QRect(0, y, width(), h)) row->setGeometry(0, y, width(), h);
    row->show();
  }
  filling_ = false;
}

void LazyRowColumn::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  fill();
}

void LazyRowColumn::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  fill();
}

void LazyRowColumn::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  watchScrollArea();
  fill();
}

}  // namespace tenvora

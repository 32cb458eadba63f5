#include "core/ui/widgets/LazyRows.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tenvora {

LazyRows::LazyRows(int gap, QWidget* parent) : QWidget(parent), gap_(std::max(0, gap)) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LazyRows::setPainters(GapPainter gap, PlaceholderPainter placeholder) {
  gapPainter_ = std::move(gap);
  placeholderPainter_ = std::move(placeholder);
  update();
}

void LazyRows::setRows(int count, int rowHeight, RowFactory factory) {
  count_ = std::max(0, count);
  const int stride = std::max(1, rowHeight) + gap_;
  tops_.resize(std::size_t(count_) + 1);
  for (int i = 0; i <= count_; ++i) tops_[std::size_t(i)] = i * stride;
  replaceRows(std::move(factory));
}

void LazyRows::setRows(const std::vector<int>& heights, RowFactory factory) {
  count_ = int(heights.size());
  tops_.resize(heights.size() + 1);
  tops_[0] = 0;
  for (std::size_t i = 0; i < heights.size(); ++i) tops_[i + 1] = tops_[i] + std::max(1, heights[i]) + gap_;
  replaceRows(std::move(factory));
}

void LazyRows::replaceRows(RowFactory factory) {
  // Hidden at once, deleted once the event loop is back (a row may be the sender of this call).
  for (auto& [index, row] : rows_) {
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  factory_ = std::move(factory);
  minWidth_ = 0;
  setFixedHeight(count_ == 0 ? 0 : tops_.back() - gap_);
  fill();
  updateGeometry();
  update();
}

int LazyRows::rowAtY(int y) const {
  // The last row whose top is at or above y.
  const auto it = std::upper_bound(tops_.begin(), tops_.begin() + count_, y);
  return std::clamp(int(it - tops_.begin()) - 1, 0, std::max(0, count_ - 1));
}

void LazyRows::rebuildBuiltRows() {
  std::vector<int> indexes = builtIndexes();
  for (auto& [index, row] : rows_) {
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  for (int index : indexes) {
    if (QWidget* row = factory_ ? factory_(index) : nullptr) {
      place(row, index);
      rows_[index] = row;
    }
  }
}

QWidget* LazyRows::rowAt(int index) const {
  const auto it = rows_.find(index);
  return it == rows_.end() ? nullptr : it->second;
}

std::vector<QWidget*> LazyRows::builtRows() const {
  std::vector<QWidget*> out;
  out.reserve(rows_.size());
  for (const auto& [index, row] : rows_) out.push_back(row);
  return out;
}

std::vector<int> LazyRows::builtIndexes() const {
  std::vector<int> out;
  out.reserve(rows_.size());
  for (const auto& [index, row] : rows_) out.push_back(index);
  return out;
}

QSize LazyRows::sizeHint() const { return {std::max(minWidth_, 100), height()}; }

QSize LazyRows::minimumSizeHint() const { return {minWidth_, height()}; }

std::pair<int, int> LazyRows::wantedRange() const {
  if (count_ == 0) return {0, -1};
  const QRect seen = isVisible() ? visibleRegion().boundingRect() : QRect();
  if (seen.isEmpty()) {
    // Not on screen yet (or scrolled away): keep what is built, else the top screen, so a first frame has rows.
    if (!rows_.empty()) return {rows_.begin()->first, rows_.rbegin()->first};
    return {0, std::min(count_, kFirstRows) - 1};
  }
  // What is in view and as much again either side: a scroll builds the rows it brings near before they show.
  const int margin = seen.height();
  return {rowAtY(seen.top() - margin), rowAtY(seen.bottom() + margin)};
}

void LazyRows::place(QWidget* row, int index) {
  row->setParent(this);
  row->setGeometry(0, rowTop(index), width(), rowHeightOf(index));
  row->show();
  // The column is never narrower than its rows need.
  const int need = row->minimumSizeHint().width();
  if (need > minWidth_) {
    minWidth_ = need;
    updateGeometry();
  }
}

void LazyRows::fill() {
  fillQueued_ = false;
  watchScrollingAncestors();
  const auto [from, to] = wantedRange();
  std::map<int, QWidget*> kept;
  for (int index = from; factory_ && index <= to; ++index) {
    if (auto it = rows_.find(index); it != rows_.end()) {
      kept[index] = it->second;
      rows_.erase(it);
    } else if (QWidget* row = factory_(index)) {
      place(row, index);
      kept[index] = row;
    }
  }
  for (auto& [index, row] : rows_) {
    row->hide();
    row->deleteLater();
  }
  rows_ = std::move(kept);
}

void LazyRows::scheduleFill() {
  if (fillQueued_) return;
  fillQueued_ = true;
  QMetaObject::invokeMethod(this, [this] { if (fillQueued_) fill(); }, Qt::QueuedConnection);
}

void LazyRows::watchScrollingAncestors() {
  // Every page that scrolls this column moves its rows into view: each of them asks for a fill.
  if (!watched_.empty() || !isVisible()) return;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    if (!area) continue;
    watched_.emplace_back(area);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRows::scheduleFill);
    connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &LazyRows::scheduleFill);
  }
}

void LazyRows::paintEvent(QPaintEvent* e) {
  if (count_ == 0) return;
  QPainter p(this);
  const int first = rowAtY(e->rect().top());
  const int last = rowAtY(e->rect().bottom());
  bool missing = false;
  for (int index = first; index <= last; ++index) {
    const QRect place(0, rowTop(index), width(), rowHeightOf(index));
    if (index > 0 && gap_ > 0 && gapPainter_) gapPainter_(p, QRect(0, place.top() - gap_, width(), gap_));
    if (rows_.count(index)) continue;
    missing = true;
    if (placeholderPainter_) placeholderPainter_(p, place, index);
  }
  // A part exposed without its rows (a jump of the page): they are built once the event loop is back.
  if (missing) scheduleFill();
}

void LazyRows::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  for (auto& [index, row] : rows_) row->setGeometry(0, rowTop(index), width(), rowHeightOf(index));
  scheduleFill();
}

void LazyRows::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  scheduleFill();
}

}  // namespace tenvora

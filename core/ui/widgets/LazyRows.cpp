#include "core/ui/widgets/LazyRows.h"

#include <QAbstractScrollArea>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace tenvora {
namespace {
constexpr int kNoWindowWidth = 400;  // the width a column of heights for a width is asked about before it has one
}  // namespace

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
  uniform_ = std::max(1, rowHeight);
  heightFor_ = {};
  heights_.assign(std::size_t(count_), uniform_);
  replaceRows(std::move(factory));
}

void LazyRows::setRows(const std::vector<int>& heights, RowFactory factory) {
  count_ = int(heights.size());
  uniform_ = 0;
  heightFor_ = {};
  heights_.resize(heights.size());
  std::transform(heights.begin(), heights.end(), heights_.begin(), [](int h) { return std::max(1, h); });
  replaceRows(std::move(factory));
}

void LazyRows::setRows(int count, RowHeight height, RowFactory factory) {
  count_ = std::max(0, count);
  uniform_ = 0;
  heightFor_ = std::move(height);
  heights_.clear();
  replaceRows(std::move(factory));
}

void LazyRows::replaceRows(RowFactory factory) {
  rows_.clear();
  factory_ = std::move(factory);
  minWidth_ = 0;
  measuredWidth_ = -1;
  QSizePolicy policy(QSizePolicy::Preferred, heightFor_ ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(bool(heightFor_));
  setSizePolicy(policy);
  if (heightFor_) {
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    tops_.assign(1, 0);
  } else {
    sumTops();
    setFixedHeight(total());
  }
  fill();
  updateGeometry();
  update();
}

void LazyRows::measure(int width) const {
  if (!heightFor_) {
    if (int(tops_.size()) != count_ + 1) sumTops();
    return;
  }
  width = std::max(1, width);
  if (measuredWidth_ == width) return;
  measuredWidth_ = width;
  heights_.resize(std::size_t(count_));
  for (int i = 0; i < count_; ++i) heights_[std::size_t(i)] = std::max(1, heightFor_(i, width));
  sumTops();
}

void LazyRows::sumTops() const {
  tops_.resize(std::size_t(count_) + 1);
  tops_[0] = 0;
  for (std::size_t i = 0; i < std::size_t(count_); ++i) tops_[i + 1] = tops_[i] + heights_[i] + gap_;
}

int LazyRows::heightForWidth(int width) const {
  if (!heightFor_) return -1;
  width = std::max(1, width);
  if (width == measuredWidth_) return total();
  if (count_ == 0) return 0;
  // Only the width the column has is measured row by row (tens of thousands of texts). A layout on its way to
  // another width, or a hidden page laid out at a guess, gets what the first row's height gives for all; once
  // the column has that width and its rows differ, the layout is asked again (resizeEvent).
  return count_ * std::max(1, heightFor_(0, width)) + (count_ - 1) * gap_;
}

QSize LazyRows::sizeHint() const {
  if (!heightFor_) return {std::max(minWidth_, 100), height()};
  const int w = width() > 0 ? width() : kNoWindowWidth;
  return {std::max(minWidth_, w), heightForWidth(w)};
}

QSize LazyRows::minimumSizeHint() const { return {minWidth_, heightFor_ ? 0 : height()}; }

int LazyRows::rowTop(int index) const {
  measure(width());
  return tops_[std::size_t(std::clamp(index, 0, count_))];
}

int LazyRows::rowHeightOf(int index) const {
  measure(width());
  if (index < 0 || index >= count_) return 0;
  return heights_[std::size_t(index)];
}

int LazyRows::rowAtY(int y) const {
  // The last row whose top is at or above y.
  const auto it = std::upper_bound(tops_.begin(), tops_.begin() + count_, y);
  return std::clamp(int(it - tops_.begin()) - 1, 0, std::max(0, count_ - 1));
}

void LazyRows::insertRow(int index, int height) {
  index = std::clamp(index, 0, count_);
  rows_.rekey([index](int k) { return k >= index ? k + 1 : k; });
  ++count_;
  if (heightFor_) {
    if (measuredWidth_ >= 0) heights_.insert(heights_.begin() + index, std::max(1, heightFor_(index, measuredWidth_)));
  } else {
    heights_.insert(heights_.begin() + index, uniform_ > 0 ? uniform_ : std::max(1, height));
  }
  rowsMoved();
}

void LazyRows::removeRow(int index) {
  if (index < 0 || index >= count_) return;
  rows_.erase(index);
  rows_.rekey([index](int k) { return k > index ? k - 1 : k; });
  --count_;
  if (!heightFor_ || measuredWidth_ >= 0) heights_.erase(heights_.begin() + index);
  rowsMoved();
}

void LazyRows::rowsMoved() {
  if (heightFor_ && measuredWidth_ < 0) {
    tops_.assign(1, 0);
  } else {
    sumTops();
  }
  if (!heightFor_) setFixedHeight(total());
  for (const auto& [index, row] : rows_.all()) row->setGeometry(0, rowTop(index), width(), rowHeightOf(index));
  updateGeometry();
  update();
  scheduleFill();
}

void LazyRows::rebuildBuiltRows() {
  for (int index : rows_.keys()) {
    QWidget* row = factory_ ? factory_(index) : nullptr;
    if (row) place(row, index);
    rows_.put(index, row);
  }
}

std::pair<int, int> LazyRows::wantedRange() const {
  if (count_ == 0) return {0, -1};
  const QRect seen = isVisible() ? visibleRegion().boundingRect() : QRect();
  if (seen.isEmpty()) {
    // Not on screen yet (or scrolled away): keep what is built, else the top screen, so a first frame has rows.
    if (!rows_.empty()) return {rows_.all().begin()->first, rows_.all().rbegin()->first};
    if (heightFor_) return {0, -1};
    const int screen = window() && window() != this ? window()->height() : kFirstHeight;
    return {0, std::min(std::min(count_, kFirstRows) - 1, rowAtY(std::max(1, screen)))};
  }
  // What is in view and half as much again either side: a scroll builds the rows it brings near before they show.
  const int margin = seen.height() / 2;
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
  if (filling_) return scheduleFill();
  watchScrollingAncestors();
  // Rows of heights for a width wait for the column's own width; what is built stays while it is hidden.
  if (heightFor_ && (!isVisible() || width() <= 0)) return;
  filling_ = true;
  measure(width());
  const auto [from, to] = wantedRange();
  rows_.refill(
      [from = from, to = to](auto near) {
        for (int index = from; index <= to; ++index) near(index);
      },
      [this](const int& index) -> QWidget* {
        QWidget* row = factory_ ? factory_(index) : nullptr;
        if (row) place(row, index);
        return row;
      });
  filling_ = false;
}

void LazyRows::scheduleFill() {
  if (fillQueued_) return;
  fillQueued_ = true;
  QMetaObject::invokeMethod(this, [this] { if (fillQueued_) fill(); }, Qt::QueuedConnection);
}

void LazyRows::watchScrollingAncestors() {
  // Every page that scrolls this column moves its rows into view. The page has moved its content by the time
  // its bar tells of the new value, so the rows it brings are made before the frame that shows them.
  if (!watched_.empty() || !isVisible()) return;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    if (!area) continue;
    watched_.emplace_back(area);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRows::fill);
    connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &LazyRows::fill);
  }
}

void LazyRows::paintEvent(QPaintEvent* e) {
  if (count_ == 0) return;
  measure(width());
  QPainter p(this);
  const int first = rowAtY(e->rect().top());
  const int last = rowAtY(e->rect().bottom());
  bool missing = false;
  for (int index = first; index <= last; ++index) {
    const QRect place(0, tops_[std::size_t(index)], width(), heights_[std::size_t(index)]);
    if (index > 0 && gap_ > 0 && gapPainter_) gapPainter_(p, QRect(0, place.top() - gap_, width(), gap_));
    if (rows_.has(index)) continue;
    missing = true;
    if (placeholderPainter_) placeholderPainter_(p, place, index);
  }
  // A part exposed without its rows (a jump of the page, what lies above grew): they are built once the event
  // loop is back.
  if (missing) scheduleFill();
}

void LazyRows::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  measure(width());
  if (heightFor_ && total() != height()) updateGeometry();
  for (const auto& [index, row] : rows_.all()) row->setGeometry(0, rowTop(index), width(), rowHeightOf(index));
  scheduleFill();
}

void LazyRows::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  scheduleFill();
}

void LazyRows::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // Rows of heights for a width have none built before: the first frame has them. Once the layout has placed
  // the column, the rows are looked at again.
  if (heightFor_) fill();
  scheduleFill();
}

}  // namespace tenvora

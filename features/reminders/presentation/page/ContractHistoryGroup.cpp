/*
 * Spreads the groups over columns of LazyRows, in turn from left to right, and lays them out anew
 * when a resize changes the column count. Group i stands in column i % n at row i / n; build() and
 * groupViews() both rest on this and must change together.
 */
#include "features/reminders/presentation/page/ContractHistoryGroup.h"

#include <QHBoxLayout>
#include <QResizeEvent>

#include <map>

#include "core/ui/widgets/LazyRows.h"

namespace tenvora {

namespace {
constexpr int kColumnGap = 4;
constexpr int kViewGap = 6;
}  // namespace

ContractHistoryGroup::ContractHistoryGroup(std::vector<std::vector<HistoryRow>> groups, Builder builder,
                                           Measure measure, QWidget* parent)
    : QWidget(parent), groups_(std::move(groups)), builder_(std::move(builder)), measure_(std::move(measure)) {
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(kColumnGap);
  build(columnsForWidth(width()));
}

// The bounds belong to the narrower band: 600 gives 1 column, 601 and 1100 give 2, 1101 gives 3.
int ContractHistoryGroup::columnsForWidth(int width) { return width > 1100 ? 3 : width > 600 ? 2 : 1; }

void ContractHistoryGroup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int columns = columnsForWidth(event->size().width());
  if (columns != columns_) build(columns);
}

std::vector<QWidget*> ContractHistoryGroup::groupViews() const {
  std::map<int, QWidget*> byGroup;
  const int n = int(stacks_.size());
  for (int col = 0; col < n; ++col) {
    // Turns column and row back into the group's index: row 2 of column 1 among 3 is 1 + 2 * 3 =
    // 7. The map then sorts by it.
    for (int k : stacks_[std::size_t(col)]->builtIndexes())
      byGroup[col + k * n] = stacks_[std::size_t(col)]->rowAt(k);
  }
  std::vector<QWidget*> out;
  out.reserve(byGroup.size());
  for (const auto& [index, view] : byGroup) out.push_back(view);
  return out;
}

void ContractHistoryGroup::build(int columns) {
  for (LazyRows* stack : stacks_) {
    row_->removeWidget(stack);
    stack->hide();
    // Freed from the event loop, as build() can run inside a resize event; hide() removes it from
    // sight until then.
    stack->deleteLater();
  }
  stacks_.clear();
  columns_ = columns;
  ++builds_;
  if (groups_.empty() || !builder_ || !measure_) return;
  for (int col = 0; col < columns; ++col) {
    auto* stack = new LazyRows(kViewGap, this);
    std::vector<int> heights;
    for (std::size_t i = std::size_t(col); i < groups_.size(); i += std::size_t(columns))
      heights.push_back(measure_(groups_[i]));
    stack->setRows(heights, [this, col, columns](int k) -> QWidget* {
      return builder_(groups_[std::size_t(col + k * columns)]);
    });
    row_->addWidget(stack, 1, Qt::AlignTop);
    stacks_.push_back(stack);
  }
}

}  // namespace tenvora

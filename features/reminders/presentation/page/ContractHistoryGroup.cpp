#include "features/reminders/presentation/page/ContractHistoryGroup.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace tenvora {

namespace {
constexpr int kColumnGap = 4;
constexpr int kViewGap = 6;
}  // namespace

ContractHistoryGroup::ContractHistoryGroup(std::vector<std::vector<HistoryRow>> groups, Builder builder, QWidget* parent)
    : QWidget(parent), groups_(std::move(groups)), builder_(std::move(builder)) {
  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(0, 0, 0, 0);
  row_->setSpacing(kColumnGap);
  build(columnsForWidth(width()));
}

int ContractHistoryGroup::columnsForWidth(int width) { return width > 1100 ? 3 : width > 600 ? 2 : 1; }

void ContractHistoryGroup::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int columns = columnsForWidth(event->size().width());
  if (columns != columns_) build(columns);
}

void ContractHistoryGroup::build(int columns) {
  for (QWidget* view : views_) delete view;
  views_.clear();
  // A column is a layout item that is its own layout: deleted once.
  while (QLayoutItem* item = row_->takeAt(0)) delete item;
  columns_ = columns;
  ++builds_;
  if (groups_.empty() || !builder_) return;
  std::vector<QVBoxLayout*> stacks;
  for (int i = 0; i < columns; ++i) {
    auto* stack = new QVBoxLayout;
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(kViewGap);
    row_->addLayout(stack, 1);
    stacks.push_back(stack);
  }
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    QWidget* view = builder_(groups_[i]);
    if (!view) continue;
    view->setParent(this);
    stacks[i % std::size_t(columns)]->addWidget(view);
    views_.push_back(view);
  }
  for (QVBoxLayout* stack : stacks) stack->addStretch(1);
}

}  // namespace tenvora

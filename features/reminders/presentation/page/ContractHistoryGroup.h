#pragma once
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "features/reminders/domain/HistoryRows.h"

class QHBoxLayout;

namespace tenvora {

class LazyRows;

// The contracts' group views of a collection card in columns by the width it has: 3 above 1100, 2 above
// 600, else 1; view i stands in column i mod n. Each view's height is known from its row count, so only
// the views near what the page shows are built, and again only when a resize crosses into another band.
class ContractHistoryGroup : public QWidget {
  Q_OBJECT
 public:
  using Builder = std::function<QWidget*(const std::vector<HistoryRow>& rows)>;
  using Measure = std::function<int(int rowCount)>;
  // `groups` holds the places in `rows` of each contract's rows.
  ContractHistoryGroup(std::shared_ptr<const std::vector<HistoryRow>> rows,
                       std::vector<std::vector<std::size_t>> groups, Builder builder, Measure measure,
                       QWidget* parent = nullptr);

  static int columnsForWidth(int width);
  int columnCount() const { return columns_; }
  // How many times the columns were laid out (for the band rule).
  int buildCount() const { return builds_; }
  // The views built now, in group order.
  std::vector<QWidget*> groupViews() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build(int columns);

  std::vector<HistoryRow> rowsOf(std::size_t group) const;

  std::shared_ptr<const std::vector<HistoryRow>> rows_;
  std::vector<std::vector<std::size_t>> groups_;
  Builder builder_;
  Measure measure_;
  QHBoxLayout* row_ = nullptr;
  std::vector<LazyRows*> stacks_;
  int columns_ = 0;
  int builds_ = 0;
};

}  // namespace tenvora

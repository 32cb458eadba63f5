#pragma once
#include <QWidget>

#include <functional>
#include <vector>

#include "features/reminders/domain/HistoryRows.h"

class QHBoxLayout;

namespace tenvora {

class LazyRows;

// The contracts' group views of a collection card in columns by the width it has: 3 above 1100, 2 above
// 600, else 1; view i stands in column i mod n. Each view's height is known beforehand (`measure`), so only
// the views near what the page shows are built, and again only when a resize crosses into another band.
class ContractHistoryGroup : public QWidget {
  Q_OBJECT
 public:
  using Builder = std::function<QWidget*(const std::vector<HistoryRow>& rows)>;
  using Measure = std::function<int(const std::vector<HistoryRow>& rows)>;
  ContractHistoryGroup(std::vector<std::vector<HistoryRow>> groups, Builder builder, Measure measure,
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

  std::vector<std::vector<HistoryRow>> groups_;
  Builder builder_;
  Measure measure_;
  QHBoxLayout* row_ = nullptr;
  std::vector<LazyRows*> stacks_;
  int columns_ = 0;
  int builds_ = 0;
};

}  // namespace tenvora

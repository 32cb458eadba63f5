#pragma once
#include <QWidget>

#include <functional>
#include <vector>

#include "features/reminders/domain/HistoryRows.h"

class QHBoxLayout;

namespace tenvora {

// The contracts' group views of a collection card in columns by the width it has: 3 above 1100, 2 above
// 600, else 1; view i stands in column i mod n. The views are built once per column band and again only
// when a resize crosses into another band.
class ContractHistoryGroup : public QWidget {
  Q_OBJECT
 public:
  using Builder = std::function<QWidget*(const std::vector<HistoryRow>& rows)>;
  ContractHistoryGroup(std::vector<std::vector<HistoryRow>> groups, Builder builder, QWidget* parent = nullptr);

  static int columnsForWidth(int width);
  int columnCount() const { return columns_; }
  // How many times the views were built (for the band rule).
  int buildCount() const { return builds_; }
  const std::vector<QWidget*>& groupViews() const { return views_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void build(int columns);

  std::vector<std::vector<HistoryRow>> groups_;
  Builder builder_;
  QHBoxLayout* row_ = nullptr;
  std::vector<QWidget*> views_;
  int columns_ = 0;
  int builds_ = 0;
};

}  // namespace tenvora

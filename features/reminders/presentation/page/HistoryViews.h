#pragma once
#include <QColor>
#include <QWidget>

#include <functional>
#include <vector>

#include "features/lease/presentation/AmountFormatter.h"
#include "features/property/domain/PropertyModel.h"
#include "features/reminders/domain/HistoryRows.h"

namespace tenvora {

class AppExpansionTile;
class FlagNotifier;
class TextView;

using HistoryGroupBuilder = std::function<QWidget*(const std::vector<HistoryRow>& rows)>;

// The rows of each contract, in the order of their first rows.
std::vector<std::vector<HistoryRow>> groupHistoryRows(const std::vector<HistoryRow>& rows);
// "1 payment", "3 payments".
QString paymentCountText(int count);

// A period's collected payments: count and total, export (and tax) actions, and on opening the payments of each
// contract.
class CollectionSummaryCard : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    QString titleKey{};
    int count = 0;
    double total = 0.0;
    std::vector<HistoryRow> rows{};
    std::function<void()> onExport{};
    std::function<void()> onTax{};  // the year card only
    HistoryGroupBuilder groupBuilder{};
    FlagNotifier* expansion = nullptr;  // the page's
    bool loading = false;
    std::function<void(bool opened)> onExpansion{};
    AmountFormatter formatAmount{};
  };
  explicit CollectionSummaryCard(Options options, QWidget* parent = nullptr);

  AppExpansionTile* tile() const { return tile_; }
  QWidget* exportButton() const { return export_; }
  QWidget* taxButton() const { return tax_; }
  TextView* totalText() const { return total_; }
  int groupCount() const { return groups_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Options o_;
  AppExpansionTile* tile_ = nullptr;
  QWidget* export_ = nullptr;
  QWidget* tax_ = nullptr;
  TextView* total_ = nullptr;
  int groups_ = 0;
};

// One contract's payments of the period: tenant, the unit's path, total, and the dated amounts.
class TenantContractTile : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    TenantModel tenant{};
    std::vector<HistoryRow> rows{};
    double total = 0.0;
    QColor accent{};
    std::vector<PropertyModel> path{};   // the unit first
    std::vector<PropertyModel> chain{};  // root first
    std::function<void()> onOpen{};
    std::function<void(const PropertyModel&, const std::vector<PropertyModel>&)> onPath{};
    AmountFormatter formatAmount{};
  };
  explicit TenantContractTile(Options options, QWidget* parent = nullptr);
  // The tile's height with this many rows, known before it is built.
  static int heightFor(int rows);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Options o_;
};

}  // namespace tenvora

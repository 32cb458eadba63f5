#pragma once
#include <QColor>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "features/lease/presentation/AmountFormatter.h"
#include "features/property/domain/PropertyModel.h"
#include "features/reminders/domain/HistoryRows.h"

namespace tenvora {

class AppExpansionTile;
class FlagNotifier;
class TextView;

using HistoryGroupBuilder = std::function<QWidget*(const std::vector<HistoryRow>& rows)>;

// The places of each contract's rows, contracts in the order of their first rows.
std::vector<std::vector<std::size_t>> groupHistoryRows(const std::vector<HistoryRow>& rows);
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
    std::shared_ptr<const std::vector<HistoryRow>> rows{};  // shared with the page: a long year is not copied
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

// The heights of a history tile's parts in the fonts of now, so a tile's height is known before it is built;
// read once for a whole card.
struct TenantTileMetrics {
  int name = 0, path = 0, line = 0, header = 0;
  static TenantTileMetrics current();
  int heightFor(int rows) const;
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

#pragma once
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "features/property/presentation/catalogue/CatalogueLogFigures.h"

class QLabel;

namespace tenvora {

class TextView;
class UnresolvedCountBadge;
struct CatalogueNeighbours;

// Fills the label with the amount in the display currency ("..." until the text arrives).
void showFormattedAmount(TextView* label, double amount, const CatalogueNeighbours* neighbours);

// The nodes of a list by id, made once for the list's rows to walk their ancestors.
using NodesById = std::unordered_map<std::string, const PropertyModel*>;
NodesById nodesById(const std::vector<PropertyModel>& all);

// One node with unpaid expenses as a pill row: type icon with the expense badge, the trail of its ancestors
// (tappable), the amount and a chevron, or a lock when the user may not act on it.
class UnresolvedExpenseCard : public QWidget {
  Q_OBJECT
 public:
  struct Inputs {
    PropertyModel node;
    const std::vector<PropertyModel>* allProperties = nullptr;
    // The list's lookup of allProperties, when it has one (else the card makes its own).
    std::shared_ptr<const NodesById> byId;
    bool canManage = false;
    std::shared_ptr<const CatalogueLogFigures> figures;
    const CatalogueNeighbours* neighbours = nullptr;
    std::function<void()> onOpen;
    std::function<void()> onOpenAsset;
    std::function<void(const PropertyModel&)> onOpenNode;
  };
  explicit UnresolvedExpenseCard(Inputs inputs, QWidget* parent = nullptr);

  const Inputs& inputs() const { return in_; }
  UnresolvedLogCounts expenseCounts() const { return counts_; }
  double amount() const { return amount_; }
  // The names of the trail, root first, the node last.
  QStringList trail() const;
  bool showsLock() const { return !in_.canManage; }
  void tap();
  void tapIcon();
  void tapCrumb(int index);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Inputs in_;
  std::vector<PropertyModel> ancestors_;
  UnresolvedLogCounts counts_;
  double amount_ = 0;
  QWidget* icon_ = nullptr;
  std::vector<QWidget*> crumbs_;
};

// The ancestors of the node, root first; the walk stops at a missing or repeated id.
std::vector<PropertyModel> ancestorsRootFirst(const PropertyModel& node, const std::vector<PropertyModel>& all);
std::vector<PropertyModel> ancestorsRootFirst(const PropertyModel& node, const NodesById& byId);

}  // namespace tenvora

#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "features/property/domain/HierarchyWalks.h"
#include "features/property/domain/PropertyModel.h"
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"
#include "features/property/presentation/catalogue/CatalogueTrail.h"
#include "features/property/presentation/catalogue/widgets/UnresolvedExpenseCard.h"

namespace tenvora {

class LazyGrid;
class PropertyCard;

// What a level page receives from the catalogue page.
struct PropertyListInputs {
  QString key;                          // "level-<n>-<parentId|null>"
  std::optional<std::string> parentId;  // none at the root
  const std::vector<PropertyModel>* allProperties = nullptr;
  std::shared_ptr<const void> keepAlive;  // owns what allProperties points to, while the page lives
  std::shared_ptr<const PropertyIndex> tree;  // allProperties by id and by parent, made once per list
  std::shared_ptr<const DescendantsMap> descendants;
  std::set<std::string> accessibleIds;
  bool isLandlord = false;
  bool searchActive = false;
  bool unresolvedExpensesMode = false;
  bool tour = false;  // the catalogue tour runs on this level
  std::shared_ptr<const CatalogueLeaseFacts> leaseFacts;
  std::shared_ptr<const CatalogueLogFigures> logFigures;
  const CatalogueNeighbours* neighbours = nullptr;
  int bottomSpace = 70;
  std::function<void(const PropertyModel&)> onOpenNode;
  std::function<void(const PropertyModel&, bool allowed)> onDeleteNode;
  std::function<void(const PropertyModel&, int tab, bool allowed)> onOpenTab;
  std::function<void()> onLeaveUnresolvedMode;

  // Whether a page built from `other` would show what this one shows (the callbacks aside).
  bool sameLevel(const PropertyListInputs& other) const {
    return key == other.key && parentId == other.parentId && allProperties == other.allProperties &&
           descendants == other.descendants && tree == other.tree && accessibleIds == other.accessibleIds && isLandlord == other.isLandlord &&
           searchActive == other.searchActive && unresolvedExpensesMode == other.unresolvedExpensesMode &&
           tour == other.tour && leaseFacts == other.leaseFacts && logFigures == other.logFigures &&
           neighbours == other.neighbours && bottomSpace == other.bottomSpace;
  }
};

// The tile limits of a level: by the kind of node it lists.
struct LevelTileSize {
  int maxWidth = 300;
  int height = 250;
  bool operator==(const LevelTileSize&) const = default;
};
LevelTileSize levelTileSize(const std::optional<std::string>& parentType, bool isRoot, bool searchActive);

// The card of one node with its lease facts, as the list and the search results show it.
PropertyCard* makePropertyCardHost(const PropertyModel& node, const PropertyListInputs& in, bool first);

// One level of the catalogue as a grid of property cards (the parent's counts above them), or, in the
// unresolved-expenses mode, the level's nodes with unpaid expenses. An invited user sees the granted nodes
// and the ancestors of granted ones.
class PropertyListView : public QWidget {
  Q_OBJECT
 public:
  explicit PropertyListView(PropertyListInputs inputs, QWidget* parent = nullptr);
  const PropertyListInputs& inputs() const { return in_; }
  // The nodes listed, in display order.
  const std::vector<PropertyModel>& nodes() const { return nodes_; }
  // Taps the node's card (tests).
  bool open(const std::string& name);
  LazyGrid* grid() const { return grid_; }
  PropertyCard* cardOf(const std::string& name) const;
  // The unresolved-expenses mode: the nodes it lists (after its query), and a reload.
  const std::vector<PropertyModel>& expenseNodes() const { return expenseNodes_; }
  bool expenseQueryDone() const { return expenseDone_; }
  void reloadExpenses();
  // New lease facts or log figures: the cards are made again in place (the scroll position stays).
  void refreshCards(std::shared_ptr<const CatalogueLeaseFacts> facts, std::shared_ptr<const CatalogueLogFigures> figures);
  // New inputs for the same level (a reloaded list, other grants): the page stays with its scroll position and
  // its header, only the cards in view are made again. A change of mode builds the body anew.
  void setInputs(PropertyListInputs inputs);
  // Makes the rows in view again where they are (a language or calendar switch).
  void remakeRows();

  static std::vector<PropertyModel> levelNodes(const PropertyListInputs& in);

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void buildNormal();
  void showExpenses(const std::optional<UnresolvedExpenseSummary>& summary);
  QWidget* makeExpenseRow(int index);
  void clearBody();

  PropertyListInputs in_;
  std::vector<PropertyModel> nodes_;
  std::vector<PropertyModel> expenseNodes_;
  std::shared_ptr<const NodesById> expenseById_;
  bool expenseDone_ = false;
  int expenseRun_ = 0;
  LazyGrid* grid_ = nullptr;
  QWidget* body_ = nullptr;
  std::vector<Subscription> subscriptions_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tenvora

#pragma once
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/foundation/Broadcast.h"
#include "features/property/data/PropertyLocalQueries.h"
#include "features/property/domain/HierarchyWalks.h"
#include "features/property/domain/PropertyFilter.h"
#include "features/property/presentation/catalogue/PropertyCardFacts.h"
#include "features/property/presentation/catalogue/PropertyStatChips.h"

class QLabel;

namespace tenvora {

class CraftedButton;
class PopupActionMenu;
class UnresolvedCountBadge;

// A warning toast: the user may see the node but not act on it.
void showAccessDenied(QWidget* context);

// The picture asset of a type, none for another type.
std::optional<QString> placeholderAssetFor(std::optional<PropertyType> type);

// The quick-action menu entries ("edit", "tenant", "lease", "ledger", "delete") for these facts.
struct QuickActionEntry {
  QString value;
  QString labelKey;
  bool enabled = true;
};
std::vector<QuickActionEntry> quickActionEntries(bool hasTenant, const QuickActionLeaseState& lease);

struct PropertyCardInputs {
  PropertyModel node;
  const std::vector<PropertyModel>* allProperties = nullptr;
  // The catalogue's descendant lists: a listed node's room counts are summed over its own list, not all nodes.
  std::shared_ptr<const DescendantsMap> descendants;
  // The list's parent-to-children index, when the list has one: the room figures summed in one walk.
  std::shared_ptr<const PropertyIndex> tree;
  PropertyCardFacts facts;
  bool canManage = false;
  UnresolvedLogCounts logCounts;
  QuickActionLeaseState leaseMenu;
  std::function<std::shared_ptr<const CatalogueCounts>()> counts;       // the summary counts now
  std::function<Subscription(std::function<void()>)> onCountsChanged;  // and their changes
  std::function<void(int tab)> openTab;                                 // 0 asset, 1 tenant, 2 lease, 3 ledger
  std::function<void()> onOpen;
  std::function<void()> onDelete;
  bool menuTour = false;  // the first card while the catalogue tour runs
};

// One node's tile: picture or placeholder with condition, area, main chip (name, after "Task" in task mode) and its badge, the
// quick menu; the address (roots), count chips and one footer action; the occupancy ribbon and pending badge.
class PropertyCard : public QWidget {
  Q_OBJECT
 public:
  explicit PropertyCard(PropertyCardInputs inputs, QWidget* parent = nullptr);

  const PropertyCardInputs& inputs() const { return in_; }
  QString title() const;
  bool taskMode() const;
  bool showsMainChip() const;
  QString mainChipText() const;
  OccupancyRibbon ribbon() const { return ribbonFor(in_.facts); }
  bool pendingShown() const { return isPending(in_.facts); }
  FooterChoice footer() const;
  CraftedButton* footerButton() const { return footerButton_; }
  UnresolvedCountBadge* badge() const { return badge_; }
  QStringList countChipTexts() const;
  std::optional<QString> roomDetailsText() const;
  RoomCounts roomCounts() const;
  // What a tap on these controls does (tests; the widgets call the same).
  void chooseQuickAction(const QString& value);
  void tapMainChip();
  void tapPending();
  void tapFooter();

 protected:
  void resizeEvent(QResizeEvent*) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildCountRow();
  void guarded(const std::function<void()>& action);

  PropertyCardInputs in_;
  QWidget* mainChip_ = nullptr;
  UnresolvedCountBadge* badge_ = nullptr;
  QWidget* ribbon_ = nullptr;
  QWidget* pending_ = nullptr;
  CraftedButton* footerButton_ = nullptr;
  QWidget* countRow_ = nullptr;
  QStringList countTexts_;
  Subscription countsSubscription_;
};

}  // namespace tenvora

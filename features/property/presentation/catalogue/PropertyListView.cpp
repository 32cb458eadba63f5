/*
 * Shows one catalogue level either as a grid of property cards or as rows of nodes with unresolved
 * expenses, depending on the mode in its inputs. Cards are built directly from the property list:
 * the level's nodes are filtered by grants, ordered, then turned into cards by index. Expense rows
 * come from an asynchronous query, with a loading picture until it answers. Both paths share one
 * body widget, which is cleared before another is built, and the row builders read the stored
 * inputs and node lists by index, so a changed list must be followed by new items on the grid.
 */
#include "features/property/presentation/catalogue/PropertyListView.h"

#include <QPointer>
#include <QVBoxLayout>

#include <unordered_map>
#include <unordered_set>

#include "core/foundation/DataChangeNotifier.h"
#include "core/l10n/Translate.h"
#include "core/ui/tour/TourTarget.h"
#include "features/property/presentation/catalogue/CatalogueTourKeys.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LazyGrid.h"
#include "core/ui/widgets/LoadingAnimation.h"
#include "features/property/domain/UnitOrdering.h"
#include "features/property/presentation/catalogue/PropertyEmptyState.h"
#include "features/property/presentation/catalogue/widgets/CatalogueIcons.h"
#include "features/property/presentation/catalogue/widgets/PropertyCard.h"
#include "features/property/presentation/catalogue/widgets/PropertyStatsHeader.h"
#include "core/ui/cards/UnresolvedExpenseBadge.h"
#include "features/property/presentation/catalogue/widgets/UnresolvedExpenseCard.h"

namespace tenvora {
namespace {

// Whether the node or one below it is granted (depth first, stopping at the first grant).
bool grantedOrBelow(const std::string& id, const std::unordered_map<std::string, std::vector<const PropertyModel*>>& kids,
                    const std::set<std::string>& granted, std::unordered_set<std::string>& seen) {
  if (granted.count(id)) return true;
  // A node met before ends this branch, so a loop in the parent links (A under B, B under A)
  // cannot recurse forever.
  if (!seen.insert(id).second) return false;
  const auto it = kids.find(id);
  if (it == kids.end()) return false;
  for (const PropertyModel* child : it->second)
    if (child->propertyId && grantedOrBelow(*child->propertyId, kids, granted, seen)) return true;
  return false;
}

// The result points into the given list and is valid only as long as that list is. An absent id
// gives null at once; otherwise it would match nodes that have no id themselves.
const PropertyModel* findNode(const std::vector<PropertyModel>* all, const std::optional<std::string>& id) {
  if (!all || !id) return nullptr;
  for (const auto& p : *all)
    if (p.propertyId == id) return &p;
  return nullptr;
}

// The unresolved-expenses rows: one line each, in a column at most 1200 wide (600 on narrow screens).
constexpr int kExpenseRowHeight = 60;
constexpr int kNarrowListWidth = 600;
// A width of 0, before any layout, counts as wide. So 0 gives 1200, 599 gives 600 and 600 gives
// 1200; resizeEvent applies the rule again once the real width is known.
int expenseRowWidth(int listWidth) { return listWidth > 0 && listWidth < kNarrowListWidth ? 600 : 1200; }

}  // namespace

// The root is decided first, whatever the parent type says. Below it the type is compared without
// regard to case, and a missing or other type gets the last size, the same as a root search.
LevelTileSize levelTileSize(const std::optional<std::string>& parentType, bool isRoot, bool searchActive) {
  if (isRoot) return searchActive ? LevelTileSize{300, 250} : LevelTileSize{460, 360};
  const QString t = QString::fromStdString(parentType.value_or("")).toLower();
  if (t == "site") return {350, 360};
  if (t == "building" || t == "floor") return {300, 180};
  return {300, 250};
}

std::vector<PropertyModel> PropertyListView::levelNodes(const PropertyListInputs& in) {
  std::vector<PropertyModel> out;
  if (!in.allProperties) return out;
  std::unordered_map<std::string, std::vector<const PropertyModel*>> kids;
  // Only an invited user needs the child lists, since a landlord's nodes are not filtered. The
  // lists point into allProperties instead of copying nodes.
  if (!in.isLandlord)
    for (const auto& p : *in.allProperties)
      if (p.parentId) kids[*p.parentId].push_back(&p);
  for (const auto& p : *in.allProperties) {
    // Both sides are optional, so at the root, where no parent is given, exactly the nodes without
    // a parent match.
    if (p.parentId != in.parentId) continue;
    if (!in.isLandlord) {
      std::unordered_set<std::string> seen;
      // A node without an id cannot be matched to a grant, so an invited user does not see it. A
      // site with no grant of its own stays listed when, say, one room two levels down is granted.
      if (!p.propertyId || !grantedOrBelow(*p.propertyId, kids, in.accessibleIds, seen)) continue;
    }
    out.push_back(p);
  }
  // Ordered by moving, not copying the level's nodes a second time.
  std::vector<PropertyModel> ordered;
  ordered.reserve(out.size());
  // The order is a list of positions in out. Each position must come up once: a repeated one would
  // add a node whose contents were already moved away.
  for (const std::size_t i : UnitOrdering::unitOrder(out)) ordered.push_back(std::move(out[i]));
  return ordered;
}

// Gives null for a node without an id, because the facts, the grants and the object name all
// depend on it. Callers must be ready for that.
PropertyCard* makePropertyCardHost(const PropertyModel& node, const PropertyListInputs& in, bool first) {
  if (!node.propertyId) return nullptr;
  static const CatalogueLeaseFacts kNoFacts;
  static const std::vector<PropertyModel> kNoNodes;
  static const DescendantsMap kNoMap;
  const CatalogueLeaseFacts& facts = in.leaseFacts ? *in.leaseFacts : kNoFacts;
  const auto& all = in.allProperties ? *in.allProperties : kNoNodes;
  PropertyCardInputs c;
  c.node = node;
  c.allProperties = in.allProperties;
  c.descendants = in.descendants;
  c.tree = in.tree;
  c.facts = deriveCardFacts(node, all, in.descendants ? *in.descendants : kNoMap, facts);
  // Stricter than being listed: an ancestor shown only because of a granted node below it can be
  // opened but not managed.
  c.canManage = in.isLandlord || in.accessibleIds.count(*node.propertyId) > 0;
  if (in.logFigures) c.logCounts = in.logFigures->issuesAndExpenses(*node.propertyId);
  c.leaseMenu = quickActionLeaseState(facts, *node.propertyId, c.facts.nodeType.value_or(PropertyType::site));
  if (in.neighbours) {
    c.counts = in.neighbours->summaryCounts;
    c.onCountsChanged = in.neighbours->onSummaryChanged;
  }
  const bool allowed = c.canManage;
  // Each callback holds its own copy of the node, the handler and the permission, so it does not
  // depend on the inputs after this call. It also means a change of grants reaches a card only
  // when the card is made again.
  c.openTab = [cb = in.onOpenTab, node, allowed](int tab) { if (cb) cb(node, tab, allowed); };
  c.onOpen = [cb = in.onOpenNode, node] { if (cb) cb(node); };
  c.onDelete = [cb = in.onDeleteNode, node, allowed] { if (cb) cb(node, allowed); };
  c.menuTour = first && in.tour;
  auto* card = new PropertyCard(std::move(c));
  card->setObjectName(QString::fromStdString("prop-" + *node.propertyId + "-" + node.propertyName));
  if (first && in.tour) TourTarget::mark(card, kPropertyTourKey, UiString("propertyTourDescription"), 16);
  return card;
}

PropertyListView::PropertyListView(PropertyListInputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs)) {
  ensureControlAssets();
  setObjectName(in_.key);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The layout must exist before this point, since both modes fetch it back through layout() to
  // add their body.
  if (in_.unresolvedExpensesMode) {
    reloadExpenses();
    // Resolving or changing data reloads the affected nodes.
    std::weak_ptr<bool> alive = alive_;
    subscriptions_.push_back(DataChangeNotifier::instance().changes([this, alive](const DataChange& change) {
      // The weak flag is tested before any member is touched, as the notifier may outlast this
      // view. Changes to payments alone are ignored, and so are data types other than the three
      // below.
      if (alive.expired() || change.paymentsOnly) return;
      const DataType type = change.type;
      if (type == DataType::property || type == DataType::lease || type == DataType::log) reloadExpenses();
    }));
    return;
  }
  buildNormal();
}

// The old body is hidden at once but deleted later, because the call can come from a button inside
// that very body. After this, body_ and grid_ are both null; whenever grid_ is set it is the same
// widget as body_.
void PropertyListView::clearBody() {
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  body_ = nullptr;
  grid_ = nullptr;
}

// Expects the body to be cleared already, as it only adds. It can finish without any body: for a
// search with no hits, or when the parent is not in the list.
void PropertyListView::buildNormal() {
  nodes_ = levelNodes(in_);
  auto* outer = static_cast<QVBoxLayout*>(layout());
  if (nodes_.empty()) {
    if (in_.searchActive) return;
    std::optional<PropertyType> kind;
    if (in_.parentId) {
      const PropertyModel* parentNode = findNode(in_.allProperties, in_.parentId);
      if (!parentNode) return;
      // The empty state speaks of what can be added here, so it takes the child kind of the
      // parent. At the root the kind stays unset.
      kind = childTypeOf(parentNode->propertyType);
    }
    body_ = new QWidget;
    auto* col = new QVBoxLayout(body_);
    col->addStretch(1);
    col->addWidget(new PropertyEmptyState(kind), 0, Qt::AlignHCenter);
    col->addStretch(2);
    outer->addWidget(body_);
    return;
  }
  const PropertyModel* parentNode = findNode(in_.allProperties, in_.parentId);
  const auto size = levelTileSize(parentNode ? parentNode->propertyType : std::nullopt, !in_.parentId, in_.searchActive);
  grid_ = new LazyGrid;
  grid_->setObjectName(QString("property-list-%1-%2")
                           .arg(in_.parentId ? QString::fromStdString(*in_.parentId) : QString("null"))
                           .arg(nodes_.size()));
  grid_->setTileSize(size.maxWidth, size.height);
  grid_->setBottomSpace(in_.bottomSpace);
  if (in_.parentId) grid_->setTopWidget(new PropertyStatsHeader(PropertyType::room, in_.parentId, in_.neighbours));
  grid_->setOuterMargin(LazyGrid::kSpacing);
  // The builder looks up nodes_ and in_ when a card is made, not now. Replacing nodes_ without
  // calling setItems again would leave the grid with an outdated count and could index past the
  // end.
  grid_->setItems(int(nodes_.size()), [this](int, int index) -> QWidget* {
    return makePropertyCardHost(nodes_[std::size_t(index)], in_, index == 0);
  });
  body_ = grid_;
  outer->addWidget(grid_);
}

void PropertyListView::reloadExpenses() {
  clearBody();
  auto* outer = static_cast<QVBoxLayout*>(layout());
  body_ = new QWidget;
  auto* col = new QVBoxLayout(body_);
  col->addStretch(1);
  col->addWidget(new LoadingAnimation(140), 0, Qt::AlignHCenter);
  col->addStretch(2);
  outer->addWidget(body_);
  expenseDone_ = false;
  // Each reload takes a new number. If run 2 starts while run 1 is still waiting, the answer to
  // run 1 no longer matches and is dropped, so old data cannot replace newer data.
  const int run = ++expenseRun_;
  // With nothing to query, the answer is given at once as an absent summary, which looks the same
  // as an empty result.
  if (!in_.neighbours || !in_.neighbours->unresolvedExpenseProperties || !in_.allProperties) {
    showExpenses(std::nullopt);
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  auto task = in_.neighbours->unresolvedExpenseProperties(*in_.allProperties);
  // The coroutine receives everything as parameters, which are kept in its frame. Captures would
  // live in the lambda object, a temporary that is gone by the time the task resumes.
  [](QCoro::Task<std::optional<UnresolvedExpenseSummary>> t, std::weak_ptr<bool> alive, PropertyListView* self,
     int run) -> QCoro::Task<> {
    auto summary = co_await std::move(t);
    // A later run, or a view gone by now, drops this answer.
    if (alive.expired() || run != self->expenseRun_) co_return;
    self->showExpenses(summary);
  }(std::move(task), alive, this, run);
}

// Replaces the loading picture with the rows, or with a message and a way back. A failed or absent
// summary and one without nodes end in the same message.
void PropertyListView::showExpenses(const std::optional<UnresolvedExpenseSummary>& summary) {
  clearBody();
  expenseDone_ = true;
  expenseNodes_ = summary ? summary->nodes : std::vector<PropertyModel>{};
  auto* outer = static_cast<QVBoxLayout*>(layout());
  if (expenseNodes_.empty()) {
    body_ = new QWidget;
    body_->setObjectName("noUnresolvedExpenses");
    auto* col = new QVBoxLayout(body_);
    col->addStretch(1);
    auto* icon = new IconView(icons::expense(), 80, [] { return QColor(0x51, 0x2D, 0xA8); });
    col->addWidget(icon, 0, Qt::AlignHCenter);
    auto* text = newTextView(UiString("noUnresolvedExpenses"), appFont(16, 600), [] { return theme().onSurface; });
    text->setAlignment(Qt::AlignCenter);
    col->addWidget(text);
    auto* back = new CraftedButton({.label = UiString("goToPropertiesView"), .onPressed = [this] {
                                      if (in_.onLeaveUnresolvedMode) in_.onLeaveUnresolvedMode();
                                    }});
    back->setObjectName("goToPropertiesView");
    col->addWidget(back, 0, Qt::AlignHCenter);
    col->addStretch(2);
    outer->addWidget(body_);
    return;
  }
  // One row per node, made as it scrolls into view: the list runs to thousands.
  auto* list = new LazyGrid;
  list->setObjectName(QString("expense-list-%1-%2")
                          .arg(in_.parentId ? QString::fromStdString(*in_.parentId) : QString("null"))
                          .arg(expenseNodes_.size()));
  list->setSingleColumn(true);
  list->setTileSize(expenseRowWidth(width()), kExpenseRowHeight);
  list->setOuterMargin(LazyGrid::kSpacing);
  list->setBottomSpace(in_.bottomSpace);
  // The summary is certainly present here: without one the node list is empty and the method has
  // already returned.
  list->setTopWidget(new UnresolvedExpenseBadge(summary->total, summary->count,
                                                in_.neighbours ? in_.neighbours->formatAmount : FormatMoney{}));
  // One index by id is made for the whole list and shared by the rows, so no row has to build its
  // own.
  expenseById_ = in_.allProperties ? std::make_shared<const NodesById>(nodesById(*in_.allProperties)) : nullptr;
  list->setItems(int(expenseNodes_.size()), [this](int, int index) -> QWidget* { return makeExpenseRow(index); });
  body_ = list;
  grid_ = list;
  outer->addWidget(list);
}

// Builds the row from copies, so it does not hold a reference into expenseNodes_, which the next
// answer replaces.
QWidget* PropertyListView::makeExpenseRow(int index) {
  const PropertyModel& node = expenseNodes_[std::size_t(index)];
  const bool canManage = in_.isLandlord || (node.propertyId && in_.accessibleIds.count(*node.propertyId));
  UnresolvedExpenseCard::Inputs c;
  c.node = node;
  c.allProperties = in_.allProperties;
  c.byId = expenseById_;
  c.canManage = canManage;
  c.figures = in_.logFigures;
  c.neighbours = in_.neighbours;
  const auto open = [this, canManage](const PropertyModel& n) {
    // A room opens straight on tab 3 together with the permission, while other nodes open as a
    // level. The asset action further down uses tab 0 of the row's own node.
    if (n.propertyType && *n.propertyType == "room") {
      if (in_.onOpenTab) in_.onOpenTab(n, 3, canManage);
    } else if (in_.onOpenNode) {
      in_.onOpenNode(n);
    }
  };
  c.onOpen = [open, node] { open(node); };
  c.onOpenNode = open;
  c.onOpenAsset = [this, node, canManage] { if (in_.onOpenTab) in_.onOpenTab(node, 0, canManage); };
  return new UnresolvedExpenseCard(std::move(c));
}

// Takes the cheapest path that still shows the new inputs: nothing, new cards in the present grid,
// or a new body. Callbacks are not part of the comparison, so inputs that differ only in those are
// dropped and the old callbacks stay.
void PropertyListView::setInputs(PropertyListInputs inputs) {
  if (in_.sameLevel(inputs)) return;
  // Must be worked out before in_ is overwritten, as it compares old with new. It also ensures
  // that the grid reused below holds cards and not expense rows.
  const bool sameMode = inputs.unresolvedExpensesMode == in_.unresolvedExpensesMode && inputs.key == in_.key &&
                        inputs.searchActive == in_.searchActive && inputs.tour == in_.tour;
  in_ = std::move(inputs);
  if (in_.unresolvedExpensesMode) {
    reloadExpenses();
    return;
  }
  if (sameMode && grid_) {
    auto next = levelNodes(in_);
    // A level that has become empty cannot reuse the grid, so it goes on to the full rebuild,
    // which chooses the empty state.
    if (!next.empty()) {
      nodes_ = std::move(next);
      grid_->setObjectName(QString("property-list-%1-%2")
                               .arg(in_.parentId ? QString::fromStdString(*in_.parentId) : QString("null"))
                               .arg(nodes_.size()));
      grid_->setItems(int(nodes_.size()), [this](int, int index) -> QWidget* {
        return makePropertyCardHost(nodes_[std::size_t(index)], in_, index == 0);
      });
      return;
    }
  }
  clearBody();
  buildNormal();
}

void PropertyListView::remakeRows() {
  if (!grid_) {
    // Without a grid, a normal level is rebuilt as a whole. In the expenses mode that case is the
    // loading picture or the empty message, which is left alone so a running query keeps its
    // place.
    if (!in_.unresolvedExpensesMode) {
      clearBody();
      buildNormal();
    }
    return;
  }
  if (in_.unresolvedExpensesMode) {
    grid_->setItems(int(expenseNodes_.size()), [this](int, int index) -> QWidget* { return makeExpenseRow(index); });
    return;
  }
  grid_->setItems(int(nodes_.size()), [this](int, int index) -> QWidget* {
    return makePropertyCardHost(nodes_[std::size_t(index)], in_, index == 0);
  });
}

void PropertyListView::refreshCards(std::shared_ptr<const CatalogueLeaseFacts> facts,
                                    std::shared_ptr<const CatalogueLogFigures> figures) {
  // Stored before the early return, so rows or cards made later use the new figures even if
  // nothing is redrawn now.
  in_.leaseFacts = std::move(facts);
  in_.logFigures = std::move(figures);
  if (in_.unresolvedExpensesMode || !grid_) return;
  grid_->setItems(int(nodes_.size()), [this](int, int index) -> QWidget* {
    return makePropertyCardHost(nodes_[std::size_t(index)], in_, index == 0);
  });
}

void PropertyListView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Only the expense rows depend on the width of the view; the limits of the card grid come from
  // the level.
  if (in_.unresolvedExpensesMode && grid_) grid_->setTileSize(expenseRowWidth(width()), kExpenseRowHeight);
}

// Searches the listed nodes, not the built cards, so a node scrolled out of view is found too. The
// first of equal names wins, and true means found, even with no handler set.
bool PropertyListView::open(const std::string& name) {
  for (const auto& n : nodes_)
    if (n.propertyName == name) {
      if (in_.onOpenNode) in_.onOpenNode(n);
      return true;
    }
  return false;
}

PropertyCard* PropertyListView::cardOf(const std::string& name) const {
  if (!grid_) return nullptr;
  // Only tiles that exist at the moment are searched, so null can also mean that the card is out
  // of view. Expense rows are of another class and are skipped by the cast.
  for (QWidget* w : grid_->builtTiles())
    if (auto* card = qobject_cast<PropertyCard*>(w); card && card->inputs().node.propertyName == name) return card;
  return nullptr;
}

}  // namespace tenvora

/*
 * Shows the nodes directly under one parent as a scrolling list of tiles, or an empty state when
 * there are none. levelNodes picks and sorts them once, in the constructor, and the tiles and
 * open() work from that stored result. Opening and deleting are passed to the callbacks in the
 * inputs; the list itself changes no data.
 */
#include "features/property/presentation/catalogue/CatalogueLevelList.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include <unordered_map>
#include <unordered_set>

#include "core/foundation/EnumNames.h"
#include "core/l10n/Translate.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/cards/AppListTile.h"
#include "core/ui/cards/PopupActionMenu.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/property/domain/UnitOrdering.h"
#include "features/property/presentation/catalogue/CatalogueTrail.h"
#include "features/property/presentation/catalogue/PropertyEmptyState.h"
#include "features/property/presentation/catalogue/widgets/PropertyTypeIcon.h"

namespace tenvora {
namespace {

// Whether the node or one below it is granted (depth first, stopping at the first grant).
bool grantedOrAbove(const std::string& id, const std::unordered_map<std::string, std::vector<const PropertyModel*>>& kids,
                    const std::set<std::string>& granted, std::unordered_set<std::string>& seen) {
  if (granted.count(id)) return true;
  // Each id is visited once, so parent links that form a loop (a under b, b under a) can't recurse
  // forever.
  if (!seen.insert(id).second) return false;
  const auto it = kids.find(id);
  if (it == kids.end()) return false;
  for (const PropertyModel* child : it->second)
    if (child->propertyId && grantedOrAbove(*child->propertyId, kids, granted, seen)) return true;
  return false;
}

}  // namespace

// Landlords see each node of the level; others see a node if it or something below it is granted.
// With a grant on one room only, its building appears at the root and its floor inside that
// building, while sibling floors without a grant are left out. An unset property list gives an
// empty result.
std::vector<PropertyModel> CatalogueLevelList::levelNodes(const CatalogueLevelInputs& in) {
  std::vector<PropertyModel> out;
  if (!in.allProperties) return out;
  std::unordered_map<std::string, std::vector<const PropertyModel*>> kids;
  // The index covers the whole list, not just this level, because a grant may lie several levels
  // down. Its pointers refer to the input list, which must stay unchanged during the call.
  for (const auto& p : *in.allProperties)
    if (p.parentId) kids[*p.parentId].push_back(&p);
  for (const auto& p : *in.allProperties) {
    // Both sides are optional, so an unset parent in the inputs selects the nodes that have no
    // parent: the root level.
    if (p.parentId != in.parentId) continue;
    if (!in.isLandlord) {
      std::unordered_set<std::string> seen;
      // A node without an id can't be matched to a grant and is hidden from non-landlords.
      if (!p.propertyId || !grantedOrAbove(*p.propertyId, kids, in.accessibleIds, seen)) continue;
    }
    out.push_back(p);
  }
  return UnitOrdering::sortUnits(out);
}

CatalogueLevelList::CatalogueLevelList(CatalogueLevelInputs inputs, QWidget* parent)
    : QWidget(parent), in_(std::move(inputs)) {
  ensureControlAssets();
  setObjectName(in_.key);
  nodes_ = levelNodes(in_);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  if (nodes_.empty()) {
    // While searching, an empty level stays blank instead of showing the empty state.
    if (in_.searchActive) return;
    std::optional<PropertyType> kind;
    if (in_.parentId) {
      const PropertyModel* parentNode = nullptr;
      for (const auto& p : *in_.allProperties)
        if (p.propertyId == in_.parentId) parentNode = &p;
      // A parent that isn't in the list leaves the area blank, as its child type can't be told. At
      // the root level kind stays unset and the empty state is still shown.
      if (!parentNode) return;
      kind = childTypeOf(parentNode->propertyType);
    }
    // Stretches of 1 and 2 put a third of the free height above the empty state and two thirds
    // below.
    outer->addStretch(1);
    outer->addWidget(new PropertyEmptyState(kind), 0, Qt::AlignHCenter);
    outer->addStretch(2);
    return;
  }
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(8, 0, 8, 70);
  column->setSpacing(8);
  for (const auto& node : nodes_) {
    const QColor tint = propertyTypeColor(QString::fromStdString(node.propertyType.value_or("")));
    auto* title = new TextView(QString::fromStdString(node.propertyName), appFont(15, 600), [] { return theme().onSurface; });
    // Names are shown literally, so one that contains markup characters isn't rendered as rich
    // text.
    title->setTextFormat(Qt::PlainText);
    title->setElided(true);
    auto* subtitle = new TextView(QString(), appFont(12, 400), [] { return theme().onSurfaceVariant; });
    // A type text that isn't recognised leaves the subtitle empty.
    if (const auto type = propertyTypeFromText(node.propertyType)) subtitle->setTextKey(QString::fromStdString(std::string(enumName(*type))));
    // Needs a grant on the node itself. A building listed only because of a granted room gives
    // false here; the delete entry is still offered, and the callback receives the flag to decide
    // with.
    const bool canManage = in_.isLandlord || (node.propertyId && in_.accessibleIds.count(*node.propertyId));
    auto* menu = new PopupActionMenu({.entries = {{"delete", translate("delete"), icons::deleteItem(), QColor(0xD3, 0x2F, 0x2F)}},
                                      .onSelected = [this, node, canManage](const QString&) {
                                        if (in_.onDeleteNode) in_.onDeleteNode(node, canManage);
                                      }});
    auto* tile = new AppListTile({.leading = new IconView(propertyTypeIcon(node.propertyType), 28, [tint] { return tint; }),
                                  .title = title,
                                  .subtitle = subtitle,
                                  .trailing = menu,
                                  .onTap = [this, node] { if (in_.onOpenNode) in_.onOpenNode(node); }});
    tile->setObjectName(QString::fromStdString("prop-" + node.propertyId.value_or("") + "-" + node.propertyName));
    column->addWidget(tile);
  }
  column->addStretch(1);
  scroll->setWidget(body);
  outer->addWidget(scroll);
}

// Goes by name in display order, so the first of several equal names is opened. The result tells
// whether a node was found, even when no callback is set.
bool CatalogueLevelList::open(const std::string& name) {
  for (const auto& n : nodes_)
    if (n.propertyName == name) {
      if (in_.onOpenNode) in_.onOpenNode(n);
      return true;
    }
  return false;
}

}  // namespace tenvora

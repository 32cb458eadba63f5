/*
 * Draws the property tree of one member and turns mouse releases into grant and revoke events.
 * State comes in through applyState, which passes the grants to AccessTreeModel and has
 * AccessRowMotion animate the visible boxes whose fill changed. Clicks go out through toggle,
 * which marks a whole subtree as processing, sends one event per property and starts a timer. That
 * timer ends only the spinners and the toast; it neither waits for the requests nor changes a
 * grant. The widget's processing_ set is the master copy and is handed whole to the model after
 * each change.
 */
#include "features/team/presentation/widgets/PropertyAccessTree.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/team/presentation/TeamAccessBloc.h"
#include "features/team/presentation/widgets/AccessRowMotion.h"
#include "features/team/presentation/widgets/AccessTreeModel.h"
#include "core/ui/text/UiString.h"
#include "features/property/domain/UnitOrdering.h"

namespace tenvora {
namespace {

constexpr int kRowHeight = 64;
constexpr int kBoxSize = 24;

UiIcon typeIcon(std::optional<PropertyType> type) {
  if (!type) return icons::info();
  switch (*type) {
    case PropertyType::site: return icons::home();
    case PropertyType::building: return icons::building();
    case PropertyType::floor: return icons::dashboard();
    case PropertyType::room: return icons::room();
  }
  // Reached only for a value outside the four cases, which keeps the function from ending without
  // a result.
  return icons::info();
}

// The child level follows from the parent's own type, not from the children it really has. A room
// or an unknown type gives none, and the delegate then draws the info icon in the primary color.
std::optional<PropertyType> nextLevel(std::optional<PropertyType> type) {
  if (!type) return std::nullopt;
  switch (*type) {
    case PropertyType::site: return PropertyType::building;
    case PropertyType::building: return PropertyType::floor;
    case PropertyType::floor: return PropertyType::room;
    default: return std::nullopt;
  }
}

QColor colorOf(std::optional<PropertyType> type) { return type ? propertyTypeColor(*type) : theme().primary; }

// Full when granted, 60 % when partial (collapsed with a grant below), else empty.
qreal boxFillOf(const AccessTreeModel::Node& node, bool expanded) {
  // The node's own grant wins over anything below it. An ungranted floor with two granted rooms
  // gives 0.6 while collapsed and 0 once expanded, when its rooms show their own boxes.
  if (node.granted) return 1.0;
  return !node.children.empty() && !expanded && node.grantedBelow > 0 ? 0.6 : 0.0;
}

// Paints the whole row from the model's Node instead of going through data(). The box rectangle
// comes from the tree, so the drawn box and the clickable one are the same.
class AccessRowDelegate : public QStyledItemDelegate {
 public:
  AccessRowDelegate(PropertyAccessTree* tree) : QStyledItemDelegate(tree), tree_(tree) {}

  // The height must stay the same for every row, because the tree turns on uniform row heights.
  QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, kRowHeight}; }

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const auto& node = tree_->accessModel()->node(index);
    const auto type = parsePropertyType(QString::fromStdString(node.property.propertyType.value_or("")));
    const QColor color = colorOf(type);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The 3 pixels at top and bottom turn a 64 pixel row into a 58 pixel card and leave a gap of 6
    // between cards.
    const QRectF card = QRectF(option.rect).adjusted(0, 3, -4, -3);
    p->setPen(Qt::NoPen);
    p->setBrush(cardSurfaceColor());
    p->drawRoundedRect(card, 12, 12);

    // Type icon on its tinted square.
    const QRectF square(card.left() + 8, card.center().y() - 18, 36, 36);
    p->setBrush(withOpacity(color, 0.15));
    p->drawRoundedRect(square, 8, 8);
    paintIcon(*p, square.adjusted(8, 8, -8, -8), typeIcon(type), color);

    // Check box at the right; chevron before it for parents.
    const QRectF box = tree_->checkBoxRect(index);
    const bool hasChildren = !node.children.empty();
    // The right limit for the name. It moves further left when there is a chevron, so a long name
    // is elided before reaching it.
    qreal textRight = box.left() - 8;
    if (hasChildren) {
      const QRectF chevron(box.left() - 32, card.center().y() - 10, 20, 20);
      p->save();
      // Painter rotation turns around the origin, so the origin is moved to the chevron's center
      // and back again. The inner save and restore keep the turn from affecting the rest of the
      // row.
      p->translate(chevron.center());
      // The mirrored chevron points left, so it turns the other way to point down.
      const qreal angle = tree_->motion()->chevronAngle(node.id, tree_->isExpanded(index));
      p->rotate(tree_->layoutDirection() == Qt::RightToLeft ? -angle : angle);
      p->translate(-chevron.center());
      paintIcon(*p, chevron, icons::chevronRight(), theme().onSurfaceVariant, tree_->layoutDirection());
      p->restore();
      textRight = chevron.left() - 8;
    }
    // boxFillOf gives the settled value, while the drawn one is what the motion object returns.
    // Border and fill colors therefore follow the animation, not node.granted.
    const qreal fill = tree_->motion()->boxFill(node.id, boxFillOf(node, tree_->isExpanded(index)));
    const bool on = fill > 0;
    p->setPen(QPen(on ? theme().primary : theme().outline, 2));
    p->setBrush(on ? withOpacity(theme().primary, fill) : QColor(Qt::transparent));
    p->drawRoundedRect(box.adjusted(1, 1, -1, -1), 5, 5);
    // The spinner takes the place of the check mark, even on a granted row.
    if (tree_->accessModel()->isProcessing(node.id)) {
      const QRectF spin(box.center().x() - 6, box.center().y() - 6, 12, 12);
      p->setPen(QPen(on ? theme().onPrimary : theme().primary, 2, Qt::SolidLine, Qt::RoundCap));
      p->setBrush(Qt::NoBrush);
      // Qt counts angles in sixteenths of a degree and negative spans run clockwise: the arc
      // starts at twelve o'clock and covers three quarters of the ring, ending at nine o'clock.
      p->drawArc(spin, 90 * 16, -270 * 16);
    } else if (node.granted) {
      // The check mark fades in with the box. Opacity must be put back to 1 afterwards, or the
      // name and chip below would be drawn faded too.
      p->setOpacity(std::clamp<qreal>(fill, 0, 1));
      paintIcon(*p, box.adjusted(4, 4, -4, -4), icons::check(), theme().onPrimary);
      p->setOpacity(1);
    }

    // Name, then the type chip and the child-count badge.
    const qreal left = square.right() + 10;
    p->setPen(theme().onSurface);
    p->setFont(appFont(14, 600));
    // A deeply indented row in a narrow view can leave no room for the name; the width then stays
    // at 0 instead of turning negative.
    const QRectF nameRect(left, card.top() + 8, std::max<qreal>(0, textRight - left), 20);
    p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                p->fontMetrics().elidedText(shownNodeName(node.property.propertyType, node.property.propertyName), Qt::ElideRight,
                                            int(nameRect.width())));
    const QString chipText = node.property.propertyType ? QString::fromStdString(*node.property.propertyType)
                                                        : uiText("unknown");
    // The font has to be set before measuring, since fontMetrics() describes the painter's current
    // font.
    p->setFont(appFont(11, 600));
    const qreal chipWidth = p->fontMetrics().horizontalAdvance(chipText) + 14;
    const QRectF chip(left, nameRect.bottom() + 6, chipWidth, 18);
    p->setPen(Qt::NoPen);
    p->setBrush(withOpacity(color, 0.10));
    p->drawRoundedRect(chip, 9, 9);
    p->setPen(color);
    p->drawText(chip, Qt::AlignCenter, chipText);
    if (hasChildren) {
      const auto next = nextLevel(type);
      const QRectF childIcon(chip.right() + 8, chip.top(), 18, 18);
      paintIcon(*p, childIcon, typeIcon(next), next ? colorOf(next) : theme().primary);
      const QString count = QString::number(node.children.size());
      p->setFont(appFont(9, 800));
      // Short counts get a badge of at least 16 pixels, which with the radius of 8 makes a circle.
      // A text 14 pixels wide gives a badge of 20.
      const qreal badgeWidth = std::max<qreal>(16, p->fontMetrics().horizontalAdvance(count) + 6);
      const QRectF badge(childIcon.right() - 6, childIcon.top() - 8, badgeWidth, 16);
      p->setPen(Qt::NoPen);
      p->setBrush(withOpacity(next ? colorOf(next) : theme().primary, 0.6));
      p->drawRoundedRect(badge, 8, 8);
      p->setPen(Qt::white);
      p->drawText(badge, Qt::AlignCenter, count);
    }
    p->restore();
  }

 private:
  PropertyAccessTree* tree_;
};

}  // namespace

// One running toggle: the ids to release when it ends and the timer that ends it. The timer is a
// direct member, so destroying the entry also stops it.
struct PropertyAccessTree::Pending {
  std::uint64_t id = 0;
  std::vector<std::string> ids;
  int count = 0;
  QTimer timer;
};

PropertyAccessTree::PropertyAccessTree(const std::vector<PropertyModel>& properties, std::string memberId,
                                       std::shared_ptr<TeamAccessBloc> bloc, QWidget* parent)
    : QTreeView(parent), memberId_(std::move(memberId)), bloc_(std::move(bloc)) {
  model_ = new AccessTreeModel(properties, this);
  setModel(model_);
  setItemDelegate(new AccessRowDelegate(this));
  setHeaderHidden(true);
  setIndentation(kAccessTreeIndent);
  setUniformRowHeights(true);
  setRootIsDecorated(true);
  // Qt's own ways of expanding by mouse are switched off here and below, because tapRow decides
  // when a row opens. Calls to setExpanded still work.
  setExpandsOnDoubleClick(false);
  setItemsExpandable(false);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::NoFrame);
  viewport()->setAutoFillBackground(false);
  setStyleSheet("QTreeView { background: transparent; }");
  // Must exist before the signals are connected and before applyState runs, as both use it.
  motion_ = new AccessRowMotion([this] { viewport()->update(); }, this);
  // One handler serves both signals. They arrive after the row has changed, so the earlier fill is
  // worked out with the opposite state: collapsing an ungranted floor with a granted room animates
  // its box from 0 to 0.6.
  for (const bool expanding : {true, false}) {
    connect(this, expanding ? &QTreeView::expanded : &QTreeView::collapsed, this, [this, expanding](const QModelIndex& i) {
      const auto& node = model_->node(i);
      motion_->turnChevron(node.id, expanding);
      const qreal before = boxFillOf(node, !expanding), after = boxFillOf(node, expanding);
      if (before != after) motion_->changeBox(node.id, before, after);
    });
  }
  if (bloc_) applyState(bloc_->state());
}

std::map<std::string, qreal> PropertyAccessTree::boxFills() const {
  std::map<std::string, qreal> out;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int r = 0; r < model_->rowCount(parent); ++r) {
      const QModelIndex i = model_->index(r, 0, parent);
      out[model_->node(i).id] = boxFillOf(model_->node(i), isExpanded(i));
      // Only rows on screen move: a collapsed subtree settles unseen, and walking a tree of thousands of
      // rows on every state of a toggle's many requests was most of the toggle.
      if (isExpanded(i)) walk(i);
    }
  };
  walk({});
  return out;
}

// Expects the fills taken before the model changed. An id found in only one of the two maps is
// passed over, because there is no start or end value to animate between.
void PropertyAccessTree::animateBoxes(const std::map<std::string, qreal>& before) {
  for (const auto& [id, after] : boxFills()) {
    const auto it = before.find(id);
    if (it != before.end() && it->second != after) motion_->changeBox(id, it->second, after);
  }
}

// Defined here because destroying pending_ needs the full Pending type, which the header only
// declares.
PropertyAccessTree::~PropertyAccessTree() = default;

void PropertyAccessTree::applyState(const TeamAccessState& state) {
  const auto* loaded = std::get_if<UserAccessLoaded>(&state);
  // Has to be taken before setGranted, which overwrites the grants the old fills are computed
  // from.
  const auto before = boxFills();
  // Access loaded for another member counts as nothing loaded, so that member's grants never fill
  // these boxes.
  model_->setGranted(loaded && loaded->userId == memberId_ ? &loaded->propertyIds : nullptr);
  animateBoxes(before);
  model_->setBusy(std::holds_alternative<TeamAccessLoading>(state) || std::holds_alternative<TeamAccessInitial>(state));
}

QRect PropertyAccessTree::checkBoxRect(const QModelIndex& index) const {
  const QRect row = visualRect(index);
  // The 4 is the card's inset on the right and the 12 is the space between the card's edge and the
  // box. For a row whose right() is 399 the box starts at x = 359.
  return QRect(row.right() - 4 - 12 - kBoxSize, row.center().y() - kBoxSize / 2, kBoxSize, kBoxSize);
}

void PropertyAccessTree::toggle(const std::string& propertyId) {
  const auto* node = model_->nodeById(propertyId);
  if (!node || processing_.count(propertyId) || !bloc_) return;
  // The direction is read once, from the tapped node alone, and holds for the whole subtree.
  // Tapping an ungranted site with some granted rooms sends a grant for every property in it,
  // including those already granted.
  const bool granted = node->granted;
  std::vector<std::string> ids{propertyId};
  for (auto& id : model_->idsBelow(propertyId)) ids.push_back(std::move(id));
  const int count = int(ids.size());
  processing_.insert(ids.begin(), ids.end());
  model_->setProcessing(processing_);
  // The count includes the tapped property itself: a site with two buildings and nothing below
  // them gives 3. A single property shows only its spinner.
  if (count > 1)
    toast_ = showToast(this, uiText("processingPermissions", {QString::number(count)}),
              {.description = uiText("processingPermissionsHint"), .isLoading = true});
  for (const auto& id : ids) {
    if (granted) bloc_->add(PropertyAccessRevokeRequested{memberId_, id});
    else bloc_->add(PropertyAccessGrantRequested{memberId_, id});
  }
  auto pending = std::make_unique<Pending>();
  pending->id = ++toggles_;
  // Moves the ids away, so this must stay after the loop that sends the events.
  pending->ids = std::move(ids);
  pending->count = count;
  pending->timer.setSingleShot(true);
  // The timer's handler keeps a number instead of a pointer to the entry, so a toggle that was
  // already ended is simply not found.
  const std::uint64_t toggleId = pending->id;
  QObject::connect(&pending->timer, &QTimer::timeout, this, [this, toggleId] { endToggle(toggleId); });
  pending->timer.start(kToggleProcessingTime);
  pending_.push_back(std::move(pending));
}

void PropertyAccessTree::endToggle(std::uint64_t toggleId) {
  auto it = std::find_if(pending_.begin(), pending_.end(), [&](const auto& p) { return p->id == toggleId; });
  if (it == pending_.end()) return;
  // Taking the entry into a local keeps its ids and count usable after the erase.
  std::unique_ptr<Pending> done = std::move(*it);
  pending_.erase(it);
  for (const auto& id : done->ids) processing_.erase(id);
  model_->setProcessing(processing_);
  if (done->count > 1) {
    toast_.dismiss();
    QPointer<PropertyAccessTree> self(this);
    const int count = done->count;
    // With this as context the call is dropped if the tree is destroyed during the delay. The
    // count is copied because the entry is gone by then.
    QTimer::singleShot(kUpdatedToastDelay, this, [self, count] {
      if (self)
        showToast(self, uiText("permissionsUpdated"), {.description = uiText("accessRightsModified", {QString::number(count)})});
    });
  }
}

// Each call removes the front entry, so the loop ends with none pending. The toast about updated
// permissions still follows after its delay.
void PropertyAccessTree::finishProcessing() {
  while (!pending_.empty()) endToggle(pending_.front()->id);
}

void PropertyAccessTree::tapRow(const std::string& propertyId) {
  const auto* node = model_->nodeById(propertyId);
  // While the row is processing or the model is busy, a parent does not expand or collapse either.
  if (!node || processing_.count(propertyId) || model_->busy()) return;
  if (node->children.empty()) {
    toggle(propertyId);
    return;
  }
  const QModelIndex index = model_->indexOf(propertyId);
  setExpanded(index, !isExpanded(index));
}

void PropertyAccessTree::setAllExpanded(bool expanded) {
  if (expanded) expandAll();
  else collapseAll();
}

// The base class is not called, so a press triggers none of the view's own handling; the work
// happens on release. The second press of a double click is swallowed below, but its release still
// counts as a click.
void PropertyAccessTree::mousePressEvent(QMouseEvent* event) { event->accept(); }
void PropertyAccessTree::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void PropertyAccessTree::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (!index.isValid() || event->button() != Qt::LeftButton) return;
  const std::string id = model_->node(index).id;
  // The box is tested before the row, and the return applies even while busy, so a click on a
  // parent's box never expands it.
  if (checkBoxRect(index).contains(event->position().toPoint())) {
    if (!model_->busy()) toggle(id);
    return;
  }
  tapRow(id);
}

void PropertyAccessTree::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  painter->setPen(QPen(withOpacity(theme().primary, 0.6), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Counts the ancestors: 0 for a top-level row, which gets no lines at all.
  int depth = 0;
  for (QModelIndex a = index.parent(); a.isValid(); a = a.parent()) ++depth;
  const int mid = rect.center().y();
  // The elbow into this row, then the through-lines of ancestors that have more children below.
  if (depth > 0) {
    const int x = rect.right() - kAccessTreeIndent / 2;
    // The last sibling's vertical line stops at the middle and forms a corner; the others run on
    // to the next row.
    const bool last = index.row() == model_->rowCount(index.parent()) - 1;
    painter->drawLine(QPointF(x, rect.top()), QPointF(x, last ? mid : rect.bottom()));
    painter->drawLine(QPointF(x, mid), QPointF(rect.right(), mid));
    int level = 1;
    // Stops before the top-level ancestor, since top-level rows have no line joining them. For a
    // room under site, building and floor, the floor's line is 48 pixels left of the right edge
    // and the building's 80.
    for (QModelIndex a = index.parent(); a.isValid() && a.parent().isValid(); a = a.parent(), ++level) {
      if (a.row() < model_->rowCount(a.parent()) - 1) {
        const int ax = rect.right() - kAccessTreeIndent / 2 - level * kAccessTreeIndent;
        painter->drawLine(QPointF(ax, rect.top()), QPointF(ax, rect.bottom()));
      }
    }
  }
  painter->restore();
}

}  // namespace tenvora

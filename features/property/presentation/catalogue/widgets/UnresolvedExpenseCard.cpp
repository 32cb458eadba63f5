/*
 * Shows a node with unresolved expenses as a pill: type icon with count badge, the trail of its
 * ancestors, the amount and an arrow or lock. The constructor resolves ancestors and figures once
 * and builds the row from them; nothing is looked up again later. Taps on the icon and the crumbs
 * are caught by an event filter, and a tap elsewhere opens the card. Each of these actions needs
 * canManage. The helpers for node lookup and amount display are free functions that work without a
 * card.
 */
#include "features/property/presentation/catalogue/widgets/UnresolvedExpenseCard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <unordered_map>
#include <unordered_set>

#include "core/l10n/Translate.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/property/domain/UnitOrdering.h"
#include "features/property/presentation/catalogue/CatalogueNeighbours.h"
#include "features/property/presentation/catalogue/widgets/CatalogueIcons.h"
#include "features/property/presentation/catalogue/widgets/PropertyTypeIcon.h"
#include "features/property/presentation/catalogue/widgets/UnresolvedCountBadge.h"

namespace tenvora {
namespace {

const QColor kDeepPurple800(0x45, 0x27, 0xA0);
const QColor kDeepPurple200(0xB3, 0x9D, 0xDB);

bool darkTheme() { return theme().surface.lightnessF() < 0.5; }

// The type is compared in lower case, so "Floor" and "floor" both get the localized floor name.
QString crumbText(const PropertyModel& n) {
  if (n.propertyType && QString::fromStdString(*n.propertyType).toLower() == "floor") return localizedFloorName(n.propertyName);
  return QString::fromStdString(n.propertyName);
}

}  // namespace

// The label shows "..." until the formatter answers, which may be after this function has
// returned.
void showFormattedAmount(TextView* label, double amount, const CatalogueNeighbours* neighbours) {
  label->setPlainText("...");
  if (!neighbours || !neighbours->formatAmount) {
    label->setPlainText(QStringLiteral("---"));  // a figure only ever in the display form
    return;
  }
  QPointer<TextView> guard(label);
  // The lambda captures nothing: its temporary object is gone once this statement ends, while the
  // parameters are kept in the coroutine's own frame. The guard covers a label deleted during the
  // wait.
  [](QCoro::Task<QString> t, QPointer<TextView> guard) -> QCoro::Task<> {
    const QString text = co_await std::move(t);
    if (guard) guard->setPlainText(text);
  }(neighbours->formatAmount(amount), guard);
}

// The map points into the vector, which must outlive it and not be resized meanwhile. Nodes
// without an id are left out, and for a repeated id the last one wins.
NodesById nodesById(const std::vector<PropertyModel>& all) {
  NodesById byId;
  byId.reserve(all.size());
  for (const auto& n : all)
    if (n.propertyId) byId[*n.propertyId] = &n;
  return byId;
}

// Builds a whole index for one lookup; callers with many nodes do better to build it once and pass
// it to the other overload.
std::vector<PropertyModel> ancestorsRootFirst(const PropertyModel& node, const std::vector<PropertyModel>& all) {
  return ancestorsRootFirst(node, nodesById(all));
}

// Climbs from parent to parent and returns copies, so the result does not depend on the index. A
// room in a floor in a building collects floor, building and returns building, floor. A parent
// that is not in the index ends the climb, and the ancestors found so far are kept.
std::vector<PropertyModel> ancestorsRootFirst(const PropertyModel& node, const NodesById& byId) {
  std::vector<PropertyModel> up;
  std::unordered_set<std::string> seen;
  if (node.propertyId) seen.insert(*node.propertyId);
  // insert reports false for an id already met. As the node's own id is in the set from the start,
  // a loop in the parent links ends here instead of running forever.
  for (auto p = node.parentId; p && seen.insert(*p).second;) {
    auto it = byId.find(*p);
    if (it == byId.end()) break;
    up.push_back(*it->second);
    p = it->second->parentId;
  }
  return {up.rbegin(), up.rend()};
}

UnresolvedExpenseCard::UnresolvedExpenseCard(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs)) {
  ensureCatalogueAssets();
  setObjectName("unresolvedExpenseCard_" + QString::fromStdString(in_.node.propertyId.value_or("")));
  // A ready index is preferred, as the plain list has to be indexed anew for this card.
  if (in_.byId) ancestors_ = ancestorsRootFirst(in_.node, *in_.byId);
  else if (in_.allProperties) ancestors_ = ancestorsRootFirst(in_.node, *in_.allProperties);
  if (in_.figures && in_.node.propertyId) {
    counts_ = in_.figures->expenses(*in_.node.propertyId);
    amount_ = in_.figures->expenseAmount(*in_.node.propertyId);
  }
  setCursor(in_.canManage ? Qt::PointingHandCursor : Qt::ArrowCursor);
  const auto type = parsePropertyType(QString::fromStdString(in_.node.propertyType.value_or("")));
  const QColor tint = type ? propertyTypeColor(*type) : theme().primaryColor;

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 16, 10);
  row->setSpacing(10);
  auto* iconBox = new QWidget;
  iconBox->setFixedSize(40, 40);
  iconBox->setObjectName("expenseTypeIcon");
  auto* ib = new QHBoxLayout(iconBox);
  ib->setContentsMargins(10, 10, 10, 10);
  ib->addWidget(new IconView(propertyTypeIcon(type.value_or(PropertyType::room)), 20, [tint] { return tint; }));
  iconBox->setAutoFillBackground(false);
  iconBox->installEventFilter(this);
  icon_ = iconBox;
  row->addWidget(iconBox);
  if (type) {
    // A child of the card, not of the icon box, which would clip the part that reaches over its
    // corner.
    auto* badge = new UnresolvedCountBadge({.descendants = counts_.descendantCount, .own = counts_.ownCount,
                                            .expense = true, .nodeType = type},
                                           this);
    QPointer<UnresolvedCountBadge> b(badge);
    // Queued because the layout has not placed the icon yet while the constructor runs. The call
    // is dropped if the card is destroyed first, and b covers the badge.
    QMetaObject::invokeMethod(this, [this, b] { if (b) placeBadge(b, icon_, -6, -6); }, Qt::QueuedConnection);
  }

  auto* trailBox = new QWidget;
  auto* trail = new QHBoxLayout(trailBox);
  trail->setContentsMargins(0, 0, 0, 0);
  trail->setSpacing(4);
  // Crumbs are stored in the order they are added, ancestors from the root and then the node;
  // tapCrumb relies on that order.
  const auto addCrumb = [&](const PropertyModel& n, bool current) {
    auto* chip = new TextView(crumbText(n), appFont(current ? 14 : 13, current ? 700 : 600), [current] {
      return current ? theme().onSurface : withOpacity(theme().primaryColor, 0.8);
    });
    chip->setTextFormat(Qt::PlainText);
    chip->setElided(true);
    if (!current) {
      QFont f = chip->font();
      f.setUnderline(true);
      chip->setFont(f);
    }
    chip->setCursor(in_.canManage ? Qt::PointingHandCursor : Qt::ArrowCursor);
    chip->installEventFilter(this);
    crumbs_.push_back(chip);
    trail->addWidget(chip);
  };
  for (const auto& a : ancestors_) {
    addCrumb(a, false);
    trail->addWidget(new IconView(UiIcon{"chevron_small_right", true}, 14, [] { return theme().hint; }));
  }
  addCrumb(in_.node, true);
  trail->addStretch(1);
  row->addWidget(trailBox, 1);
  if (amount_ > 0) {
    auto* chip = new TextView(QString(), appFont(13, 700), [] { return darkTheme() ? kDeepPurple200 : kDeepPurple800; });
    chip->setObjectName("expenseAmountChip");
    showFormattedAmount(chip, amount_, in_.neighbours);
    row->addWidget(chip);
  }
  row->addWidget(new IconView(in_.canManage ? icons::chevronRight() : icons::catalogueLock(), 18, [] { return theme().hint; }));
}

QStringList UnresolvedExpenseCard::trail() const {
  QStringList out;
  for (const auto& a : ancestors_) out << crumbText(a);
  out << crumbText(in_.node);
  return out;
}

void UnresolvedExpenseCard::tap() {
  if (in_.canManage && in_.onOpen) in_.onOpen();
}
void UnresolvedExpenseCard::tapIcon() {
  if (in_.canManage && in_.onOpenAsset) in_.onOpenAsset();
}
// Indexes follow crumbs_: with two ancestors, 0 and 1 open those, 2 opens the node itself, and 3
// does nothing.
void UnresolvedExpenseCard::tapCrumb(int index) {
  if (!in_.canManage || !in_.onOpenNode || index < 0) return;
  if (index < int(ancestors_.size())) in_.onOpenNode(ancestors_[std::size_t(index)]);
  else if (index == int(ancestors_.size())) in_.onOpenNode(in_.node);
}

bool UnresolvedExpenseCard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == icon_) {
      tapIcon();
      // Consuming the release keeps it from reaching the card, where tap() would run as well.
      return true;
    }
    for (int i = 0; i < int(crumbs_.size()); ++i)
      if (watched == crumbs_[std::size_t(i)]) {
        tapCrumb(i);
        return true;
      }
  }
  return QWidget::eventFilter(watched, event);
}

void UnresolvedExpenseCard::mouseReleaseEvent(QMouseEvent* e) {
  // A release outside the card does not count, so sliding off before letting go cancels the tap.
  if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) tap();
}

void UnresolvedExpenseCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The extra pixel at the bottom makes room for the shadow: shifted down by 1.5, it ends half a
  // pixel above the edge.
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -2);
  QPainterPath pill;
  // The radius is limited to half the height, so a card less than 64 high gets fully round ends.
  pill.addRoundedRect(r, 32, 32);
  p.fillPath(pill.translated(0, 1.5), withOpacity(Qt::black, darkTheme() ? 0.2 : 0.04));
  p.fillPath(pill, theme().surface);
  if (icon_) {
    const auto type = parsePropertyType(QString::fromStdString(in_.node.propertyType.value_or("")));
    const QColor tint = type ? propertyTypeColor(*type) : theme().primaryColor;
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(tint, 0.12));
    // The icon box is a direct child, so its geometry is already in the card's coordinates. The
    // card paints this tinted circle, and the unfilled box draws only the icon over it.
    p.drawEllipse(QRectF(icon_->geometry()));
  }
}

}  // namespace tenvora

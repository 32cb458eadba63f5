/*
 * Builds one property's card: a picture with chips, menu and badge laid over it, and a footer with
 * counts and one main button. The constructor reads the inputs once and creates the widgets; after
 * that only the count row is rebuilt, when the counts change. Ribbon, pending button and badge lie
 * outside the layouts, so resizeEvent keeps them in place or on top. Taps end in the callbacks of
 * in_, mostly openTab with 0 for the property, 1 for the tenant, 2 for the lease and 3 for the
 * ledger, after a check of canManage where one applies.
 */
#include "features/property/presentation/catalogue/widgets/PropertyCard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainterPath>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>

#include "core/foundation/EnumNames.h"
#include "core/l10n/Translate.h"
#include "core/ui/tour/TourTarget.h"
#include "features/property/presentation/catalogue/CatalogueTourKeys.h"
#include "core/ui/buttons/CraftedButton.h"
#include "core/ui/cards/InfoChip.h"
#include "core/ui/cards/PopupActionMenu.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/images/ThumbnailPlaceholder.h"
#include "core/ui/messages/ToastView.h"
#include "core/ui/stats/CountBadge.h"
#include "core/ui/text/TextView.h"
#include "core/ui/widgets/SurfaceBox.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "features/property/domain/PropertyFilter.h"
#include "features/property/domain/UnitOrdering.h"
#include "features/property/presentation/catalogue/widgets/CatalogueIcons.h"
#include "features/property/presentation/catalogue/widgets/PropertyTypeIcon.h"
#include "features/property/presentation/catalogue/widgets/UnresolvedCountBadge.h"

namespace tenvora {
namespace {

// The ribbon in the card's top-right corner.
class StatusRibbon : public QWidget {
 public:
  // The ribbon fixes its size here from the text: the text's width plus 24, and 24 high. It
  // measures with the same font that paintEvent draws with, letter spacing included, so the text
  // fits. Mouse events pass through to the card below.
  StatusRibbon(QString text, QColor color, QWidget* parent) : QWidget(parent), text_(std::move(text)), color_(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = appFont(11, 900);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    font_ = f;
    resize(QFontMetrics(f).horizontalAdvance(text_) + 24, 24);
  }
  const QString& text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    const QRectF r = rect();
    // Rounded 18 at the top right, 12 at the bottom left, square elsewhere.
    path.moveTo(r.left(), r.top());
    path.lineTo(r.right() - 18, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + 18);
    path.lineTo(r.right(), r.bottom());
    path.lineTo(r.left() + 12, r.bottom());
    path.quadTo(r.left(), r.bottom(), r.left(), r.bottom() - 12);
    path.closeSubpath();
    p.fillPath(path.translated(0, 1), withOpacity(Qt::black, 0.12));
    p.fillPath(path, color_);
    p.setFont(font_);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, text_);
  }

 private:
  QString text_;
  QColor color_;
  QFont font_;
};

// Whole numbers lose their decimals: 2.0 becomes "2", while 2.5 stays "2.5". The limit of 1e15
// keeps the cast to qint64 in range; larger values are written with 15 significant digits.
QString wholeOrShort(double v) {
  if (v == std::floor(v) && std::abs(v) < 1e15) return QString::number(qint64(v));
  return QString::number(v, 'g', 15);
}

QColor conditionColor(AssetCondition c) {
  switch (c) {
    case AssetCondition::underMaintenance: return QColor(0xFF, 0x98, 0x00);
    case AssetCondition::underConstruction: return QColor(0x79, 0x55, 0x48);
    case AssetCondition::renovation: return QColor(0x9C, 0x27, 0xB0);
  }
  // Reached only by a value outside the cases above; conditionIcon answers the same case with an
  // empty icon.
  return theme().primaryColor;
}

UiIcon conditionIcon(AssetCondition c) {
  switch (c) {
    case AssetCondition::underMaintenance: return icons::underMaintenance();
    case AssetCondition::underConstruction: return icons::underConstruction();
    case AssetCondition::renovation: return icons::renovation();
  }
  return {};
}

QString enumText(AssetCondition c) { return QString::fromUtf8(enumName(c).data(), int(enumName(c).size())); }

}  // namespace

void showAccessDenied(QWidget* context) {
  showToast(context, translate("accessDenied"),
            {.icon = icons::accessDenied(), .description = translate("accessDeniedDescription"), .isWarning = true});
}

// The file name is built from the enum's name, so a new property type needs a picture named to
// match. No type gives no path.
std::optional<QString> placeholderAssetFor(std::optional<PropertyType> type) {
  if (!type) return std::nullopt;
  return QString("assets/images/background/%1_place_holder.png")
      .arg(QString::fromUtf8(enumName(*type).data(), int(enumName(*type).size())));
}

// The entries appear in this order. The value strings are matched again in the constructor, which
// picks the icons, and in chooseQuickAction, so a changed or added value must be changed in all
// three. While the lease is loading, its entry reads "loading" and is disabled, whatever
// hasLeaseForNode says.
std::vector<QuickActionEntry> quickActionEntries(bool hasTenant, const QuickActionLeaseState& lease) {
  return {{"edit", "editProperty", true},
          {"tenant", hasTenant ? "editTenant" : "addTenant", true},
          {"lease", lease.loading ? "loading" : lease.hasLeaseForNode ? "editLease" : "addLease", !lease.loading},
          {"ledger", "ledger", true},
          {"delete", "delete", true}};
}

PropertyCard::PropertyCard(PropertyCardInputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs)) {
  ensureCatalogueAssets();
  setObjectName("propertyCard_" + QString::fromStdString(in_.node.propertyId.value_or("")));
  const auto type = in_.facts.nodeType;
  const QColor typeColor = type ? propertyTypeColor(*type) : theme().primaryColor;

  // Picture: the first picture, else the type's placeholder picture, else the type icon.
  CraftedThumbnail::Options pic{.borderRadius = CornerRadii{16, 16, 0, 0},
                                .backgroundColor = withOpacity(theme().primaryColor, 0.06),
                                .onTap = in_.onOpen};
  if (in_.node.propertyPictureUrls && !in_.node.propertyPictureUrls->empty()) {
    pic.path = QString::fromStdString(in_.node.propertyPictureUrls->front());
  } else {
    const auto asset = placeholderAssetFor(type);
    ThumbnailPlaceholder::Options placeholder{.color = withAlpha(theme().primaryColor, 25), .picturePath = asset,
                                              .showPicture = asset.has_value()};
    // placeholderAssetFor gives no path only when the type is missing, so the fallback to room
    // applies here.
    if (!asset) placeholder.icon = propertyTypeIcon(type.value_or(PropertyType::room));
    pic.placeholder = new ThumbnailPlaceholder(placeholder);
  }
  auto* picture = new CraftedThumbnail(pic);

  auto* overlay = new QWidget;
  overlay->setAttribute(Qt::WA_TranslucentBackground);
  auto* ov = new QVBoxLayout(overlay);
  ov->setContentsMargins(10, 10, 10, 10);
  auto* topRow = new QHBoxLayout;
  topRow->addStretch(1);
  if (in_.node.propertyCondition) {
    const auto c = *in_.node.propertyCondition;
    const QColor cc = conditionColor(c);
    auto* chip = new InfoChip({.icon = conditionIcon(c), .text = UiString(enumText(c)),
                               .backgroundColor = ColorRef([cc] { return withOpacity(cc, 0.9); }),
                               .textColor = ColorRef([] { return QColor(Qt::white); }),
                               .iconColor = ColorRef([] { return QColor(Qt::white); })});
    chip->setObjectName("conditionChip");
    topRow->addWidget(chip);
  }
  ov->addLayout(topRow);
  ov->addStretch(1);
  // The chip reads propertyArea without a check, so both callers test it first. The area is
  // rounded: 45.6 shows as 46 m².
  const auto areaChip = [this] {
    auto* chip = new InfoChip({.icon = icons::area(), .text = QString::number(qRound64(*in_.node.propertyArea)) + " m²"});
    chip->setObjectName("areaChip");
    return chip;
  };
  const bool mainChip = showsMainChip();
  // With a main chip the area gets its own line above it; without one it takes the main chip's
  // place in the bottom row.
  if (in_.node.propertyArea && mainChip) ov->addWidget(areaChip(), 0, Qt::AlignLeft);
  auto* bottom = new QHBoxLayout;
  if (mainChip) {
    const bool task = taskMode();
    // In task mode the chip keeps the node's name after its "Task" label: the name is nowhere else on the card.
    InfoChip::Options o{.icon = task ? icons::task() : propertyTypeIcon(type.value_or(PropertyType::room)),
                        .text = title(), .label = task ? translate("task") : QString(), .emphasised = true};
    if (task) {
      o.backgroundColor = ColorRef([] { return withOpacity(theme().surface, 0.8); });
      o.textColor = ColorRef([] { return theme().onSurface; });
    } else {
      // typeColor is captured as a value, so this background keeps the colour read when the card
      // was built, while the task colours above ask the theme again.
      o.backgroundColor = ColorRef([typeColor] { return withOpacity(typeColor, 0.7); });
      o.textColor = ColorRef([] { return QColor(Qt::white); });
      o.iconColor = ColorRef([] { return QColor(Qt::white); });
    }
    auto* chip = new InfoChip(o);
    chip->setObjectName("mainChip");
    chip->setToolTip(QString());
    chip->setCursor(Qt::PointingHandCursor);
    // The chip's taps are caught in eventFilter, which compares the watched object with mainChip_.
    chip->installEventFilter(this);
    mainChip_ = chip;
    bottom->addWidget(chip, 0, Qt::AlignLeft | Qt::AlignBottom);
  } else if (in_.node.propertyArea) {
    bottom->addWidget(areaChip(), 0, Qt::AlignLeft | Qt::AlignBottom);
  }
  bottom->addStretch(1);
  const QString nodeId = QString::fromStdString(in_.node.propertyId.value_or(""));
  QList<PopupMenuEntry> entries;
  for (const auto& e : quickActionEntries(in_.facts.hasTenant, in_.leaseMenu)) {
    // The last branch takes whatever is left, which is delete today; a new entry needs its own
    // branch before it or it gets the delete icon.
    UiIcon icon = e.value == "edit"     ? UiIcon{"edit"}
                  : e.value == "tenant" ? (in_.facts.hasTenant ? icons::editTenant() : icons::addTenant())
                  : e.value == "lease"  ? (in_.leaseMenu.hasLeaseForNode ? icons::editLease() : icons::addLease())
                  : e.value == "ledger" ? icons::ledger()
                                        : icons::deleteItem();
    // The colour lambda copies the value, because e belongs to the loop and is gone when the
    // colour is asked for. Delete keeps a fixed red; the others follow the theme.
    entries << PopupMenuEntry{e.value, translate(e.labelKey), icon,
                              ColorRef([v = e.value] { return v == "delete" ? QColor(0xD3, 0x2F, 0x2F) : theme().primaryColor; }),
                              e.value == "tenant" || e.value == "ledger" || e.value == "delete", e.enabled};
  }
  auto* menu = new PopupActionMenu({.size = 24, .entries = entries,
                                    .onSelected = [this](const QString& v) { chooseQuickAction(v); }});
  menu->setObjectName("quickActions");
  if (in_.menuTour) TourTarget::mark(menu, kMenuTourKey, UiString("menuTourDescription"), 12);
  bottom->addWidget(menu, 0, Qt::AlignBottom);
  ov->addLayout(bottom);
  // The badge is a child of the overlay but in no layout; resizeEvent places it against the main
  // chip. Without that chip it has no anchor and is hidden.
  badge_ = new UnresolvedCountBadge({.descendants = in_.logCounts.descendantCount, .own = in_.logCounts.ownCount,
                                     .combined = true, .nodeType = type},
                                    overlay);
  if (!mainChip_) badge_->hide();

  // Footer.
  auto* footerBox = new QWidget;
  auto* fl = new QVBoxLayout(footerBox);
  fl->setContentsMargins(10, 6, 10, 10);
  fl->setSpacing(6);
  // Only a node without a parent shows its address, and only when the address is not empty.
  if (!in_.node.parentId && in_.node.propertyAddress && !in_.node.propertyAddress->empty()) {
    auto* address = new InfoChip({.icon = icons::address(), .text = QString::fromStdString(*in_.node.propertyAddress)});
    address->setObjectName("addressChip");
    fl->addWidget(address, 0, Qt::AlignLeft);
  }
  countRow_ = new QWidget;
  countRow_->setObjectName("countChipRow");
  // The layout attaches itself to countRow_ through its constructor. buildCountRow casts it back
  // to QHBoxLayout without a check, so its type must not change here alone.
  new QHBoxLayout(countRow_);
  countRow_->layout()->setContentsMargins(0, 0, 0, 0);
  countRow_->layout()->setSpacing(6);
  fl->addWidget(countRow_);
  buildCountRow();
  if (in_.onCountsChanged) {
    // The callback holds a QPointer, which turns null when the card is destroyed, so a late call
    // does nothing. Only the count row is rebuilt; the rest of the card keeps its widgets.
    QPointer<PropertyCard> self(this);
    countsSubscription_ = in_.onCountsChanged([self] {
      if (self) self->buildCountRow();
    });
  }

  // The same footer() call decides in tapFooter what a tap does, so the button's look and its
  // action come from one rule.
  const FooterChoice choice = footer();
  CraftedButton::Options b{.label = choice.labelIsKey ? translate(choice.label) : choice.label,
                           .onPressed = [this] { tapFooter(); },
                           .fullWidth = true};
  switch (choice.action) {
    case FooterAction::loading:
      b.isLoading = true;
      b.backgroundColor = ColorRef([] { return theme().surfaceContainerLow; });
      break;
    case FooterAction::tenantLedger:
      b.icon = icons::tenant();
      b.backgroundColor = ColorRef([] { return withOpacity(theme().primaryColor, 0.1); });
      b.labelColor = ColorRef([] { return theme().primaryColor; });
      b.iconColor = ColorRef([] { return theme().primaryColor; });
      break;
    case FooterAction::addTenant:
      b.icon = icons::addTenant();
      break;
    case FooterAction::createLease:
      b.icon = icons::addLease();
      break;
    case FooterAction::typeButton:
      b.icon = propertyTypeIcon(type.value_or(PropertyType::room));
      b.backgroundColor = ColorRef([typeColor] { return withOpacity(typeColor, 0.7); });
      b.labelColor = ColorRef([] { return QColor(Qt::white); });
      b.iconColor = ColorRef([] { return QColor(Qt::white); });
      // The type button keeps its label and is merely disabled for users who may not manage; the
      // block below replaces the tenant, lease and ledger buttons.
      b.disabled = !in_.canManage;
      break;
  }
  // The options are replaced as a whole, which also drops onPressed and the colours chosen above.
  // The loading state is left alone, so "restricted" appears only once the real action is known.
  if (!in_.canManage && choice.action != FooterAction::loading && choice.action != FooterAction::typeButton) {
    b = CraftedButton::Options{.label = UiString("restricted"), .icon = icons::catalogueLock(),
                               .iconColor = ColorRef([] { return theme().hint; }),
                               .backgroundColor = ColorRef([] { return QColor(Qt::transparent); }),
                               .labelColor = ColorRef([] { return theme().hint; }),
                               .fullWidth = true, .disabled = true};
  }
  footerButton_ = new CraftedButton(b);
  footerButton_->setObjectName("footerAction");
  fl->addWidget(footerButton_);

  // The tile: picture with its overlay above the footer, on one rounded surface that fills the grid cell.
  auto* card = new SurfaceBox;
  card->setObjectName("cardSurface");
  card->setFill([] { return theme().card; });
  card->setRadii(CornerRadii::all(20));
  // The surface opens the node as the picture does, so a tap on a free part of the footer works as
  // well.
  if (in_.onOpen) card->setOnTap(in_.onOpen);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* stack = new QWidget;
  auto* layers = new QStackedLayout(stack);
  layers->setStackingMode(QStackedLayout::StackAll);
  layers->addWidget(picture);
  layers->addWidget(overlay);
  // StackAll shows both layers, and the current one is raised to the top. The first widget added
  // would otherwise stay current, and the picture would cover the chips and the menu.
  layers->setCurrentWidget(overlay);
  column->addWidget(stack, 1);
  column->addWidget(footerBox);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(card);

  // The ribbon is a direct child of the card, outside its layout. It is created after the surface
  // and so lies above it; resizeEvent moves it to the right edge.
  if (const auto r = ribbon(); r != OccupancyRibbon::none) {
    const QString key = r == OccupancyRibbon::rented ? "rented" : r == OccupancyRibbon::occupied ? "occupied" : "vacant";
    const QColor color = r == OccupancyRibbon::rented     ? QColor(0x21, 0x96, 0xF3)
                         : r == OccupancyRibbon::occupied ? theme().primaryColor
                                                          : QColor(0x75, 0x75, 0x75);
    ribbon_ = new StatusRibbon(translate(key).toUpper(), color, this);
    ribbon_->setObjectName("statusRibbon");
  }
  if (pendingShown()) {
    auto* pending = new CraftedButton({.label = translate("pending").toUpper(), .onPressed = [this] { tapPending(); },
                                       .icon = icons::pending(),
                                       .iconColor = ColorRef([] { return QColor(Qt::white); }),
                                       .backgroundColor = ColorRef([] { return withOpacity(QColor(0x82, 0x77, 0x17), 0.9); }),
                                       .labelColor = ColorRef([] { return QColor(Qt::white); })});
    // No layout sizes or places this button, so it gets its parent, size and position by hand. The
    // top left corner does not move with the card's width, so resizeEvent only raises it.
    pending->setParent(this);
    pending->setObjectName("pendingBadge");
    pending->adjustSize();
    pending->move(6, 6);
    pending_ = pending;
  }
}

QString PropertyCard::title() const {
  if (in_.facts.nodeType == PropertyType::floor) return localizedFloorName(in_.node.propertyName);
  return QString::fromStdString(in_.node.propertyName);
}

// A lease switches task mode off whatever the counts are. Without one, the node's own entries and
// those below it are added: 0 own and 2 below is enough to turn it on.
bool PropertyCard::taskMode() const {
  return !in_.facts.hasLease && in_.logCounts.ownCount + in_.logCounts.descendantCount > 0;
}

// One of three reasons is enough. A room occupied through a relative, with no lease and no open
// counts, gets no chip; a site with one count gets it through task mode.
bool PropertyCard::showsMainChip() const {
  return (in_.facts.nodeType == PropertyType::room && !in_.facts.occupiedViaRelative) || in_.facts.hasLease || taskMode();
}

// Joins as one string the label and name that the chip is given separately.
QString PropertyCard::mainChipText() const { return taskMode() ? translate("task") + ": " + title() : title(); }

FooterChoice PropertyCard::footer() const { return footerFor(in_.node, in_.facts, title()); }

// The gate for actions that need the right to manage: without it the user sees the access message
// and the action does not run. An empty action is ignored, so callbacks such as onDelete may be
// unset.
void PropertyCard::guarded(const std::function<void()>& action) {
  if (!in_.canManage) {
    showAccessDenied(this);
    return;
  }
  if (action) action();
}

void PropertyCard::chooseQuickAction(const QString& value) {
  // Makes an action that opens one tab. The number is copied into the inner lambda, since t ends
  // with this call, and openTab is tested only when the action runs.
  const auto tab = [this](int t) { return [this, t] { if (in_.openTab) in_.openTab(t); }; };
  if (value == "edit") guarded(tab(0));
  else if (value == "delete") guarded(in_.onDelete);
  else if (value == "tenant") guarded(tab(1));
  else if (value == "lease") {
    // A lease choice is dropped silently while the lease is loading, matching the disabled menu
    // entry.
    if (!in_.leaseMenu.loading) guarded(tab(2));
  } else if (value == "ledger") {
    // The ledger does not go through guarded, so this entry opens tab 3 without the right to
    // manage and shows no access message.
    if (in_.openTab) in_.openTab(3);
  }
}

void PropertyCard::tapMainChip() { guarded([this] { if (in_.openTab) in_.openTab(0); }); }
void PropertyCard::tapPending() { guarded([this] { if (in_.openTab) in_.openTab(1); }); }

// Returns without a message when the user may not manage, unlike guarded, because the button is
// then disabled or loading. The action is worked out anew from in_, so it does not depend on how
// the button was styled.
void PropertyCard::tapFooter() {
  if (!in_.canManage || !in_.openTab) return;
  switch (footer().action) {
    case FooterAction::loading: return;
    case FooterAction::tenantLedger: in_.openTab(3); return;
    case FooterAction::addTenant: in_.openTab(1); return;
    case FooterAction::createLease: in_.openTab(2); return;
    case FooterAction::typeButton: in_.openTab(0); return;
  }
}

QStringList PropertyCard::countChipTexts() const { return countTexts_; }

// Takes the best source at hand: the tree, else this node's entry in the descendants map, else the
// full list. The last one is dereferenced without a check, so callers make sure allProperties is
// set, as roomDetailsText and buildCountRow do.
RoomCounts PropertyCard::roomCounts() const {
  if (in_.tree) return roomCountsOf(in_.node, *in_.tree);
  const std::vector<PropertyModel>* within = in_.allProperties;
  if (in_.descendants && in_.node.propertyId)
    if (auto it = in_.descendants->find(*in_.node.propertyId); it != in_.descendants->end()) within = &it->second;
  return roomCountsOf(in_.node, *within);
}

// Gives the room counts as text: 2 bedrooms and 1.5 bathrooms become "bed 2 | bath 1.5". A count
// of 0 is left out with its separator. Sites, a missing property list and two zero counts give no
// text.
std::optional<QString> PropertyCard::roomDetailsText() const {
  if (in_.facts.nodeType == PropertyType::site || !in_.allProperties) return std::nullopt;
  const RoomCounts c = roomCounts();
  if (c.bedrooms <= 0 && c.bathrooms <= 0) return std::nullopt;
  QStringList parts;
  if (c.bedrooms > 0) parts << "bed " + wholeOrShort(c.bedrooms);
  if (c.bathrooms > 0) parts << "bath " + wholeOrShort(c.bathrooms);
  return parts.join(" | ");
}

// Empties the row and fills it again from the current counts; the constructor calls it once and
// each count change calls it again. countTexts_ is refilled along with the chips, so
// countChipTexts matches what is shown.
void PropertyCard::buildCountRow() {
  auto* layout = static_cast<QHBoxLayout*>(countRow_->layout());
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Taking an item out of the layout leaves its widget a visible child of the row. deleteLater
      // acts only when control is back in the event loop, so the old chip is hidden at once to
      // keep it from showing beside the new ones.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  countTexts_.clear();
  static const CatalogueCounts kNoCounts{CatalogueCounts::Kind::loading};
  // The shared pointer keeps this snapshot alive while state refers to it. Without a getter or a
  // snapshot, the static value stands in and the row is treated as loading.
  const std::shared_ptr<const CatalogueCounts> shared = in_.counts ? in_.counts() : nullptr;
  const CatalogueCounts& state = shared ? *shared : kNoCounts;
  const auto& table = propertyStatChipTable();
  // Each pair carries an index into the chip table, which supplies label, tooltip, icon and
  // colour. A node without an id is looked up under an empty string.
  for (const auto& [i, value] : countChipValuesFor(state, in_.node.propertyId.value_or(""))) {
    const auto& d = table[std::size_t(i)];
    auto* chip = new CountBadge(StatItem{translate(d.labelKey), translate(d.tooltipKey), d.icon, d.color}, value);
    layout->addWidget(chip);
    countTexts_ << value;
  }
  if (in_.allProperties && in_.facts.nodeType != PropertyType::site) {
    const RoomCounts c = roomCounts();
    if (c.bedrooms > 0 || c.bathrooms > 0) {
      // Tells the node's own numbers from those gathered elsewhere. A node with bedroomCount 2
      // gets the neutral colours; one with no numbers of its own, whose counts come from other
      // nodes, gets the primary tint.
      const bool own = in_.node.bedroomCount.value_or(0) > 0 || in_.node.bathroomCount.value_or(0) > 0;
      auto* room = new QWidget;
      room->setObjectName("roomDetailsChip");
      auto* r = new QHBoxLayout(room);
      r->setContentsMargins(6, 2, 6, 2);
      r->setSpacing(3);
      const auto fg = [own] { return own ? theme().onSurface : theme().primaryColor; };
      if (c.bedrooms > 0) {
        r->addWidget(new IconView(icons::bedroom(), 14, fg));
        r->addWidget(new TextView(wholeOrShort(c.bedrooms), appFont(12, 600), fg));
      }
      if (c.bedrooms > 0 && c.bathrooms > 0) r->addWidget(new TextView("|", appFont(12, 400), fg));
      if (c.bathrooms > 0) {
        r->addWidget(new IconView(icons::bathroom(), 14, fg));
        r->addWidget(new TextView(wholeOrShort(c.bathrooms), appFont(12, 600), fg));
      }
      // A plain QWidget paints its palette's window colour only with this flag set. The background
      // is fixed at this build, while fg asks the theme each time it is called.
      room->setAutoFillBackground(true);
      QPalette pal = room->palette();
      pal.setColor(QPalette::Window, own ? theme().surfaceContainerHigh : withOpacity(theme().primaryColor, 0.1));
      room->setPalette(pal);
      layout->addWidget(room);
    }
  }
  layout->addStretch(1);
  // The stretch is itself a layout item, so a count of 1 means no chips. The row is then hidden
  // and takes no height in the footer.
  countRow_->setVisible(layout->count() > 1);
}

// Acts on the release and returns true, so the chip does not handle that event itself. Other
// events and other objects take the normal path.
bool PropertyCard::eventFilter(QObject* watched, QEvent* event) {
  if (watched == mainChip_ && event->type() == QEvent::MouseButtonRelease) {
    tapMainChip();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Follows each size change for the widgets that no layout manages. A ribbon 80 wide on a card of
// 300 goes to x = 220. Ribbon and pending button are raised again so that the card's surface does
// not cover them.
void PropertyCard::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (ribbon_) {
    ribbon_->move(width() - ribbon_->width(), 0);
    ribbon_->raise();
  }
  if (pending_) pending_->raise();
  // The badge is placed only when there is a chip to place it against and something to show.
  if (mainChip_ && badge_ && !badge_->isEmpty()) placeBadge(badge_, mainChip_);
}

}  // namespace tenvora

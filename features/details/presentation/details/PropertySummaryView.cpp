/*
 * Shows a unit as a picture card with ancestor chips, a condition badge and a text band, and
 * toggles the details on a click. The overlays are child widgets: rebuildOverlays() makes them
 * anew from in_ after new inputs or a theme change, and placeOverlays() sets their geometry from
 * the widget's size and scale_. The thumbnail is kept until picture or type changes. paintEvent()
 * draws the card behind them with the same scaling, so the two calculations must stay in step
 * while the press animation runs.
 */
#include "features/details/presentation/details/PropertySummaryView.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/foundation/EnumNames.h"
#include "core/ui/assets/ControlAssets.h"
#include "core/ui/cards/InfoChip.h"
#include "core/ui/expansion/FlagNotifier.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/images/CraftedThumbnail.h"
#include "core/ui/motion/Curves.h"
#include "core/ui/text/TextView.h"
#include "core/ui/text/UiText.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/BackdropBlur.h"
#include "core/ui/widgets/Shapes.h"
#include "core/ui/widgets/WrapLayout.h"
#include "features/property/domain/PropertyFilter.h"
#include "features/details/presentation/details/DetailsForm.h"
#include "features/details/presentation/details/UnitFacts.h"
#include "features/details/presentation/details/UnitIcons.h"
#include "features/property/presentation/catalogue/widgets/CatalogueIcons.h"
#include "features/property/presentation/catalogue/widgets/PropertyCard.h"
#include "features/property/domain/UnitOrdering.h"

namespace tenvora {
namespace {
// Used twice: between the widget's edge and the card, and again between the card and the picture.
constexpr int kInset = 8;
constexpr int kEdge = 16;
// Width kept free at the right of the chip row while a badge is shown.
constexpr int kBadgeRoom = 100;
constexpr qreal kCardRadius = 24;
constexpr qreal kPressedScale = 0.98;
constexpr int kPressMs = 200;

QString countText(double v) { return countInputText(v); }

// A small rounded tag of text (hint chips).
TextView* tag(const QString& text, ColorRef fill, ColorRef ink, QWidget* parent) {
  auto* t = new TextView(text, appFont(13, 600), [ink] { return ink(); }, parent);
  t->setContentsMargins(6, 2, 6, 2);
  t->setAutoFillBackground(false);
  t->setStyleSheet(QString());
  QPalette p = t->palette();
  // The fill is read once, while the ink is passed on as a function. A theme change reaches the
  // fill only because rebuildOverlays() makes the tags again.
  p.setColor(QPalette::Window, fill());
  t->setPalette(p);
  t->setAutoFillBackground(true);
  return t;
}

TextView* greyText(const QString& text, QWidget* parent) {
  return new TextView(text, appFont(14), [] { return material::grey(); }, parent);
}

struct BadgeLook {
  const char* key;
  QColor color;
  UiIcon icon;
};
BadgeLook badgeLook(AssetCondition c) {
  // There is no default case, so a compiler can warn about an enumerator without a look; a value
  // that matches none gets the maintenance look below.
  switch (c) {
    case AssetCondition::underMaintenance: return {"underMaintenance", QColor(0xFF9800), icons::tune()};
    case AssetCondition::underConstruction: return {"underConstruction", QColor(0x795548), icons::building()};
    case AssetCondition::renovation: return {"renovation", QColor(0x9C27B0), icons::progress()};
  }
  return {"underMaintenance", QColor(0xFF9800), icons::tune()};
}

// The band over the picture's lower part; fades upwards. While the node has no name it blurs and tints
// what lies behind it (the picture or the type icon), so the hint above stays readable.
class InfoBand : public BackdropBlur {
 public:
  InfoBand(bool backdrop, QWidget* parent)
      : BackdropBlur({.blurRadius = 4,
                      .corners = kBandCorners,
                      .tint = [] { return withOpacity(mutedFillColor(), 0.6); }},
                     parent),
        backdrop_(backdrop) {}

 protected:
  static constexpr CornerRadii kBandCorners{0, 0, 16, 16};
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape = roundedPath(QRectF(rect()), kBandCorners);
    if (backdrop_) paintBackdrop(p);
    // The gradient starts at the bottom edge, so position 0 is the bottom and 1 the top. In a band
    // 100 pixels high the card colour has opacity 0.6 at the bottom, 0.4 at 40 pixels above it and
    // 0 at the top.
    QLinearGradient g(0, height(), 0, 0);
    const QColor base = theme().card;
    const std::pair<qreal, qreal> stops[] = {{0, 0.6}, {0.4, 0.4}, {0.6, 0.2}, {0.8, 0.05}, {1.0, 0}};
    for (auto [at, opacity] : stops) g.setColorAt(at, withOpacity(base, opacity));
    p.fillPath(shape, g);
  }

 private:
  bool backdrop_;
};

}  // namespace

PropertySummaryView::PropertySummaryView(Inputs inputs, QWidget* parent) : QWidget(parent), in_(std::move(inputs)) {
  ensureControlAssets();
  ensureCatalogueAssets();
  setAttribute(Qt::WA_TranslucentBackground);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The height does not depend on the content; the added inset on both sides leaves room for the
  // shadow around the card.
  setFixedHeight(kPictureHeight + 2 * kInset);
  press_ = new QVariantAnimation(this);
  press_->setDuration(kPressMs);
  press_->setEasingCurve(easeInOutCurve());
  press_->setStartValue(1.0);
  press_->setEndValue(kPressedScale);
  // Children do not follow the painting of their parent, so each step both moves the overlays and
  // repaints the card.
  connect(press_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    scale_ = v.toReal();
    placeOverlays();
    update();
  });
  rebuildOverlays();
  // Several colours are fixed when the chips are built, so a theme change needs new chips and not
  // just a repaint.
  connect(&UiTheme::instance(), &UiTheme::changed, this, [this] { rebuildOverlays(); });
}

void PropertySummaryView::setInputs(Inputs inputs) {
  const bool pictureChanged = inputs.picture != in_.picture || inputs.typeText != in_.typeText;
  in_ = std::move(inputs);
  if (pictureChanged) {
    delete thumbnail_;
    thumbnail_ = nullptr;
  }
  rebuildOverlays();
}

// The translated "not set" text counts as no name, so such a unit gets the hint instead of the
// information panel.
bool PropertySummaryView::hasName() const { return !in_.nameText.isEmpty() && in_.nameText != uiText("notSet"); }

void PropertySummaryView::rebuildOverlays() {
  const auto type = parsePropertyType(in_.typeText);
  const bool named = hasName();
  // Static, so that the reference below has something to refer to when the inputs bring no list.
  static const LoadedProperties kNone;
  const LoadedProperties& loaded = in_.loaded ? *in_.loaded : kNone;
  const std::vector<PropertyModel> chain = ancestorsOfNode(in_.property, loaded);
  const QString address = effectiveAddress(in_.property, chain, !loaded.empty(), in_.addressText);

  if (!thumbnail_) {
    auto* icon = new IconView(unitTypeIcon(type), 150, [named] {
      return named ? theme().primary : withOpacity(material::grey(), 0.4);
    });
    // Without a picture the type's drawing; the icon only when that cannot be drawn.
    std::optional<QString> path = in_.picture;
    // A missing and an empty path both count as no picture. placeOverlays() reads the flag later
    // to keep a drawing clear of chips and band.
    drawingShown_ = !path || path->isEmpty();
    if (drawingShown_)
      path = placeholderAssetFor(type).value_or(QStringLiteral("assets/images/background/room_place_holder.png"));
    // A photo fills the card; the type's drawing keeps its proportions, whole, beneath the chips.
    thumbnail_ = new CraftedThumbnail({.path = path,
                                       .height = drawingShown_ ? std::nullopt : std::optional<qreal>(kPictureHeight),
                                       .borderRadius = CornerRadii::all(16),
                                       .fit = drawingShown_ ? ImageFit::contain : ImageFit::cover,
                                       .placeholder = icon},
                                      this);
    // Clicks on the picture must reach the card, which handles press and release itself.
    thumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A child added to a parent that is already visible stays hidden until it is shown; the same
    // holds for the chips, badge and band below.
    thumbnail_->show();
  }

  // On the first run these must be null, which delete accepts. They are created again after the
  // thumbnail, and since Qt puts newer children on top, they lie above it. Only badge_ needs a
  // reset, because it is not created on every pass.
  delete chips_;
  delete badge_;
  delete panel_;
  badge_ = nullptr;

  // Ancestor chips.
  chips_ = new QWidget(this);
  auto* row = new QHBoxLayout(chips_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(2);
  auto chip = [&](const QString& label, std::optional<PropertyType> t, std::function<void()> onTap) {
    // A node whose type cannot be parsed gets the theme's primary colour.
    const QColor color = t ? propertyTypeColor(*t) : theme().primary;
    auto* c = new InfoChip({.icon = unitTypeIcon(t),
                            .text = label,
                            .backgroundColor = withOpacity(color, 0.8),
                            .textColor = QColor(Qt::white),
                            .iconColor = QColor(Qt::white),
                            .emphasised = true,
                            .padding = {6, 3, 8, 3},
                            .onTap = onTap},
                           chips_);
    if (onTap) c->setCursor(Qt::PointingHandCursor);
    row->addWidget(c);
  };
  // Ancestors are shown as a path of chips that can be tapped. A unit without any shows its own
  // type in a chip without an action, and with no type text the row stays empty.
  if (!chain.empty()) {
    for (size_t i = 0; i < chain.size(); ++i) {
      // Copied, because the tap comes long after this local chain is gone.
      const PropertyModel node = chain[i];
      chip(shownNodeName(node.propertyType, node.propertyName), parsePropertyType(QString::fromStdString(node.propertyType.value_or(""))),
           [this, node] {
             if (in_.onNavigateToNode) in_.onNavigateToNode(node);
           });
      // Separators stand between chips only: three ancestors give two chevrons.
      if (i + 1 < chain.size()) row->addWidget(new IconView(icons::chevronSmallRight(), 20, [] { return theme().onSurface; }, chips_));
    }
  } else if (!in_.typeText.isEmpty()) {
    chip(uiText(in_.typeText), type, {});
  }
  row->addStretch(1);
  chips_->show();

  if (in_.condition) {
    const BadgeLook look = badgeLook(*in_.condition);
    badge_ = new InfoChip({.icon = look.icon,
                           .text = UiString(look.key),
                           .backgroundColor = withOpacity(look.color, 0.8),
                           .textColor = QColor(Qt::white),
                           .iconColor = QColor(Qt::white),
                           .padding = {6, 3, 8, 3}},
                          this);
    badge_->show();
  }

  // Information panel or hint.
  auto* band = new InfoBand(!named, this);
  auto* column = new QVBoxLayout(band);
  column->setContentsMargins(16, 16, 16, 12);
  column->setSpacing(4);
  if (named) {
    const QString notSet = uiText("notSet");
    const bool hasAddress = !address.isEmpty() && address != notSet;
    // Only a real area gets the unit of measure: 45 is shown with the square metre text behind it,
    // while an empty or "not set" text is shown as it is, with the info icon.
    const bool hasArea = !in_.areaText.isEmpty() && in_.areaText != notSet;
    column->addWidget(new InfoChip({.icon = hasAddress ? icons::home() : icons::info(),
                                    .text = hasAddress ? address : notSet,
                                    .label = UiString("address"),
                                    .backgroundColor = QColor(Qt::transparent)},
                                   band));
    column->addWidget(new InfoChip({.icon = hasArea ? icons::tune() : icons::info(),
                                    .text = hasArea ? in_.areaText + " " + uiText("sqm") : in_.areaText,
                                    .label = UiString("area"),
                                    .backgroundColor = QColor(Qt::transparent)},
                                   band));
    PropertyModel subject = in_.property.value_or(PropertyModel{});
    const RoomCounts counts = roomCountsOf(subject, loaded.index());
    if (counts.bedrooms > 0 || counts.bathrooms > 0) {
      // True if the unit itself has neither count above zero, so the numbers come from
      // roomCountsOf() and not from its own fields; the line is then tinted. One count of its own,
      // say 2 bedrooms, is enough for the normal colour.
      const bool derived = !(subject.bedroomCount.value_or(0) > 0) && !(subject.bathroomCount.value_or(0) > 0);
      QStringList parts;
      // A zero count is left out, so 2 bedrooms and no bathroom give a single part without the
      // bar.
      if (counts.bedrooms > 0) parts << uiText("bedroom") + " " + countText(counts.bedrooms);
      if (counts.bathrooms > 0) parts << uiText("bathroom") + " " + countText(counts.bathrooms);
      column->addWidget(new InfoChip({.icon = icons::room(),
                                      .text = uiText("roomDetails") + ":  " + parts.join(" | "),
                                      .backgroundColor = QColor(Qt::transparent),
                                      .textColor = derived ? ColorRef([] { return theme().tertiary; }) : ColorRef()},
                                     band));
    }
    const std::vector<PropertyOwner> owners = effectiveOwners(in_.property, chain);
    // Takes the first primary owner, or else the first in the list. The pointer refers into the
    // local vector, which must not change while it is in use.
    const PropertyOwner* owner = nullptr;
    for (const auto& o : owners)
      if (o.isPrimary) {
        owner = &o;
        break;
      }
    if (!owner && !owners.empty()) owner = &owners.front();
    if (owner) {
      const QString caption = owner->isPrimary
                                  ? uiText("owner") + " " + uiText("and") + " " + uiText("primaryContact")
                                  : uiText("owner");
      column->addWidget(
          new InfoChip({.icon = icons::account(), .text = QString::fromStdString(owner->name), .label = caption,
                        .backgroundColor = QColor(Qt::transparent)},
                       band));
      // The owner shown above is not counted again: three owners give "+ 2".
      if (owners.size() >= 2)
        column->addWidget(new InfoChip(
            {.icon = icons::people(), .text = "+ " + QString::number(owners.size() - 1) + " " + uiText("otherOwner"),
             .backgroundColor = QColor(Qt::transparent)},
            band));
    }
  } else {
    auto* title = newTextView(UiString("addPropertyDetails"), appFont(18, 700), [] { return theme().primary; }, band);
    column->addWidget(title);
    column->addSpacing(4);
    auto* line2 = new QHBoxLayout;
    line2->setSpacing(4);
    line2->addWidget(tag(uiText("info"), withOpacity(theme().secondary, 0.6), QColor(Qt::white), band));
    line2->addWidget(greyText(uiText("hint"), band));
    line2->addWidget(greyText(uiText("toCreateProperty"), band));
    line2->addStretch(1);
    column->addLayout(line2);
    // The required identifiers stand out as chips inside the sentence.
    auto* line3 = new QWidget(band);
    auto* wrap = new WrapLayout(line3, 4, 4);
    auto plain = [&](const QString& text) {
      wrap->addWidget(new TextView(text, appFont(14), [] { return theme().onSurface; }, line3));
    };
    // Each word is a view of its own, so the wrapping layout can break the sentence between any
    // two of them. Repeated spaces would give empty views and are skipped.
    for (const QString& word : uiText("atLeastPropertyNameAndTypeRequired").split(' ', Qt::SkipEmptyParts)) plain(word);
    const ColorRef primary = [] { return theme().primary; };
    wrap->addWidget(tag(uiText("name"), [] { return withOpacity(theme().primary, 0.2); }, primary, line3));
    wrap->addWidget(greyText(uiText("and"), line3));
    wrap->addWidget(tag(uiText("type"), [] { return withOpacity(theme().primary, 0.2); }, primary, line3));
    // The full stop is part of the last chip, so it cannot wrap onto a line by itself.
    wrap->addWidget(tag(uiText("areRequired") + uiText("fullStop"), [] { return withOpacity(theme().tertiary, 0.4); },
                        [] { return theme().onSurface; }, line3));
    column->addWidget(line3);
  }
  panel_ = band;
  panel_->show();
  // Comes last because it needs the size hints of the widgets just made, which have no proper
  // geometry until then.
  placeOverlays();
}

void PropertySummaryView::placeOverlays() {
  const QRectF full = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
  // Shrinks the card about its centre. A widget 416 wide leaves 400 inside the inset; at scale
  // 0.98 each side loses 4, so the card is 392 wide and the picture 376.
  const qreal dw = full.width() * (1 - scale_) / 2, dh = full.height() * (1 - scale_) / 2;
  const QRect card = full.adjusted(dw, dh, -dw, -dh).toRect();
  const QRect picture = card.adjusted(kInset, kInset, -kInset, -kInset);
  int panelTop = picture.bottom() + 1;
  if (panel_) {
    // The band is as high as its content asks, but leaves at least 40 pixels of the picture above
    // it. QRect's bottom is the last row inside, hence the added 1: with rows 0 to 199 and a
    // height of 120 the band starts at row 80.
    const int h = std::min(picture.height() - 40, panel_->sizeHint().height());
    panelTop = picture.bottom() - h + 1;
    panel_->setGeometry(picture.left(), panelTop, picture.width(), h);
  }
  if (thumbnail_) {
    QRect area = picture;
    // The drawing stays whole between the chips and the text panel, never beneath either.
    if (drawingShown_) {
      // One edge is the chips' distance from the top of the picture, the other the gap beneath
      // them.
      if (chips_) area.setTop(picture.top() + 2 * kEdge + chips_->sizeHint().height());
      // Ends one edge above the band, but at least 40 below the top, so that a tall band cannot
      // turn the area inside out.
      area.setBottom(std::max(area.top() + 40, panelTop - kEdge));
    }
    thumbnail_->setGeometry(area);
  }
  if (chips_) {
    // With a picture 376 wide the chips get 344, or 260 beside a badge. The lower bound of 0
    // covers a widget that is still very narrow.
    const int right = badge_ ? kBadgeRoom : kEdge;
    chips_->setGeometry(picture.left() + kEdge, picture.top() + kEdge, std::max(0, picture.width() - kEdge - right),
                        chips_->sizeHint().height());
  }
  if (badge_) {
    const QSize s = badge_->sizeHint();
    badge_->setGeometry(picture.right() - kEdge - s.width(), picture.top() + kEdge, s.width(), s.height());
  }
}

void PropertySummaryView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // No layout manages the overlays, so a new size has to place them here.
  placeOverlays();
}

void PropertySummaryView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF full = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
  // The same shrink as in placeOverlays(), but without rounding to whole pixels.
  const qreal dw = full.width() * (1 - scale_) / 2, dh = full.height() * (1 - scale_) / 2;
  const QPainterPath shape = roundedPath(full.adjusted(dw, dh, -dw, -dh), CornerRadii::all(kCardRadius));
  // The shadow is painted first so that the card's fill covers its inner part.
  paintSoftShadow(p, shape, SoftShadow{withOpacity(Qt::black, 0.05), 2, 4});
  p.fillPath(shape, theme().card);
}

void PropertySummaryView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  // Remembered so that a release counts as a tap only if the left press began on this card.
  pressed_ = true;
  press_->setDirection(QAbstractAnimation::Forward);
  press_->start();
}

void PropertySummaryView::mouseReleaseEvent(QMouseEvent* e) {
  // Letting go outside the card cancels the tap, but the card still returns to full size.
  const bool tap = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
  pressed_ = false;
  // A press still running turns round at its present value, and start() then does nothing; a
  // finished one plays back from 0.98 to 1.0. A quick click therefore causes no jump.
  press_->setDirection(QAbstractAnimation::Backward);
  press_->start();
  if (!tap || !in_.detailsExpansion) return;
  if (in_.detailsExpansion->value()) in_.detailsExpansion->lower();
  else in_.detailsExpansion->raise();
}

}  // namespace tenvora

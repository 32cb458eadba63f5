/*
 * Picks what an empty level displays from the kind of node that could be added there. The
 * constructor asks two static lookups, one for the text keys and one for the animation path, then
 * stacks picture, title and subtitle in a centred column. If the animation does not load, an icon
 * tinted with the kind's colour takes its place in the same fixed box.
 */
#include "features/property/presentation/catalogue/PropertyEmptyState.h"

#include <QVBoxLayout>

#include "core/ui/assets/ControlAssets.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/LoadingAnimation.h"

namespace tenvora {

PropertyEmptyState::Texts PropertyEmptyState::textsFor(std::optional<PropertyType> type) {
  // An empty optional is unequal to each of these kinds, so it falls through to the last return
  // just as site does. The results are text keys, which the constructor hands to setTextKey, not
  // text ready to display.
  if (type == PropertyType::room) return {"noRoomsAddedYet", "startManagingRooms"};
  if (type == PropertyType::floor) return {"noFloorsAddedYet", "startManagingFloors"};
  if (type == PropertyType::building) return {"noBuildingsAddedYet", "startManagingBuildings"};
  return {"noPropertiesAddedYet", "startManagingProperties"};
}

QString PropertyEmptyState::animationPathFor(std::optional<PropertyType> type) {
  switch (type.value_or(PropertyType::site)) {
    case PropertyType::room: return QStringLiteral(":/tenvora/animations/empty_room.json");
    case PropertyType::floor: return QStringLiteral(":/tenvora/animations/empty_floor.json");
    case PropertyType::building: return QStringLiteral(":/tenvora/animations/empty_building.json");
    default: return QStringLiteral(":/tenvora/animations/empty_site.json");
  }
}

PropertyEmptyState::PropertyEmptyState(std::optional<PropertyType> type, QWidget* parent) : QWidget(parent) {
  ensureControlAssets();
  setObjectName("propertyEmptyState");
  setMaximumWidth(400);
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  const PropertyType shown = type.value_or(PropertyType::site);
  auto* box = new QWidget;
  box->setFixedSize(200, 200);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  auto* animation = new LoadingAnimation(200, box, animationPathFor(type));
  animation->setObjectName("emptyLevelAnimation");
  // The animation joins the layout only once it is known to have loaded. It is already a child of
  // the box, so the failing branch must delete it or it would stay there beside the icon.
  if (animation->isLoaded()) {
    boxLayout->addWidget(animation, 0, Qt::AlignCenter);
  } else {
    // A picture that cannot be read still leaves the level's icon.
    delete animation;
    UiIcon icon = icons::levelBuilding();
    if (shown == PropertyType::building) icon = icons::levelFloor();
    if (shown == PropertyType::floor) icon = icons::levelRoom();
    if (shown == PropertyType::room) icon = icons::room();
    const QColor tint = propertyTypeColor(shown);
    // The colour is a function that reads the theme on each call, and it holds the tint by value
    // because it outlives this constructor. The dark theme gets a tint 70 percent brighter.
    boxLayout->addWidget(new IconView(icon, 120, [tint] { return theme().dark ? tint.lighter(170) : tint; }), 0,
                         Qt::AlignCenter);
  }
  column->addWidget(box, 0, Qt::AlignHCenter);
  const Texts t = textsFor(type);
  auto* title = new TextView(QString(), appFont(18, 700), [] { return theme().onSurface; });
  title->setTextKey(t.title);
  title->setAlignment(Qt::AlignCenter);
  title->setWordWrap(true);
  auto* subtitle = new TextView(QString(), appFont(14, 400), [] { return theme().onSurfaceVariant; });
  subtitle->setTextKey(t.subtitle);
  subtitle->setAlignment(Qt::AlignCenter);
  subtitle->setWordWrap(true);
  column->addWidget(title);
  column->addWidget(subtitle);
}

}  // namespace tenvora

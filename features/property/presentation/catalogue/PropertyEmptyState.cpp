#include "features/property/presentation/catalogue/PropertyEmptyState.h"

#include <QVBoxLayout>

#include "core/ui/assets/ControlAssets.h"
#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/PropertyTypeColor.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

PropertyEmptyState::Texts PropertyEmptyState::textsFor(std::optional<PropertyType> type) {
  if (type == PropertyType::room) return {"noRoomsAddedYet", "startManagingRooms"};
  if (type == PropertyType::floor) return {"noFloorsAddedYet", "startManagingFloors"};
  if (type == PropertyType::building) return {"noBuildingsAddedYet", "startManagingBuildings"};
  return {"noPropertiesAddedYet", "startManagingProperties"};
}

PropertyEmptyState::PropertyEmptyState(std::optional<PropertyType> type, QWidget* parent) : QWidget(parent) {
  ensureControlAssets();
  setObjectName("propertyEmptyState");
  setMaximumWidth(400);
  auto* column = new QVBoxLayout(this);
  column->setAlignment(Qt::AlignCenter);
  const PropertyType shown = type.value_or(PropertyType::site);
  UiIcon icon = icons::levelBuilding();
  if (shown == PropertyType::building) icon = icons::levelFloor();
  if (shown == PropertyType::floor) icon = icons::levelRoom();
  if (shown == PropertyType::room) icon = icons::room();
  if (shown == PropertyType::site) icon = icons::levelBuilding();
  const QColor tint = propertyTypeColor(shown);
  auto* picture = new IconView(icon, 120, [tint] { return theme().dark ? tint.lighter(170) : tint; });
  auto* box = new QWidget;
  box->setFixedSize(200, 200);
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->addWidget(picture, 0, Qt::AlignCenter);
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

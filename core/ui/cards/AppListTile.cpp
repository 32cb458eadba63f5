/*
 * Builds the whole row once in the constructor: a surface that draws the background and takes the
 * tap, and inside it the optional leading view, text column and trailing view. Views passed as
 * null are left out.
 */
#include "core/ui/cards/AppListTile.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ui/theme/NeutralColors.h"
#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"

namespace tenvora {
namespace {
const SoftShadow kTileShadow{withOpacity(Qt::black, 0.05), 2, 10};
constexpr int kShadowRoom = 10;
}  // namespace

AppListTile::AppListTile(Options o, QWidget* parent) : QWidget(parent) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  surface_ = new SurfaceBox(this);
  surface_->setFill(o.backgroundColor ? o.backgroundColor : ColorRef([] { return cardSurfaceColor(); }));
  surface_->setRadii(CornerRadii::all(o.radius));
  if (o.hasShadow) surface_->setShadow(kTileShadow, kShadowRoom);
  if (o.onTap) surface_->setOnTap(o.onTap);
  outer->addWidget(surface_);

  auto* row = new QHBoxLayout(surface_);
  // The surface's own margins are merged into the row's here and cleared further down; a layout
  // adds both, so keeping them would count them twice.
  row->setContentsMargins(o.padding + surface_->contentsMargins());
  row->setSpacing(8);
  if (o.leading) row->addWidget(o.leading, 0, Qt::AlignVCenter | Qt::AlignLeft);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  texts->addStretch(1);
  for (QWidget* line : {o.title, o.subtitle, o.thirdLine})
    if (line) texts->addWidget(line, 0, o.textAlignment);
  texts->addStretch(1);
  row->addLayout(texts, 1);
  if (o.trailing) row->addWidget(o.trailing, 0, Qt::AlignVCenter);
  surface_->setContentsMargins(0, 0, 0, 0);
  // The given height means the visible surface, so a shadow adds its room above and below: 64
  // becomes 84. intrinsicHeight wins over a given height.
  if (!o.intrinsicHeight && o.height) setFixedHeight(*o.height + (o.hasShadow ? 2 * kShadowRoom : 0));
  else setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

}  // namespace tenvora

#include "core/ui/cards/PictureCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ui/theme/ThemeColors.h"
#include "core/ui/widgets/SurfaceBox.h"

namespace tenvora {
namespace {
constexpr int kCardWidth = 600;
constexpr int kShadowRoom = 10;
const SoftShadow kCardShadow{withOpacity(Qt::black, 0.05), 2, 10};
}  // namespace

PictureCard::PictureCard(Options o, QWidget* parent) : QWidget(parent), o_(o) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  surface_ = new SurfaceBox(this);
  surface_->setFill([] { return theme().canvas; });
  surface_->setRadii(CornerRadii::all(o.radius));
  surface_->setShadow(kCardShadow, kShadowRoom);
  if (o.onTap) surface_->setOnTap(o.onTap);
  surface_->setMaximumWidth(kCardWidth + 2 * kShadowRoom);
  outer->addWidget(surface_, 0, Qt::AlignHCenter);
  auto* column = new QVBoxLayout(surface_);
  column->setSpacing(0);
  stack_ = new QWidget(surface_);
  if (o.picture) o.picture->setParent(stack_);
  if (o.overlay) o.overlay->setParent(stack_);
  column->addWidget(stack_, 1);
  if (o.footer) column->addWidget(o.footer);
}

void PictureCard::resizeEvent(QResizeEvent*) {
  surface_->setFixedWidth(std::min(width(), kCardWidth + 2 * kShadowRoom));
  for (QWidget* layer : {o_.picture, o_.overlay})
    if (layer) layer->setGeometry(stack_->rect());
}

LayeredTileRow::LayeredTileRow(QWidget* leading, const QList<QWidget*>& children, QWidget* background,
                               QWidget* parent)
    : QWidget(parent), background_(background) {
  if (background_) background_->setParent(this);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  if (leading) row->addWidget(leading, 0, Qt::AlignVCenter);
  auto* column = new QVBoxLayout;
  column->setSpacing(0);
  column->addStretch(1);
  for (QWidget* child : children) column->addWidget(child, 0, Qt::AlignLeft);
  column->addStretch(1);
  row->addLayout(column, 1);
}

void LayeredTileRow::resizeEvent(QResizeEvent*) {
  if (!background_) return;
  background_->setGeometry(rect());
  background_->lower();
}

RoundedBackdrop::RoundedBackdrop(qreal radius, QWidget* parent) : QWidget(parent), radius_(radius) {
  setAttribute(Qt::WA_TranslucentBackground);
}

}  // namespace tenvora

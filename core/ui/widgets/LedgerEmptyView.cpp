/*
 * Lays out the animation over a grey line of text, with equal stretches above and below to centre
 * the pair vertically.
 */
#include "core/ui/widgets/LedgerEmptyView.h"

#include <QVBoxLayout>

#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/widgets/LoadingAnimation.h"

namespace tenvora {

LedgerEmptyView::LedgerEmptyView(QWidget* parent) : QWidget(parent) {
  auto* col = new QVBoxLayout(this);
  col->addStretch();
  animation_ = new LoadingAnimation(250, this, kAnimationPath);
  // Set before the view is shown, because showing it starts the frame timer and each tick reads
  // this flag.
  animation_->setPlayOnce(true);
  col->addWidget(animation_, 0, Qt::AlignHCenter);
  col->addSpacing(8);
  auto* text = new TextView(QString(), appFont(16), [] { return QColor(0x9E9E9E); }, this);
  text->setTextKey("noLedgerDataAvailable");
  text->setAlignment(Qt::AlignCenter);
  col->addWidget(text, 0, Qt::AlignHCenter);
  col->addStretch();
}

}  // namespace tenvora

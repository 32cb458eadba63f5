/*
 * Puts an icon and title above the given children inside an inner block, and caps that block's
 * width on each resize with the limit SectionCard uses.
 */
#include "core/ui/cards/DashboardSection.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/ui/cards/SectionCard.h"
#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

DashboardSection::DashboardSection(const UiString& title, UiIcon icon, const QList<QWidget*>& children,
                                   QWidget* parent)
    : QWidget(parent) {
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  block_ = new QWidget(this);
  block_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  // The block takes the width up to its maximum; the empty stretches on both sides then share what
  // is left, which keeps it centred.
  outer->addStretch(0);
  outer->addWidget(block_, 1);
  outer->addStretch(0);
  auto* column = new QVBoxLayout(block_);
  column->setContentsMargins(0, 0, 0, 0);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(4, 0, 0, 8);
  header->setSpacing(8);
  header->addWidget(new IconView(icon, 22, [] { return withAlpha(theme().primaryColor, 250); }, block_));
  auto* text = new TextView({}, appFont(15, 600), [] { return theme().onSurface; }, block_);
  text->setUiText(title);
  text->setLetterSpacing(0.5);
  header->addWidget(text, 1);
  column->addLayout(header);
  for (QWidget* child : children) column->addWidget(child);
}

void DashboardSection::resizeEvent(QResizeEvent*) {
  // The limit is looked up from the window's width, not the section's own. It is set on the inner
  // block, so this widget's size is not constrained by its own resize handler.
  block_->setMaximumWidth(SectionCard::widthLimit(window() ? window()->width() : width()));
}

}  // namespace tenvora

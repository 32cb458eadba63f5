/*
 * Stacks a caption over the caller's field; adding the field to the layout makes this widget its
 * parent, so the field is destroyed along with it.
 */
#include "core/ui/cards/CaptionedField.h"

#include <QVBoxLayout>

#include "core/ui/text/TextView.h"
#include "core/ui/theme/Fonts.h"
#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

CaptionedField::CaptionedField(const QString& caption, QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  caption_ = new TextView(caption, appFont(13, 700), [] { return withOpacity(theme().onSurface, 0.75); }, this);
  column->addWidget(caption_);
  column->addWidget(child);
}

}  // namespace tenvora

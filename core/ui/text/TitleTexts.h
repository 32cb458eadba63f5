#pragma once
#include "core/foundation/Enums.h"
#include "core/ui/text/TextView.h"

namespace tenvora {

// A page title in the medium headline style at weight 700.
class BoldTitleText : public TextView {
  Q_OBJECT
 public:
  explicit BoldTitleText(const QString& text, QWidget* parent = nullptr);
};

// Body text in the body style of a size (medium: the medium body style).
class SizedBodyText : public TextView {
  Q_OBJECT
 public:
  SizedBodyText(const QString& text, Sizes size, QWidget* parent = nullptr);
};

}  // namespace tenvora

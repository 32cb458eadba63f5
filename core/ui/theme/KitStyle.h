#pragma once
#include <QProxyStyle>

namespace tenvora {

// The application's style: Fusion with check boxes drawn from the theme, a border that stands at
// least 3:1 against the page in both themes, the primary fill with an on-primary mark when checked,
// and the kit's focus ring in place of the dotted frame.
class KitStyle : public QProxyStyle {
 public:
  KitStyle();
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace tenvora

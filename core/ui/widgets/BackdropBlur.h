#pragma once
#include <QWidget>

#include "core/ui/theme/ColorRef.h"
#include "core/ui/widgets/Shapes.h"

namespace tenvora {

// A soft blur of a picture: about radius logical pixels of spread, cheap enough for every paint.
QImage blurredImage(const QImage& image, qreal radius);

// A panel that blurs only what lies behind it (the siblings beneath it in its parent), lays a tint
// over that and then draws its own children sharp on top: a message over a picture stays readable.
class BackdropBlur : public QWidget {
 public:
  struct Options {
    qreal blurRadius = 8;   // in logical pixels
    CornerRadii corners{};
    ColorRef tint{};        // none: the blurred backdrop alone
  };
  explicit BackdropBlur(Options options, QWidget* parent = nullptr);

  // What lies behind the panel, blurred, as painted (the test seam).
  QImage blurredBackdrop() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  // Draws the blurred, tinted backdrop (for panels that paint more over it).
  void paintBackdrop(QPainter& painter) const;

 private:
  Options o_;
};

}  // namespace tenvora

#pragma once
#include <QWidget>

#include <functional>
#include <optional>

#include "core/ui/theme/ColorRef.h"
#include "core/ui/widgets/Shapes.h"

namespace tenvora {

// A rounded surface that children are laid out on: a fill, optional border and shadow, and an
// optional tap action. The building block of the cards and tiles.
class SurfaceBox : public QWidget {
  Q_OBJECT
 public:
  explicit SurfaceBox(QWidget* parent = nullptr);

  void setFill(ColorRef fill);
  void setRadii(CornerRadii radii);
  void setBorder(ColorRef color, qreal width = 1);
  // The shadow is drawn inside the box's margin of the given room.
  void setShadow(std::optional<SoftShadow> shadow, int room = 12);
  void setOnTap(std::function<void()> onTap);
  QColor fillColor() const { return fill_(); }
  // The area of the surface itself (inside the shadow room).
  QRectF surfaceRect() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent*) override;
  void mouseReleaseEvent(QMouseEvent*) override;
  void keyPressEvent(QKeyEvent*) override;

 private:
  ColorRef fill_;
  ColorRef border_;
  qreal borderWidth_ = 1;
  CornerRadii radii_;
  std::optional<SoftShadow> shadow_;
  int room_ = 0;
  std::function<void()> onTap_;
  bool pressed_ = false;
};

}  // namespace tenvora

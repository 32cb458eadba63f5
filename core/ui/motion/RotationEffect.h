#pragma once
#include <QGraphicsEffect>

namespace tenvora {

// Draws its widget turned about its centre (for views that paint no rotation of their own).
class RotationEffect : public QGraphicsEffect {
  Q_OBJECT
 public:
  using QGraphicsEffect::QGraphicsEffect;
  void setAngle(qreal degrees);
  qreal angle() const { return angle_; }

 protected:
  void draw(QPainter* painter) override;

 private:
  qreal angle_ = 0;
};

}  // namespace tenvora

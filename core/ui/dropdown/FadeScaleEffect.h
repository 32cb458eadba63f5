#pragma once
#include <QGraphicsEffect>

namespace tenvora {

// Draws its widget at an opacity equal to the progress and at 95 % to 100 % of its size.
class FadeScaleEffect : public QGraphicsEffect {
  Q_OBJECT
 public:
  explicit FadeScaleEffect(QObject* parent = nullptr) : QGraphicsEffect(parent) {}
  void setProgress(qreal progress);
  qreal progress() const { return progress_; }

 protected:
  void draw(QPainter* painter) override;

 private:
  qreal progress_ = 1.0;
};

}  // namespace tenvora

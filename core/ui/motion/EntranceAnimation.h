#pragma once
#include <QGraphicsEffect>
#include <QPointer>
#include <QVariantAnimation>

#include <chrono>

namespace tenvora {

// The shared first appearance: fade in from transparent while growing from 95 % of the size.
inline constexpr std::chrono::milliseconds kEntranceDuration{300};

// Draws its widget at the current opacity, scaled about the centre.
class EntranceEffect : public QGraphicsEffect {
  Q_OBJECT
 public:
  using QGraphicsEffect::QGraphicsEffect;
  void setProgress(qreal progress);
  qreal progress() const { return progress_; }

 protected:
  void draw(QPainter* painter) override;

 private:
  qreal progress_ = 1.0;
};

// Owns the effect on a target widget and the animation that drives it.
class EntranceAnimation : public QObject {
  Q_OBJECT
 public:
  explicit EntranceAnimation(QWidget* target);
  // Reset to transparent and run forward.
  void play();
  QVariantAnimation* animation() { return animation_; }
  qreal progress() const;

 private:
  QPointer<EntranceEffect> effect_;
  QVariantAnimation* animation_;
};

}  // namespace tenvora

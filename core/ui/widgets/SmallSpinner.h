#pragma once
#include <QVariantAnimation>
#include <QWidget>

#include <chrono>
#include <functional>

namespace tenvora {

inline constexpr std::chrono::milliseconds kSpinnerTurn{1000};

// An indeterminate circular progress mark (stroke 2.5) in a 14 × 14 box; other sizes on request.
class SmallSpinner : public QWidget {
  Q_OBJECT
 public:
  explicit SmallSpinner(std::function<QColor()> color = {}, QWidget* parent = nullptr, int size = 14,
                        qreal stroke = 2.5);
  void setColor(std::function<QColor()> color);
  // A track under the arc (a loading stat card draws one).
  void setTrackColor(std::function<QColor()> color);
  QColor currentColor() const;
  QVariantAnimation* animation() { return &turn_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  std::function<QColor()> color_;
  std::function<QColor()> track_;
  qreal stroke_;
  QVariantAnimation turn_;
};

}  // namespace tenvora

#pragma once
#include <QVariantAnimation>
#include <QWidget>

namespace tenvora {

// A veil of the page colour over a view, fading in and out; it takes every input while shown.
class DimVeil : public QWidget {
  Q_OBJECT
 public:
  explicit DimVeil(QWidget* parent);
  void fadeTo(qreal strength, int durationMs);
  qreal strength() const { return strength_; }
  qreal target() const { return target_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent*) override;

 private:
  void setStrength(qreal strength);
  QVariantAnimation fade_{this};
  qreal strength_ = 0;
  qreal target_ = 0;
};

}  // namespace tenvora

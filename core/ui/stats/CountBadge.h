#pragma once
#include <QWidget>

#include "core/ui/stats/StatItem.h"

namespace tenvora {

class EntranceAnimation;

// A pill with one quantity next to a small icon tab; it appears anew whenever its value changes.
class CountBadge : public QWidget {
  Q_OBJECT
 public:
  CountBadge(StatItem item, QString value, qreal leftRadius = 6, qreal rightRadius = 6, QWidget* parent = nullptr);

  void setValue(const QString& value);
  const QString& value() const { return value_; }
  EntranceAnimation* entrance() const { return entrance_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;

 private:
  StatItem item_;
  QString value_;
  qreal leftRadius_;
  qreal rightRadius_;
  EntranceAnimation* entrance_ = nullptr;
  bool shownOnce_ = false;
};

}  // namespace tenvora

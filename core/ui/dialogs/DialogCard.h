#pragma once
#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>

#include "core/ui/icons/UiIcon.h"

class QPainter;

namespace tenvora {

// Transparent room kept around a dialog card for its shadow.
inline constexpr int kDialogShadowRoom = 24;

// The shared card of the dialogs: a rounded card over a soft shadow with a gradient band on top.
void paintDialogCard(QPainter& painter, const QRectF& card, const QList<QColor>& bandColors);

// A circle tinted with the accent at 12 % holding the icon (22) in the accent.
class AccentIconCircle : public QWidget {
  Q_OBJECT
 public:
  AccentIconCircle(UiIcon icon, std::function<QColor()> accent, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  UiIcon icon_;
  std::function<QColor()> accent_;
};

// A one-pixel rule in the text colour at 10 %.
class HairlineDivider : public QWidget {
  Q_OBJECT
 public:
  explicit HairlineDivider(QWidget* parent = nullptr, qreal opacity = 0.1);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  qreal opacity_;
};

}  // namespace tenvora

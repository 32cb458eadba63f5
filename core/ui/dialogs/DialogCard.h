#pragma once
#include <QColor>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>

#include "core/ui/icons/UiIcon.h"

class QPainter;
class QVBoxLayout;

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

class TextView;

// The layout every dialog card starts with: room for the shadow, then a header row with the accent
// icon circle beside a column of texts whose first line is the title, then a hairline. The caller adds
// its texts to `texts` and its own parts (buttons) to `column`.
struct DialogLayout {
  QVBoxLayout* column;
  QWidget* header;
  QVBoxLayout* texts;
  TextView* title;
};
DialogLayout buildDialogLayout(QWidget* dialog, UiIcon icon, std::function<QColor()> accent, int iconGap);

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

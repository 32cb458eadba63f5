/*
 * An icon is a plain value holding a resource name and a mirroring flag, and the functions in the
 * icons namespace build such values so that callers need not know file names. paintIcon turns a
 * value into pixels inside any painter, and IconView wraps that call in a widget. The view's size
 * is set once, while its icon, colour function and angle can be replaced later.
 */
#pragma once
#include <QColor>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace tenvora {

// One bundled icon, chosen by meaning. A null icon draws nothing.
struct UiIcon {
  // The file stem of the SVG: "check" is read from :/tenvora/icons/check.svg. A name with no valid
  // SVG draws nothing.
  QString name;
  // Takes effect only when the icon is also painted with a right-to-left direction.
  bool mirrorInRightToLeft = false;
  bool isNull() const { return name.isEmpty(); }
  // IconView::setIcon relies on this to skip a repaint when nothing changed.
  bool operator==(const UiIcon&) const = default;
};

namespace icons {
inline UiIcon check() { return {"check"}; }
inline UiIcon error() { return {"error"}; }
inline UiIcon warning() { return {"warning"}; }
inline UiIcon info() { return {"info"}; }
inline UiIcon progress() { return {"progress"}; }
inline UiIcon close() { return {"close"}; }
// Points along the reading direction, so it has to flip.
inline UiIcon chevronRight() { return {"chevron_right", true}; }
inline UiIcon moreVertical() { return {"more_vert"}; }
inline UiIcon send() { return {"send"}; }
inline UiIcon message() { return {"message"}; }
inline UiIcon sheetTitle() { return {"label", true}; }
inline UiIcon home() { return {"home"}; }
inline UiIcon building() { return {"building"}; }
inline UiIcon room() { return {"room"}; }
inline UiIcon people() { return {"people"}; }
inline UiIcon tune() { return {"tune"}; }
inline UiIcon logout() { return {"logout"}; }
inline UiIcon deleteItem() { return {"delete"}; }
inline UiIcon add() { return {"add"}; }
inline UiIcon visibility() { return {"visibility"}; }
inline UiIcon payments() { return {"payments"}; }
inline UiIcon dashboard() { return {"dashboard"}; }
inline UiIcon notifications() { return {"notifications"}; }
inline UiIcon settings() { return {"settings"}; }
inline UiIcon account() { return {"account"}; }
inline UiIcon email() { return {"email"}; }
inline UiIcon block() { return {"block"}; }
inline UiIcon timer() { return {"timer"}; }
inline UiIcon exit() { return {"exit"}; }
}  // namespace icons

// Draws the icon tinted in one colour, fitted into the rectangle.
void paintIcon(QPainter& painter, const QRectF& rect, const UiIcon& icon, const QColor& color,
               Qt::LayoutDirection direction = Qt::LeftToRight);

// A square icon of a fixed size; its colour is re-read from the resolver on every paint, so it
// follows the theme.
class IconView : public QWidget {
  Q_OBJECT
 public:
  IconView(UiIcon icon, int size, std::function<QColor()> color, QWidget* parent = nullptr);
  void setIcon(UiIcon icon);
  void setColor(std::function<QColor()> color);
  // The angle is absolute, not added to the last one: setting 90 twice leaves 90.
  void setRotation(qreal degrees);
  const UiIcon& icon() const { return icon_; }
  // An empty function is allowed and gives an invalid colour instead of throwing.
  QColor currentColor() const { return color_ ? color_() : QColor(); }
  QSize sizeHint() const override { return {size_, size_}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  UiIcon icon_;
  int size_;
  std::function<QColor()> color_;
  qreal rotation_ = 0;
};

}  // namespace tenvora

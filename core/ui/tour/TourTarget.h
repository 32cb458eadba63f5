#pragma once
#include <QObject>
#include <QPointer>
#include <QString>

#include "core/ui/text/UiString.h"

class QWidget;

namespace tenvora {

// Makes a widget one step of a guided tour: the key the tour names it by, the text shown beside it and
// the corner radius of the cut-out around it. A child of the widget, so it goes with it.
class TourTarget final : public QObject {
  Q_OBJECT
 public:
  static constexpr qreal kDefaultRadius = 12;

  // Marks the widget (a mark with the same key on it is replaced); returns the mark.
  static TourTarget* mark(QWidget* widget, QString key, UiString text, qreal radius = kDefaultRadius);
  // Removes the widget's mark of that key, if any.
  static void unmark(QWidget* widget, const QString& key);
  // The shown target of that key among the scope's descendants (the scope included), or none.
  static TourTarget* find(QWidget* scope, const QString& key);

  QWidget* widget() const;
  const QString& key() const { return key_; }
  const UiString& text() const { return text_; }
  qreal radius() const { return radius_; }

 private:
  TourTarget(QWidget* widget, QString key, UiString text, qreal radius);
  QString key_;
  UiString text_;
  qreal radius_;
};

}  // namespace tenvora

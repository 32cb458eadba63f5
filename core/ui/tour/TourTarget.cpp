/*
 * Attaches a tour step to a widget as a child object and finds it again by key. The object tree is
 * the only register, so a search sees the marks that exist at that moment.
 */
#include "core/ui/tour/TourTarget.h"

#include <QWidget>

namespace tenvora {

TourTarget::TourTarget(QWidget* widget, QString key, UiString text, qreal radius)
    : QObject(widget), key_(std::move(key)), text_(std::move(text)), radius_(radius) {}

TourTarget* TourTarget::mark(QWidget* widget, QString key, UiString text, qreal radius) {
  if (!widget) return nullptr;
  // Must come before the key is moved from, and keeps one mark per key on a widget.
  unmark(widget, key);
  return new TourTarget(widget, std::move(key), std::move(text), radius);
}

void TourTarget::unmark(QWidget* widget, const QString& key) {
  if (!widget) return;
  // findChildren returns a separate list, so deleting a child doesn't disturb the loop.
  for (TourTarget* target : widget->findChildren<TourTarget*>(QString(), Qt::FindDirectChildrenOnly))
    if (target->key_ == key) delete target;
}

TourTarget* TourTarget::find(QWidget* scope, const QString& key) {
  if (!scope) return nullptr;
  for (TourTarget* target : scope->findChildren<TourTarget*>()) {
    QWidget* widget = target->widget();
    // isAncestorOf stops at window borders, so a mark in a dialog owned by the scope is passed
    // over.
    if (target->key_ == key && widget && widget->isVisible() && (widget == scope || scope->isAncestorOf(widget)))
      return target;
  }
  return nullptr;
}

QWidget* TourTarget::widget() const { return qobject_cast<QWidget*>(parent()); }

}  // namespace tenvora

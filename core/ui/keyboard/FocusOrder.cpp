#include "core/ui/keyboard/FocusOrder.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>

namespace tenvora {
namespace {

bool reachableByTab(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isEnabled() && w->isVisibleTo(w->window()) &&
         !w->isWindow();
}

// A route (or any other widget marked so) keeps its own order: the scope's walk skips it.
bool ownsItsOrder(const QWidget* w) { return w->property("tenvoraFocusScope").toBool(); }

void collect(QWidget* parent, QList<QWidget*>& out) {
  for (QObject* child : parent->children()) {
    auto* w = qobject_cast<QWidget*>(child);
    if (!w || w->isWindow() || !w->isVisibleTo(parent) || ownsItsOrder(w)) continue;
    // A widget's focus proxy takes the focus for it: the proxy alone counts.
    // A generic scroll area is a frame, not a stop.
    if (reachableByTab(w) && !w->focusProxy() && !w->inherits("QScrollArea")) out.append(w);
    collect(w, out);
  }
}

}  // namespace

QList<QWidget*> tabOrderWithin(QWidget* scope) {
  QList<QWidget*> widgets;
  if (!scope) return widgets;
  collect(scope, widgets);
  struct Placed {
    QWidget* widget;
    QRect rect;
  };
  QList<Placed> placed;
  for (QWidget* w : widgets) placed.append({w, QRect(w->mapTo(scope, QPoint(0, 0)), w->size())});
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.rect.top() < b.rect.top(); });
  // Rows: a widget whose middle lies within the band of a row's first widget joins that row.
  const bool rtl = scope->layoutDirection() == Qt::RightToLeft;
  QList<Placed> row;
  QList<QWidget*> ordered;
  const auto flush = [&] {
    std::stable_sort(row.begin(), row.end(), [rtl](const Placed& a, const Placed& b) {
      return rtl ? a.rect.center().x() > b.rect.center().x() : a.rect.center().x() < b.rect.center().x();
    });
    for (const Placed& p : row) ordered.append(p.widget);
    row.clear();
  };
  for (const Placed& p : placed) {
    if (!row.isEmpty() && p.rect.center().y() > row.first().rect.bottom()) flush();
    row.append(p);
  }
  flush();
  return ordered;
}

bool moveFocusWithin(QWidget* scope, bool next) {
  const QList<QWidget*> order = tabOrderWithin(scope);
  if (order.isEmpty()) return false;
  QWidget* current = QApplication::focusWidget();
  int index = -1;
  for (int i = 0; i < order.size(); ++i)
    if (order[i] == current || (current && order[i]->isAncestorOf(current))) index = i;
  int target;
  if (index < 0) target = next ? 0 : int(order.size()) - 1;
  else target = int((index + (next ? 1 : order.size() - 1)) % order.size());
  order[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

}  // namespace tenvora

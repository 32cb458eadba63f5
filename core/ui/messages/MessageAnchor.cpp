#include "core/ui/messages/MessageAnchor.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace tenvora {
namespace {
QList<QPointer<QWidget>>& anchors() {
  static QList<QPointer<QWidget>> list;
  return list;
}
}  // namespace

void setMessageAnchor(QWidget* header) {
  if (!header) return;
  auto& list = anchors();
  list.removeAll(nullptr);
  if (!list.contains(header)) list.append(header);
}

int messageTop(const QWidget* window) {
  int top = 0;
  if (!window) return top;
  for (const QPointer<QWidget>& header : anchors())
    if (header && header->isVisible() && header->window() == window)
      top = std::max(top, header->mapTo(window, QPoint(0, header->height())).y());
  return top;
}

}  // namespace tenvora

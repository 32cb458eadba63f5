/*
 * Records a page's first focus target in a named QObject child of that page, so the record is
 * destroyed with the page. setInitialFocus replaces the page's own mark, and focusOnEntry acts on
 * what initialFocusOf finds.
 */
#include "core/ui/keyboard/InitialFocus.h"

#include <QPointer>
#include <QWidget>

namespace tenvora {
namespace {

const QString kInitialFocusMarkName = QStringLiteral("tenvoraInitialFocus");

class InitialFocusMark : public QObject {
 public:
  InitialFocusMark(QWidget* page, QWidget* target) : QObject(page), target(target) { setObjectName(kInitialFocusMarkName); }
  QPointer<QWidget> target;
};

}  // namespace

QWidget* initialFocusOf(QWidget* page) {
  if (!page) return nullptr;
  QList<QObject*> marks = page->findChildren<QObject*>(kInitialFocusMarkName, Qt::FindDirectChildrenOnly);
  // Marks deeper in the tree count only when the page has no mark of its own.
  if (marks.isEmpty()) marks = page->findChildren<QObject*>(kInitialFocusMarkName);
  for (QObject* object : marks)
    if (auto* mark = dynamic_cast<InitialFocusMark*>(object); mark && mark->target) {
      QWidget* target = mark->target;
      // The first mark with a living target decides: when that one is hidden or disabled, no later
      // mark is tried.
      return target->isVisibleTo(page) && target->isEnabled() ? target : nullptr;
    }
  return nullptr;
}

void setInitialFocus(QWidget* page, QWidget* target) {
  if (!page) return;
  for (QObject* object : page->findChildren<QObject*>(kInitialFocusMarkName, Qt::FindDirectChildrenOnly)) delete object;
  new InitialFocusMark(page, target);
}

void focusOnEntry(QWidget* page) {
  if (!page) return;
  if (QWidget* target = initialFocusOf(page)) target->setFocus(Qt::OtherFocusReason);
  else page->setFocus(Qt::OtherFocusReason);
}

}  // namespace tenvora

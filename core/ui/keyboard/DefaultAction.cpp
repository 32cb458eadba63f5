#include "core/ui/keyboard/DefaultAction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "core/ui/buttons/CraftedButton.h"

namespace tenvora {
namespace {

// Sees the Return a single-line field leaves unhandled on its way up to the container.
class DefaultActionFilter : public QObject {
 public:
  DefaultActionFilter(QWidget* container, CraftedButton* button) : QObject(container), container_(container) {
    setButton(button);
    container->installEventFilter(this);
  }
  void setButton(CraftedButton* button) { button_ = button; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != container_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The container's own focus child: its window need not be the active one.
    auto* field = qobject_cast<QLineEdit*>(container_->focusWidget());
    if (!field || !container_->isAncestorOf(field)) return false;
    if (button_ && button_->isVisible() && button_->isActive()) button_->press();
    return true;
  }

 private:
  QWidget* container_;
  QPointer<CraftedButton> button_;
};

}  // namespace

bool hasDefaultAction(const QWidget* container) {
  if (!container) return false;
  for (QObject* child : container->children())
    if (dynamic_cast<DefaultActionFilter*>(child)) return true;
  return false;
}

void setDefaultAction(QWidget* container, CraftedButton* button) {
  if (!container) return;
  for (QObject* child : container->children())
    if (auto* existing = dynamic_cast<DefaultActionFilter*>(child)) {
      existing->setButton(button);
      return;
    }
  new DefaultActionFilter(container, button);
}

}  // namespace tenvora

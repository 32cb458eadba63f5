#include "core/ui/keyboard/DefaultAction.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QList>
#include <QPointer>

#include "core/ui/buttons/CraftedButton.h"

namespace tenvora {
namespace {

bool pressIfUsable(CraftedButton* button) {
  if (!button || !button->isVisible() || !button->isActive()) return false;
  button->press();
  return true;
}

// A container's Return and Escape buttons; sees the Return a single-line field leaves unhandled on its way
// up to the container.
class KeyActions : public QObject {
 public:
  explicit KeyActions(QWidget* container) : QObject(container), container_(container) {
    container->installEventFilter(this);
  }
  static KeyActions* of(QWidget* container) {
    for (QObject* child : container->children())
      if (auto* actions = dynamic_cast<KeyActions*>(child)) return actions;
    return new KeyActions(container);
  }
  QWidget* container() const { return container_; }
  QPointer<CraftedButton> defaultButton;
  QPointer<CraftedButton> cancelButton;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != container_ || event->type() != QEvent::KeyPress || !defaultButton) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // The container's own focus child: its window need not be the active one.
    auto* field = qobject_cast<QLineEdit*>(container_->focusWidget());
    if (!field || !container_->isAncestorOf(field)) return false;
    pressIfUsable(defaultButton);
    return true;
  }

 private:
  QWidget* container_;
};

// The first shown container on content or inside it with such a button (a route holds one form or dialog).
template <class Pick>
bool pressWithin(QWidget* content, Pick pick) {
  if (!content) return false;
  QList<QObject*> all;
  all += content->findChildren<QObject*>();
  for (QObject* object : all) {
    auto* actions = dynamic_cast<KeyActions*>(object);
    if (!actions) continue;
    CraftedButton* button = pick(*actions);
    if (button && actions->container()->isVisible()) return pressIfUsable(button);
  }
  return false;
}

}  // namespace

bool hasDefaultAction(const QWidget* container) {
  if (!container) return false;
  for (QObject* child : container->children())
    if (auto* actions = dynamic_cast<KeyActions*>(child)) return actions->defaultButton != nullptr;
  return false;
}

void setDefaultAction(QWidget* container, CraftedButton* button) {
  if (container) KeyActions::of(container)->defaultButton = button;
}

void setCancelAction(QWidget* container, CraftedButton* button) {
  if (container) KeyActions::of(container)->cancelButton = button;
}

bool pressDefaultAction(QWidget* content) {
  return pressWithin(content, [](KeyActions& a) { return a.defaultButton.data(); });
}

bool pressCancelAction(QWidget* content) {
  return pressWithin(content, [](KeyActions& a) { return a.cancelButton.data(); });
}

}  // namespace tenvora

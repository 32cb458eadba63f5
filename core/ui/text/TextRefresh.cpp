#include "core/ui/text/TextRefresh.h"

#include "core/ui/text/UiText.h"

namespace tenvora {
namespace {

// Lives as a child of its owner, so the subscription ends with it.
class RefreshHook : public QObject {
 public:
  RefreshHook(QObject* owner, std::function<void()> apply) : QObject(owner) {
    subscription_ = onUiTextsChanged(std::move(apply));
  }

 private:
  Subscription subscription_;
};

constexpr const char* kToolTipHook = "tenvoraToolTipText";

}  // namespace

void onTextRefresh(QObject* owner, std::function<void()> apply) { new RefreshHook(owner, std::move(apply)); }

void applyOnTextRefresh(QObject* owner, std::function<void()> apply) {
  apply();
  onTextRefresh(owner, std::move(apply));
}

void repaintTextsBelow(QWidget* root) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    w->updateGeometry();
    w->update();
  }
  root->updateGeometry();
  root->update();
}

void setToolTipText(QWidget* widget, UiString text) {
  if (auto* old = widget->findChild<QObject*>(QLatin1String(kToolTipHook), Qt::FindDirectChildrenOnly)) delete old;
  widget->setToolTip(text.text());
  if (!text.followsLanguage() || text.isEmpty()) return;
  auto* hook = new RefreshHook(widget, [widget, text] { widget->setToolTip(text.text()); });
  hook->setObjectName(QLatin1String(kToolTipHook));
}

}  // namespace tenvora

#pragma once
#include <QApplication>
#include <QEvent>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

#include "core/ui/messages/ToastView.h"

namespace tenvora::test {

// Every toast shown while it lives: a toast another screen replaces before a poll comes round still counts.
class ShownToasts final : public QObject {
 public:
  ShownToasts() { qApp->installEventFilter(this); }
  ~ShownToasts() override { qApp->removeEventFilter(this); }
  bool contains(const QString& title, std::optional<ToastKind> kind = std::nullopt) const {
    for (const auto& [shownKind, shownTitle] : shown)
      if (shownTitle == title && (!kind || shownKind == *kind)) return true;
    return false;
  }
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() == QEvent::Show)
      if (auto* toast = dynamic_cast<ToastView*>(o)) shown.emplace_back(toast->kind(), toast->title());
    return false;
  }
  std::vector<std::pair<ToastKind, QString>> shown;
};

}  // namespace tenvora::test

#pragma once
#include <QString>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/messages/ToastView.h"

class QWidget;

// What the details page's files share.
namespace tenvora {

namespace {

inline void showErrorMessage(QWidget* context, const QString& message) {
  showToast(context, message, {.icon = icons::error(), .isError = true});
}

}  // namespace

}  // namespace tenvora

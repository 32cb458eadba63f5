#pragma once
#include <QString>

#include <functional>

#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// One button of a dialog with its own actions.
struct DialogAction {
  QString label;  // shown as given
  UiIcon icon{};
  std::function<void()> onPressed{};
  bool isPrimary = false;
};

}  // namespace tenvora

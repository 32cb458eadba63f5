#pragma once
#include <QString>

#include <functional>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

// One button of a dialog with its own actions.
struct DialogAction {
  UiString label;
  UiIcon icon{};
  std::function<void()> onPressed{};
  bool isPrimary = false;
};

}  // namespace tenvora

#pragma once
#include <QColor>
#include <QString>

#include "core/ui/icons/UiIcon.h"
#include "core/ui/text/UiString.h"

namespace tenvora {

// One counted kind (tenants, sites, buildings, ...) as the property screens hand it to the stat
// components.
struct StatItem {
  UiString title;
  UiString description;  // the tooltip
  UiIcon icon{};
  QColor accentColor{};
};

}  // namespace tenvora

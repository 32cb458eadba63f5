#pragma once
#include <QColor>
#include <QString>

#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// One counted kind (tenants, sites, buildings, ...) as the property screens hand it to the stat
// components. Texts arrive translated.
struct StatItem {
  QString title;
  QString description;  // the tooltip
  UiIcon icon{};
  QColor accentColor{};
};

}  // namespace tenvora

/*
 * Picks an opaque surface colour by the theme's dark flag.
 */
#include "features/finance/presentation/dashboard/DashboardColors.h"

#include "core/ui/theme/ThemeColors.h"

namespace tenvora {

QColor surfaceColorOf() { return theme().dark ? QColor(0x0C0C0C) : QColor(0xFFFFFF); }

}  // namespace tenvora

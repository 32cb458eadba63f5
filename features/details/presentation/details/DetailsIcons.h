#pragma once
#include "core/ui/icons/UiIcon.h"

namespace tenvora::detailsIcons {

// Registers the icons of the details screens (a static library's resources need it once).
void initDetailsIcons();

inline UiIcon star() { initDetailsIcons(); return {"star"}; }
inline UiIcon starOutline() { initDetailsIcons(); return {"star_outline"}; }

}  // namespace tenvora::detailsIcons

#pragma once
#include "core/ui/icons/UiIcon.h"

namespace tenvora::leaseIcons {

// Registers the icons of the lease screens (a static library's resources need it once).
void initLeaseIcons();

inline UiIcon edit() { initLeaseIcons(); return {"edit"}; }
inline UiIcon calendar() { initLeaseIcons(); return {"calendar"}; }
inline UiIcon download() { initLeaseIcons(); return {"download"}; }

}  // namespace tenvora::leaseIcons

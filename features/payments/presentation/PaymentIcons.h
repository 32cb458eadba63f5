#pragma once
#include "core/ui/icons/UiIcon.h"

namespace tenvora::paymentIcons {

// Registers the icons of the payment screens (a static library's resources need it once).
void initPaymentIcons();

inline UiIcon edit() { initPaymentIcons(); return {"edit"}; }
inline UiIcon calendar() { initPaymentIcons(); return {"calendar"}; }
inline UiIcon download() { initPaymentIcons(); return {"download"}; }

}  // namespace tenvora::paymentIcons

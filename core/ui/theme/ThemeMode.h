#pragma once
#include "core/foundation/EnumNames.h"

namespace tenvora {

// The user's theme choice; system follows the platform. Stored as "ThemeMode.<name>".
TENVORA_ENUM(ThemeMode, system, light, dark)

}  // namespace tenvora

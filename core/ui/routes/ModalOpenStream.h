#pragma once
#include "core/foundation/Broadcast.h"

namespace tenvora {

// True while a modal surface (a sheet, a pushed page, a drawer, a filter mode) covers the home
// shell, false when it closed again. Created on first use, never closed; keeps no current value.
Broadcast<bool>& modalOpenStream();

}  // namespace tenvora

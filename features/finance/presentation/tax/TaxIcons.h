#pragma once
#include "core/ui/icons/UiIcon.h"

namespace tenvora {

// Loads the tax screens' own icons into the shared icon set; safe to call often.
void ensureTaxIcons();

namespace icons {
inline UiIcon calculate() { return {"calculate"}; }
inline UiIcon edit() { return {"edit"}; }
}  // namespace icons

}  // namespace tenvora

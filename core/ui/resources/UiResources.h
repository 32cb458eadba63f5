#pragma once

namespace tenvora {

// Registers the kit's bundled icons and animations (a static library must do so explicitly).
void ensureUiResources();

}  // namespace tenvora

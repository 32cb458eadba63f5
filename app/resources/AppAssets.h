#pragma once

namespace tenvora {

// Makes the application's pictures (logo, app icon) reachable under ":/tenvora/images/".
void ensureAppAssets();

}  // namespace tenvora
